/*
 * Turns one JSON message into sealed socket text and back. Both directions build the same
 * authenticated data from channel, direction and sequence number, so a frame opens only at the
 * position it was sealed for. Nothing here counts frames: the caller supplies the sequence and
 * must advance it in step with the other end.
 */
#include "KestrovaWire/Frame.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Wire.h"

namespace Wire {

std::string frameAad(std::string_view channel, std::string_view direction, std::int64_t sequence) {
  std::string aad(version);
  aad.append("\n").append(channel).append("\n").append(direction).append("\n").append(std::to_string(sequence));
  return aad;
}

std::string sealFrame(std::string_view key, std::string_view channel, std::string_view direction,
                      std::int64_t sequence, const nlohmann::json& message) {
  // A message that is not an object is sealed all the same, but openFrame then returns none for
  // it.
  const std::string box = seal(key, message.dump(), frameAad(channel, direction, sequence));
  return nlohmann::json{{"s", base64(box)}}.dump();
}

std::optional<nlohmann::json> openFrame(std::string_view key, std::string_view channel, std::string_view direction,
                                        std::int64_t sequence, std::string_view frame) {
  // Not throwing: a frame that is not JSON (invalid UTF-8 included) simply does not open.
  const auto outer = nlohmann::json::parse(frame, nullptr, false);
  // A failed parse gives a discarded value, which is not an object either, so this test covers
  // both.
  if (!outer.is_object()) return std::nullopt;
  const auto s = outer.find("s");
  if (s == outer.end() || !s->is_string()) return std::nullopt;
  const auto box = unbase64(s->get_ref<const std::string&>());
  if (!box) return std::nullopt;
  const auto plain = open(key, *box, frameAad(channel, direction, sequence));
  if (!plain) return std::nullopt;
  auto message = nlohmann::json::parse(*plain, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  return message;
}

} // namespace Wire

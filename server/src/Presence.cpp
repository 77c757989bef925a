/*
 * Builds the JSON that describes a peer on a project's live channel and checks what a client's
 * message says about that peer. A new peer object and a checked message hold the same four state
 * keys with the same empty values. Nothing is kept between calls.
 */
#include "Presence.h"

#include "KestrovaWire/Cipher.h"

namespace server {

using nlohmann::json;

std::string memberColor(std::string_view memberId) {
  // Colours that stay apart from each other and readable on light and dark canvases.
  static constexpr const char* palette[] = {"#E5484D", "#F76B15", "#FFB224", "#46A758", "#12A594", "#0090FF",
                                            "#3E63DD", "#8E4EC6", "#D6409F", "#AD7F58", "#5B7C99", "#7C8B2E"};
  const std::string digest = Wire::sha256(memberId);
  // The first digest byte picks the entry: a byte of 200 gives 200 % 12 = 8, the ninth colour.
  // Adding, removing or reordering entries gives existing members other colours.
  const auto index = static_cast<unsigned char>(digest[0]) % std::size(palette);
  return palette[index];
}

json peerObject(std::string_view peerId, std::string_view memberId, std::string_view name) {
  return {{"id", peerId},        {"memberId", memberId},        {"name", name},      {"color", memberColor(memberId)},
          {"diagramId", nullptr}, {"selection", json::array()}, {"cursor", nullptr}, {"editing", false}};
}

std::optional<json> presenceFields(const json& message) {
  json out = {{"diagramId", nullptr}, {"selection", json::array()}, {"cursor", nullptr}, {"editing", false}};
  if (const auto it = message.find("diagramId"); it != message.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    out["diagramId"] = *it;
  }
  if (const auto it = message.find("selection"); it != message.end() && !it->is_null()) {
    if (!it->is_array() || it->size() > presenceSelectionMost) return std::nullopt;
    for (const json& id : *it)
      if (!id.is_string()) return std::nullopt;
    out["selection"] = *it;
  }
  if (const auto it = message.find("cursor"); it != message.end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    const auto x = it->find("x"), y = it->find("y");
    if (x == it->end() || y == it->end() || !x->is_number() || !y->is_number()) return std::nullopt;
    // Built from x and y alone, so other keys in the client's cursor object go no further.
    out["cursor"] = {{"x", *x}, {"y", *y}};
  }
  if (const auto it = message.find("editing"); it != message.end() && !it->is_null()) {
    if (!it->is_boolean()) return std::nullopt;
    out["editing"] = *it;
  }
  return out;
}

} // namespace server

#pragma once
// One frame of the live and notice sockets, the same for both ends: the WebSocket text
// {"s": base64(seal(json))}, sealed under the session's key with authenticated data
// "v1\n<channel>\n<direction>\n<sequence>". Sequence numbers count frames per direction and per
// connection from 0, so a lost, repeated or reordered frame, or one from another channel or
// direction, does not open.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Wire {

std::string frameAad(std::string_view channel, std::string_view direction, std::int64_t sequence);

// The frame text of one message (compact JSON). Throws CryptoError when sealing fails.
std::string sealFrame(std::string_view key, std::string_view channel, std::string_view direction,
                      std::int64_t sequence, const nlohmann::json& message);

// The message of a frame text, or none when the text is not a JSON object with a string "s", "s"
// is not strict base64, the seal does not open for this position, or the plaintext is not a JSON
// object. Other keys of the frame are ignored.
std::optional<nlohmann::json> openFrame(std::string_view key, std::string_view channel, std::string_view direction,
                                        std::int64_t sequence, std::string_view frame);

} // namespace Wire

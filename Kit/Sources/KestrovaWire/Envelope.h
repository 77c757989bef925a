#pragma once
// The reply envelope: {"ok": true, "data": …} or {"ok": false, "error": {"code", "message"}}.
// Reading follows the client's rules; writing is what the server sends.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Wire {

struct EnvelopeReading {
  enum class Kind { data, error, bad };
  Kind kind = Kind::bad;
  nlohmann::json data;  // for data: the value of "data", null when missing
  std::string code;     // for error
  std::string message;  // for error: "message" when it is a string, else the code
  nlohmann::json error; // for error: the whole error object, with any facts beside code and message
};

// "ok": true wins over any "error"; an error needs an object with a string "code"; anything
// else (not JSON, not an object, neither form) is bad. HTTP status plays no part.
EnvelopeReading readEnvelope(std::string_view body);

std::string okEnvelope(const nlohmann::json& data);
// facts: further members of the error object (an object, or null for none), such as the server's
// clock beside CLOCK_SKEW; "code" and "message" are never taken from it.
std::string errorEnvelope(std::string_view code, std::string_view message, const nlohmann::json& facts = nullptr);

} // namespace Wire

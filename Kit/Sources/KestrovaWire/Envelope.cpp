/*
 * Reads and writes the JSON wrapper around replies: an "ok" flag with either "data" or an "error"
 * object. A body that fits neither shape leaves the reading at its defaults.
 */
#include "KestrovaWire/Envelope.h"

namespace Wire {

EnvelopeReading readEnvelope(std::string_view body) {
  EnvelopeReading out;
  // The false argument makes malformed JSON yield a discarded value instead of an exception.
  nlohmann::json root = nlohmann::json::parse(body, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return out;
  // Only a boolean true counts; 1 or "true" falls through to the error check.
  if (auto ok = root.find("ok"); ok != root.end() && ok->is_boolean() && ok->get<bool>()) {
    out.kind = EnvelopeReading::Kind::data;
    if (auto data = root.find("data"); data != root.end()) out.data = std::move(*data);
    return out;
  }
  if (auto error = root.find("error"); error != root.end() && error->is_object()) {
    auto code = error->find("code");
    if (code != error->end() && code->is_string()) {
      out.kind = EnvelopeReading::Kind::error;
      out.code = code->get<std::string>();
      auto message = error->find("message");
      out.message = message != error->end() && message->is_string() ? message->get<std::string>() : out.code;
      // Moved last, because code and message point into this object.
      out.error = std::move(*error);
    }
  }
  return out;
}

std::string okEnvelope(const nlohmann::json& data) {
  // The replace handler substitutes invalid UTF-8, where the default would throw.
  return nlohmann::json{{"ok", true}, {"data", data}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string errorEnvelope(std::string_view code, std::string_view message, const nlohmann::json& facts) {
  nlohmann::json error = facts.is_object() ? facts : nlohmann::json::object();
  // Set after copying facts, so these override any fields of the same name.
  error["code"] = code;
  error["message"] = message;
  nlohmann::json body{{"ok", false}, {"error", std::move(error)}};
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace Wire

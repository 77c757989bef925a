#include "JSONWriter.h"

#include <cmath>

namespace JSONWriter {

namespace {
// nlohmann writes NaN and infinities as null; JSON has no such numbers, so they are refused.
void checkNumbers(const nlohmann::json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) throw Error("a number in the JSON text is not finite");
  if (value.is_structured())
    for (const auto& item : value) checkNumbers(item);
}
} // namespace

QByteArray write(const nlohmann::json& value) {
  checkNumbers(value);
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::type_error& e) {
    throw Error(e.what());
  }
  // A slash can only stand inside a JSON string, so every one of them can be escaped.
  QByteArray out;
  out.reserve(qsizetype(text.size()));
  for (const char c : text) {
    if (c == '/') out.append('\\');
    out.append(c);
  }
  return out;
}

} // namespace JSONWriter

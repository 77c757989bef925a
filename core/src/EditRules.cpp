#include "EditRules.h"

#include "CoreError.h"
#include "JsonDepth.h"
#include "Words.h"

namespace kestrova {

bool isMadeId(std::string_view id, std::size_t maxLength) {
  if (id.empty() || id.size() > maxLength) return false;
  bool wordStart = true;
  for (const char c : id) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c == '-' && !wordStart) {
      wordStart = true;
    } else if (word) {
      wordStart = false;
    } else {
      return false;
    }
  }
  return !wordStart;
}

bool isUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t more;
    unsigned char lo = 0x80, hi = 0xBF; // the range of the first continuation byte
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i <= more || s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k <= more; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

Json parseEditText(std::string_view text) {
  if (!isUtf8(text)) throw CoreError(L("받은 내용이 올바른 UTF-8 글이 아닙니다"));
  std::optional<Json> value = parseBoundedJson(text);
  if (!value) throw CoreError(L("받은 내용이 올바른 JSON 이 아니거나 너무 깊게 겹쳐 있습니다"));
  return std::move(*value);
}

} // namespace kestrova

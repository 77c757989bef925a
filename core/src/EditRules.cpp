/*
 * Screens what an edit brings in before it is used. Both text entry points check the encoding
 * first and report a refusal by throwing CoreError, while isMadeId only answers whether an id has
 * the required form.
 */
#include "EditRules.h"

#include "CoreError.h"
#include "JsonDepth.h"
#include "TextRules.h"
#include "Words.h"

namespace kestrova {

bool isMadeId(std::string_view id, std::size_t maxLength) {
  if (id.empty() || id.size() > maxLength) return false;
  // True at the start and after each "-", so "a-b" passes while "-a", "a--b" and "a-" fail.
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

namespace {

void checkUtf8(std::string_view text) {
  if (!wellFormedUtf8(text)) throw CoreError(L("받은 내용이 올바른 UTF-8 글이 아닙니다"));
}

const char* const nulRefused = "받은 내용의 글에 쓸 수 없는 문자(NUL)가 있습니다";

} // namespace

void checkArgText(std::string_view text) {
  checkUtf8(text);
  if (text.find('\0') != std::string_view::npos) throw CoreError(L(nulRefused));
}

Json parseEditText(std::string_view text) {
  checkUtf8(text);
  std::optional<Json> value = parseBoundedJson(text);
  if (!value) throw CoreError(L("받은 내용이 올바른 JSON 이 아니거나 너무 깊게 겹쳐 있습니다"));
  // A text the file could not keep exactly (a NUL) is refused here, before the model holds it.
  if (!textsAllowed(*value)) throw CoreError(L(nulRefused));
  return std::move(*value);
}

} // namespace kestrova

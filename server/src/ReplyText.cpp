/*
 * Converts each UTF-8 piece to UTF-16 units and back. Pieces are decoded one by one, so a sequence
 * cut between two of them is not joined.
 */
#include "ReplyText.h"

#include "SearchText.h"

#include <algorithm>

namespace server {
namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

bool ReplyText::append(std::string_view utf8, std::size_t limit) {
  const std::u32string points = kestrova::browse::decodeUtf8(std::string(utf8));
  const std::size_t astral = std::count_if(points.begin(), points.end(), [](char32_t cp) { return cp >= 0x10000; });
  // Each code point takes one unit and an astral one a second; checked before anything is stored.
  if (units_.size() + points.size() + astral > limit) return false;
  for (const char32_t cp : points) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, giving the halves 0xD83D and 0xDE00.
      units_ += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      units_ += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      units_ += char16_t(cp);
    }
  }
  chars_ += points.size();
  return true;
}

std::size_t ReplyText::startFor(std::size_t have) const {
  if (have >= units_.size()) return units_.size();
  // With units a, 0xD83D, 0xDE00, a `have` of 2 starts at 1.
  if (have > 0 && isHigh(units_[have - 1]) && isLow(units_[have])) return have - 1;
  return have;
}

std::string ReplyText::utf8From(std::size_t from) const {
  std::u32string points;
  // `from` may not exceed size(), as this subtraction is unsigned; startFor keeps to that.
  points.reserve(units_.size() - from);
  for (std::size_t i = from; i < units_.size(); ++i) {
    const char16_t u = units_[i];
    // Only whole pairs are ever stored, so a high half always has its low half next.
    if (isHigh(u) && i + 1 < units_.size() && isLow(units_[i + 1])) {
      points += 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units_[i + 1]) - 0xDC00);
      ++i;
    } else {
      points += u;
    }
  }
  return kestrova::browse::encodeUtf8(points);
}

} // namespace server

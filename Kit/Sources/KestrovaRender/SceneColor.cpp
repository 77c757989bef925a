#include "KestrovaRender/SceneColor.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <cstdint>
#include <limits>

namespace {

// Printable ASCII has one character per code unit; anything else is counted by grapheme clusters
// (a "\r\n" pair or an emoji with modifiers is one character).
bool plainAscii(QStringView text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
  }
  return true;
}

struct Characters {
  qsizetype count = 0;
  qsizetype firstEnd = 0; // code units taken by the first character
};

Characters characters(QStringView text) {
  if (text.isEmpty()) return {};
  if (plainAscii(text)) return {text.size(), 1};
  const QString copy = text.toString();
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, copy);
  Characters out;
  qsizetype at;
  while ((at = finder.toNextBoundary()) != -1) {
    if (out.count == 0) out.firstEnd = at;
    ++out.count;
  }
  return out;
}

int digit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Too many digits saturate rather than wrap.
std::uint64_t hexNumber(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && s[i].isSpace()) ++i;
  // "0x" counts as a prefix only when a digit follows; otherwise its "0" is the number.
  if (i + 2 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') && digit(s[i + 2]) >= 0) i += 2;
  std::uint64_t value = 0;
  bool saturated = false;
  for (; i < s.size(); ++i) {
    const int d = digit(s[i]);
    if (d < 0) break;
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) saturated = true;
    if (!saturated) value = (value << 4) | std::uint64_t(d);
  }
  return saturated ? std::numeric_limits<std::uint64_t>::max() : value;
}

} // namespace

namespace SceneColor {

QColor read(QStringView text) {
  const Characters chars = characters(text);
  const std::uint64_t n = hexNumber(text.mid(chars.firstEnd));
  if (chars.count == 9) {
    return QColor::fromRgb(int((n >> 24) & 0xff), int((n >> 16) & 0xff), int((n >> 8) & 0xff), int(n & 0xff));
  }
  return QColor::fromRgb(int((n >> 16) & 0xff), int((n >> 8) & 0xff), int(n & 0xff), 255);
}

} // namespace SceneColor

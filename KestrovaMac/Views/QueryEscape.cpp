/*
 * Percent-encodes a JSON or Qt string for a server address, byte by byte over its UTF-8 form. Both
 * esc overloads hand their bytes to encode, and escSegment builds on the JSON one, turning an
 * empty result into no segment.
 */
#include "Views/QueryEscape.h"

namespace {

bool unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

QString encode(const QByteArray& utf8) {
  static constexpr char digits[] = "0123456789ABCDEF";
  QString out;
  // Three characters per byte is the longest possible result, so the appends never need to grow
  // the buffer.
  out.reserve(utf8.size() * 3);
  for (const char c : utf8) {
    if (unreserved(c)) {
      out += QLatin1Char(c);
    } else {
      // Made unsigned because char may be signed, and a negative value would give a negative
      // index. Byte 0xE9 picks digits[14] and digits[9], giving "%E9".
      const auto byte = static_cast<unsigned char>(c);
      out += QLatin1Char('%');
      out += QLatin1Char(digits[byte >> 4]);
      out += QLatin1Char(digits[byte & 15]);
    }
  }
  return out;
}

} // namespace

QString esc(const nlohmann::json& value) {
  if (!value.is_string()) return {};
  const std::string& text = value.get_ref<const std::string&>();
  return encode(QByteArray(text.data(), qsizetype(text.size())));
}

QString esc(const std::optional<QString>& value) {
  if (!value) return {};
  // A lone surrogate cannot be written as UTF-8: nothing is sent for it rather than a guess.
  for (qsizetype i = 0; i < value->size(); ++i) {
    const QChar c = value->at(i);
    if (c.isHighSurrogate() && i + 1 < value->size() && value->at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      return {};
    }
  }
  return encode(value->toUtf8());
}

std::optional<QString> escSegment(const nlohmann::json& value) {
  QString segment = esc(value);
  if (segment.isEmpty()) return std::nullopt;
  return segment;
}

/*
 * Measures text and breaks or shortens it to a given width. Widths are cached by size, style and
 * text; a miss asks the host's measure function, or the approximation where there is none. wrap
 * and fit are built on those widths and cut inside words only between code points, so multi-byte
 * characters stay whole.
 */
#include "SceneText.h"

#include "SceneWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrova::scene {

std::string TextMetrics::font(double size, bool bold, bool italic) {
  std::string css;
  if (italic) css += "italic ";
  if (bold) css += "bold ";
  appendNumber(css, size);
  css += "px sans-serif";
  return css;
}

double TextMetrics::width(const std::string& text, double size, bool bold, bool italic) {
  if (text.empty()) return 0;
  // The key: the size in hundredths and the style, then the text.
  const auto hundredths = static_cast<std::uint32_t>(std::lround(size * 100));
  std::string& key = key_;
  key.clear();
  key.push_back(static_cast<char>((bold ? 1 : 0) | (italic ? 2 : 0)));
  // The size goes in as its four raw bytes, so the prefix is always five bytes long and two
  // different keys cannot run together. Sizes that round to the same hundredth share a width.
  key.append(reinterpret_cast<const char*>(&hundredths), sizeof hundredths);
  key += text;
  const auto hit = cache_.find(key);
  if (hit != cache_.end()) return hit->second;
  const std::string css = font(size, bold, italic);
  double w = measure_ ? measure_(css, text) : approximateWidth(css, text);
  // A NaN, infinite or negative result is replaced before it is cached; otherwise it would spoil
  // each later line break with the same text.
  if (!std::isfinite(w) || w < 0) w = approximateWidth(css, text);
  cache_.emplace(key, w);
  return w;
}

std::vector<std::string> codePoints(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xED starts three bytes. A stray continuation byte counts as
    // one, and a sequence cut off at the end is clamped to what is left.
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

namespace {

std::vector<std::string> split(const std::string& text, char on) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    const size_t next = text.find(on, at);
    out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return out;
}

} // namespace

std::vector<std::string> TextMetrics::wrap(const std::string& text, double size, double maxWidth, bool bold) {
  std::vector<std::string> lines;
  for (std::string paragraph : split(text, '\n')) {
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    // Blank lines are kept, and empty text yields one empty line rather than none.
    if (paragraph.empty()) {
      lines.emplace_back();
      continue;
    }
    std::string current;
    for (const std::string& word : split(paragraph, ' ')) {
      const std::string joined = current.empty() ? word : current + " " + word;
      if (width(joined, size, bold) <= maxWidth) {
        current = joined;
        continue;
      }
      if (!current.empty()) lines.push_back(current);
      current.clear();
      if (width(word, size, bold) <= maxWidth) {
        current = word;
        continue;
      }
      // A word wider than the line (long identifiers, text without spaces): break between
      // code points.
      for (const std::string& cp : codePoints(word)) {
        // Testing for an empty line first puts at least one code point on each line, even where a
        // single one is wider than maxWidth.
        if (!current.empty() && width(current + cp, size, bold) > maxWidth) {
          lines.push_back(current);
          current.clear();
        }
        current += cp;
      }
    }
    lines.push_back(current);
  }
  return lines;
}

std::string TextMetrics::fit(const std::string& text, double size, double maxWidth, bool bold) {
  if (width(text, size, bold) <= maxWidth) return text;
  const std::string ellipsis = "\xE2\x80\xA6";
  std::string out;
  for (const std::string& cp : codePoints(text)) {
    // The ellipsis is measured together with the text, so its room is reserved from the first code
    // point on.
    if (width(out + cp + ellipsis, size, bold) > maxWidth) break;
    out += cp;
  }
  return out + ellipsis;
}

} // namespace kestrova::scene

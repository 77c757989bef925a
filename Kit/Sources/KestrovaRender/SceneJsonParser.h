#pragma once
// A strict JSON (RFC 8259) event parser for scene documents: the handler is told of every value,
// key and container as it is read, as a SAX parser would, but strings come as views (into the
// document when they hold no escapes) and numbers are converted in place, with nothing copied or
// counted for error messages on the way. A scene of a thousand tables is millions of characters;
// a general-purpose lexer spent more on them than the rest of preparation.
//
// Numbers are reported as the usual SAX readers do: an integer literal that fits 64 bits as
// integer (negative) or unsigned (otherwise), any other number as a double, which must be finite.
// Strings must be valid UTF-8; a UTF-8 byte order mark may open the document. Containers nest
// without recursion. Any fault throws SceneDecodeError ("not valid JSON: ...").
//
// Handler: null(), boolean(bool), integer(std::int64_t), unsignedInteger(std::uint64_t),
// floating(double), string(std::string_view), startObject(), key(std::string_view), endObject(),
// startArray(), endArray().
#include "KestrovaRender/SceneFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

class SceneJsonParser {
public:
  explicit SceneJsonParser(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  template <typename Handler>
  void parse(Handler& h) {
    if (end_ - p_ >= 1 && static_cast<unsigned char>(*p_) == 0xEF) {
      if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
        fail("invalid byte order mark");
      p_ += 3;
    }
    std::vector<bool> objects; // open containers, innermost last: true for an object
    for (;;) {
      // A value.
      whitespace();
      if (p_ == end_) fail("expected a value, got the end of the text");
      switch (*p_) {
      case '{':
        ++p_;
        h.startObject();
        whitespace();
        if (p_ != end_ && *p_ == '}') {
          ++p_;
          h.endObject();
          break;
        }
        objects.push_back(true);
        member(h);
        continue;
      case '[':
        ++p_;
        h.startArray();
        whitespace();
        if (p_ != end_ && *p_ == ']') {
          ++p_;
          h.endArray();
          break;
        }
        objects.push_back(false);
        continue;
      case '"': h.string(string()); break;
      case 't': literal("true"); h.boolean(true); break;
      case 'f': literal("false"); h.boolean(false); break;
      case 'n': literal("null"); h.null(); break;
      default: number(h); break;
      }
      // After a value: the next element or member, or the end of containers.
      for (;;) {
        if (objects.empty()) {
          whitespace();
          if (p_ != end_) fail("unexpected text after the document");
          return;
        }
        whitespace();
        if (p_ == end_) fail("the text ends inside a container");
        const char c = *p_++;
        if (c == ',') {
          if (objects.back()) member(h);
          break;
        }
        if (objects.back() ? c != '}' : c != ']') fail(objects.back() ? "expected ',' or '}'" : "expected ',' or ']'", -1);
        const bool object = objects.back();
        objects.pop_back();
        object ? h.endObject() : h.endArray();
      }
    }
  }

private:
  [[noreturn]] void fail(const char* what, std::ptrdiff_t back = 0) const {
    const char* at = p_ + back;
    std::size_t line = 1, column = 1;
    for (const char* c = begin_; c < at; ++c) {
      if (*c == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw SceneDecodeError("not valid JSON: line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
  }

  void whitespace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  template <typename Handler>
  void member(Handler& h) {
    whitespace();
    if (p_ == end_ || *p_ != '"') fail("expected a member name");
    h.key(string());
    whitespace();
    if (p_ == end_ || *p_ != ':') fail("expected ':'");
    ++p_;
  }

  void literal(std::string_view word) {
    if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) fail("invalid literal");
    p_ += word.size();
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  template <typename Handler>
  void number(Handler& h) {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_ || !digit(*p_)) fail(start == p_ ? "expected a value" : "expected a digit");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) fail("expected a digit after the decimal point");
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) fail("expected a digit in the exponent");
      while (p_ != end_ && digit(*p_)) ++p_;
    }
    if (whole) {
      if (*start == '-') {
        std::int64_t v;
        if (std::from_chars(start, p_, v).ec == std::errc()) return h.integer(v);
      } else {
        std::uint64_t v;
        if (std::from_chars(start, p_, v).ec == std::errc()) return h.unsignedInteger(v);
      }
    }
    double v;
    const auto [end, ec] = std::from_chars(start, p_, v);
    if (ec == std::errc::result_out_of_range) {
      // Too small for a double rounds towards zero, as strtod rounds it; too large fails below.
      const std::string copy(start, p_);
      v = std::strtod(copy.c_str(), nullptr);
    } else if (ec != std::errc() || end != p_) {
      fail("invalid number");
    }
    if (!std::isfinite(v)) fail("number beyond the range of a double");
    h.floating(v);
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  unsigned escapedUnit() {
    if (end_ - p_ < 4) fail("incomplete \\u escape");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const int d = hex(p_[i]);
      if (d < 0) fail("invalid \\u escape");
      v = v << 4 | unsigned(d);
    }
    p_ += 4;
    return v;
  }

  void appendUtf8(std::uint32_t cp) {
    if (cp < 0x80) {
      scratch_ += char(cp);
    } else if (cp < 0x800) {
      scratch_ += char(0xC0 | cp >> 6);
      scratch_ += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      scratch_ += char(0xE0 | cp >> 12);
      scratch_ += char(0x80 | (cp >> 6 & 0x3F));
      scratch_ += char(0x80 | (cp & 0x3F));
    } else {
      scratch_ += char(0xF0 | cp >> 18);
      scratch_ += char(0x80 | (cp >> 12 & 0x3F));
      scratch_ += char(0x80 | (cp >> 6 & 0x3F));
      scratch_ += char(0x80 | (cp & 0x3F));
    }
  }

  // One UTF-8 sequence of two or more bytes at p_ (RFC 3629: no overlong forms, no surrogates,
  // nothing past U+10FFFF); p_ moves past it.
  void utf8Sequence() {
    const auto byte = [&](std::ptrdiff_t i) { return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u; };
    const unsigned lead = byte(0);
    unsigned lo = 0x80, hi = 0xBF;
    int follow;
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      fail("invalid UTF-8");
    }
    const unsigned second = byte(1);
    if (second < lo || second > hi) fail("invalid UTF-8");
    for (int i = 2; i <= follow; ++i) {
      const unsigned b = byte(i);
      if (b < 0x80 || b > 0xBF) fail("invalid UTF-8");
    }
    p_ += follow + 1;
  }

  // The string at p_ (its opening quote), without quotes and escapes; valid until the next string.
  std::string_view string() {
    ++p_;
    const char* start = p_;
    // Most strings hold no escape: they are used where they stand.
    for (;;) {
      if (p_ == end_) fail("the text ends inside a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') return std::string_view(start, std::size_t(p_++ - start));
      if (c == '\\') break;
      if (c < 0x20) fail("control character in a string");
      if (c < 0x80) {
        ++p_;
      } else {
        utf8Sequence();
      }
    }
    scratch_.assign(start, p_);
    for (;;) {
      if (p_ == end_) fail("the text ends inside a string");
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return scratch_;
      }
      if (c < 0x20) fail("control character in a string");
      if (c >= 0x80) {
        const char* from = p_;
        utf8Sequence();
        scratch_.append(from, p_);
        continue;
      }
      ++p_;
      if (c != '\\') {
        scratch_ += char(c);
        continue;
      }
      if (p_ == end_) fail("the text ends inside a string");
      switch (*p_++) {
      case '"': scratch_ += '"'; break;
      case '\\': scratch_ += '\\'; break;
      case '/': scratch_ += '/'; break;
      case 'b': scratch_ += '\b'; break;
      case 'f': scratch_ += '\f'; break;
      case 'n': scratch_ += '\n'; break;
      case 'r': scratch_ += '\r'; break;
      case 't': scratch_ += '\t'; break;
      case 'u': {
        std::uint32_t cp = escapedUnit();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail("a low surrogate without a high one");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') fail("a high surrogate without a low one");
          p_ += 2;
          const std::uint32_t low = escapedUnit();
          if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate without a low one");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(cp);
        break;
      }
      default: fail("invalid escape", -1);
      }
    }
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::string scratch_;
};

#include "JsonDepth.h"

#include <cerrno>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kestrova {
namespace {

// A recursive-descent reader of RFC 8259 JSON into the library's values, giving exactly what the
// library's own parser gives (the same kinds of number, the last of two equal keys) and refusing
// what it refuses. It exists for speed: the library's parser keeps every character it reads for
// its error messages, which made reading a project's records a third of opening it.
class Reader {
public:
  Reader(std::string_view text, int limit) : p_(text.data()), end_(text.data() + text.size()), limit_(limit) {}

  bool read(Json& out) {
    // A byte order mark may stand before the text, as the library allows.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    space();
    if (!value(out, 0)) return false;
    space();
    return p_ == end_;
  }

private:
  void space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool literal(const char* word, size_t n) {
    if (size_t(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  bool value(Json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
    case '{': return object(out, depth + 1);
    case '[': return array(out, depth + 1);
    case '"': {
      std::string s;
      if (!string(s)) return false;
      out = std::move(s);
      return true;
    }
    case 't': out = true; return literal("true", 4);
    case 'f': out = false; return literal("false", 5);
    case 'n': out = nullptr; return literal("null", 4);
    default: return number(out);
    }
  }

  // Steps over a container's opening bracket; true when `close` follows at once (it is empty).
  bool opened(char close) {
    ++p_;
    space();
    if (p_ == end_ || *p_ != close) return false;
    ++p_;
    return true;
  }

  // What follows an item of a container: 1 when a ',' announces another, 0 at `close` (stepped
  // over), -1 for anything else.
  int next(char close) {
    space();
    if (p_ == end_) return -1;
    const char c = *p_++;
    return c == ',' ? 1 : c == close ? 0 : -1;
  }

  bool object(Json& out, int depth) {
    if (depth > limit_) return false;
    out = Json::object();
    if (opened('}')) return true;
    auto& fields = out.get_ref<Json::object_t&>();
    for (;;) {
      space();
      if (p_ == end_ || *p_ != '"') return false;
      std::string key;
      if (!string(key)) return false;
      space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      space();
      Json item;
      if (!value(item, depth)) return false;
      // Records are written with their keys in order: each then goes in at the end, unsearched.
      if (fields.empty() || fields.rbegin()->first < key) fields.emplace_hint(fields.end(), std::move(key), std::move(item));
      else fields.insert_or_assign(std::move(key), std::move(item));
      if (const int more = next('}'); more <= 0) return more == 0;
    }
  }

  bool array(Json& out, int depth) {
    if (depth > limit_) return false;
    out = Json::array();
    if (opened(']')) return true;
    auto& items = out.get_ref<Json::array_t&>();
    for (;;) {
      space();
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      if (const int more = next(']'); more <= 0) return more == 0;
    }
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool code(unsigned& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex(p_[i]);
      if (h < 0) return false;
      unit = unit << 4 | unsigned(h);
    }
    p_ += 4;
    return true;
  }

  static void utf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | cp >> 6);
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | cp >> 12);
      s += char(0x80 | (cp >> 6 & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | cp >> 18);
      s += char(0x80 | (cp >> 12 & 0x3F));
      s += char(0x80 | (cp >> 6 & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  }

  // The length of the well-formed UTF-8 sequence at `p` (RFC 3629), 0 when there is none.
  size_t sequence(const unsigned char* p) const {
    const size_t left = size_t(reinterpret_cast<const unsigned char*>(end_) - p);
    const unsigned char c = p[0];
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c == 0xE0) length = 3, low = 0xA0;
    else if (c == 0xED) length = 3, high = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) length = 3;
    else if (c == 0xF0) length = 4, low = 0x90;
    else if (c == 0xF4) length = 4, high = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) length = 4;
    else return 0;
    if (left < length || p[1] < low || p[1] > high) return 0;
    for (size_t k = 2; k < length; ++k)
      if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    return length;
  }

  bool string(std::string& s) {
    ++p_;
    for (;;) {
      // A run of plain characters is copied at once.
      const char* run = p_;
      while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++p_;
          continue;
        }
        const size_t n = sequence(reinterpret_cast<const unsigned char*>(p_));
        if (n == 0) return false;
        p_ += n;
      }
      s.append(run, size_t(p_ - run));
      if (p_ == end_ || static_cast<unsigned char>(*p_) < 0x20) return false;
      if (*p_++ == '"') return true;
      if (p_ == end_) return false;
      switch (*p_++) {
      case '"': s += '"'; break;
      case '\\': s += '\\'; break;
      case '/': s += '/'; break;
      case 'b': s += '\b'; break;
      case 'f': s += '\f'; break;
      case 'n': s += '\n'; break;
      case 'r': s += '\r'; break;
      case 't': s += '\t'; break;
      case 'u': {
        unsigned unit;
        if (!code(unit)) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          unsigned low;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!code(low) || low < 0xDC00 || low > 0xDFFF) return false;
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8(s, unit);
        break;
      }
      default: return false;
      }
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool number(Json& out) {
    const char* start = p_;
    bool negative = false, whole = true;
    if (p_ < end_ && *p_ == '-') ++p_, negative = true;
    if (p_ == end_ || !digit(*p_)) return false;
    if (*p_ == '0') ++p_;
    else
      while (p_ < end_ && digit(*p_)) ++p_;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    // The number's own text, ended, for the C library's conversions.
    const std::string text(start, size_t(p_ - start));
    char* stop = nullptr;
    errno = 0;
    if (whole && negative) {
      const long long v = std::strtoll(text.c_str(), &stop, 10);
      if (errno == 0 && *stop == 0) {
        out = static_cast<Json::number_integer_t>(v);
        return true;
      }
    } else if (whole) {
      const unsigned long long v = std::strtoull(text.c_str(), &stop, 10);
      if (errno == 0 && *stop == 0) {
        out = static_cast<Json::number_unsigned_t>(v);
        return true;
      }
    }
    // A whole number out of range of 64 bits reads as a double, as with the library.
    const double v = std::strtod(text.c_str(), &stop);
    if (*stop != 0 || !std::isfinite(v)) return false;
    out = v;
    return true;
  }

  const char* p_;
  const char* end_;
  int limit_;
};

} // namespace

std::optional<Json> parseBoundedJson(std::string_view text, int limit) {
  Json value;
  Reader reader(text, limit);
  if (!reader.read(value)) return std::nullopt;
  return value;
}

} // namespace kestrova

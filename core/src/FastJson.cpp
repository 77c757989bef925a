#include "FastJson.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

// Gives up on the text: the caller asks the library's reader, which decides.
struct GiveUp {};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The library's reader takes numbers in the locale's decimal point; this one knows only '.'.
bool pointIsDot() {
  static const bool dot = std::localeconv()->decimal_point[0] == '.' && std::localeconv()->decimal_point[1] == '\0';
  return dot;
}

class Reader {
public:
  Reader(std::string_view text, int limit) : p_(text.data()), end_(text.data() + text.size()), limit_(limit) {}

  Json document() {
    // A byte order mark, and a NUL (where the library's reader stops), are left to the library.
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) throw GiveUp{};
    Json value = this->value(0);
    skipSpace();
    if (p_ != end_) throw GiveUp{};
    return value;
  }

private:
  void skipSpace() {
    while (p_ != end_ && isSpace(*p_)) ++p_;
  }

  char next() {
    skipSpace();
    if (p_ == end_) throw GiveUp{};
    return *p_;
  }

  void literal(const char* word, size_t length) {
    if (static_cast<size_t>(end_ - p_) < length || std::memcmp(p_, word, length) != 0) throw GiveUp{};
    p_ += length;
  }

  Json value(int depth) {
    switch (next()) {
    case '{': return object(depth + 1);
    case '[': return array(depth + 1);
    case '"': return Json(string());
    case 't': literal("true", 4); return Json(true);
    case 'f': literal("false", 5); return Json(false);
    case 'n': literal("null", 4); return Json(nullptr);
    default: return number();
    }
  }

  Json object(int depth) {
    if (depth > limit_) throw GiveUp{};
    ++p_;
    Json value = Json::object();
    auto& fields = value.get_ref<Json::object_t&>();
    if (next() == '}') {
      ++p_;
      return value;
    }
    for (;;) {
      if (next() != '"') throw GiveUp{};
      std::string key = string();
      if (next() != ':') throw GiveUp{};
      ++p_;
      Json item = this->value(depth);
      // Written objects come with their keys in order: each goes in at the end without a search.
      // A repeated key takes the later value, as in the library's reader.
      if (fields.empty() || fields.rbegin()->first < key) fields.emplace_hint(fields.end(), std::move(key), std::move(item));
      else fields[std::move(key)] = std::move(item);
      const char c = next();
      ++p_;
      if (c == '}') return value;
      if (c != ',') throw GiveUp{};
    }
  }

  // The items gather on a stack that all arrays share, so that each array is made once at its
  // size instead of growing item by item.
  Json array(int depth) {
    if (depth > limit_) throw GiveUp{};
    ++p_;
    if (next() == ']') {
      ++p_;
      return Json::array();
    }
    const size_t first = stack_.size();
    for (;;) {
      stack_.push_back(this->value(depth));
      const char c = next();
      ++p_;
      if (c == ']') break;
      if (c != ',') throw GiveUp{};
    }
    const auto from = stack_.begin() + static_cast<ptrdiff_t>(first);
    Json value(Json::array_t(std::make_move_iterator(from), std::make_move_iterator(stack_.end())));
    stack_.erase(from, stack_.end());
    return value;
  }

  // One UTF-8 sequence of more than one byte, checked as the library checks it (well-formed
  // UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF).
  void multiByte() {
    const auto byte = [this](ptrdiff_t at) { return static_cast<unsigned char>(p_[at]); };
    const unsigned char lead = byte(0);
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1;
    else if (lead == 0xE0) more = 2, low = 0xA0;
    else if (lead == 0xED) more = 2, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) more = 2;
    else if (lead == 0xF0) more = 3, low = 0x90;
    else if (lead == 0xF4) more = 3, high = 0x8F;
    else if (lead >= 0xF1 && lead <= 0xF3) more = 3;
    else throw GiveUp{};
    if (end_ - p_ <= more) throw GiveUp{};
    if (byte(1) < low || byte(1) > high) throw GiveUp{};
    for (int i = 2; i <= more; ++i)
      if (byte(i) < 0x80 || byte(i) > 0xBF) throw GiveUp{};
    p_ += more + 1;
  }

  // Where the string that `p_` is in ends (its closing quote), or the end of the text.
  const char* closingQuote() const {
    const char* at = p_;
    while (at != end_ && *at != '"') at += *at == '\\' && end_ - at > 1 ? 2 : 1;
    return at;
  }

  // A string from its opening quote; plain runs are copied whole.
  std::string string() {
    ++p_;
    std::string out;
    const char* run = p_;
    for (;;) {
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
        ++p_;
      }
      if (p_ == end_) throw GiveUp{};
      const auto c = static_cast<unsigned char>(*p_);
      if (c >= 0x80) {
        multiByte();
        continue;
      }
      if (c < 0x20) throw GiveUp{};
      // At the first escape the text is made room for once, up to its closing quote.
      if (out.empty() && c == '\\') out.reserve(static_cast<size_t>(closingQuote() - run));
      out.append(run, p_);
      if (c == '"') {
        ++p_;
        return out;
      }
      // An escape.
      if (end_ - p_ < 2) throw GiveUp{};
      const char e = p_[1];
      p_ += 2;
      switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (end_ - p_ < 4) throw GiveUp{};
        int code = 0;
        for (int i = 0; i < 4; ++i) {
          const int h = hexValue(p_[i]);
          if (h < 0) throw GiveUp{};
          code = code * 16 + h;
        }
        p_ += 4;
        // Pairs of surrogates are left to the library.
        if (code >= 0xD800 && code <= 0xDFFF) throw GiveUp{};
        if (code < 0x80) {
          out += static_cast<char>(code);
        } else if (code < 0x800) {
          out += static_cast<char>(0xC0 | (code >> 6));
          out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (code >> 12));
          out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (code & 0x3F));
        }
        break;
      }
      default: throw GiveUp{};
      }
      run = p_;
    }
  }

  // A number as the library reads it: an integer as unsigned when it has no sign, as signed when
  // negative; with a fraction or an exponent as a double by strtod. Integers long enough to
  // overflow are left to the library.
  Json number() {
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_ || !isDigit(*p_)) throw GiveUp{};
    if (*p_ == '0') ++p_;
    else
      while (p_ != end_ && isDigit(*p_)) ++p_;
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !isDigit(*p_)) throw GiveUp{};
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !isDigit(*p_)) throw GiveUp{};
      while (p_ != end_ && isDigit(*p_)) ++p_;
    }
    const bool negative = *start == '-';
    const size_t length = static_cast<size_t>(p_ - start);
    if (integer) {
      const char* digit = start + (negative ? 1 : 0);
      if (p_ - digit > 18) throw GiveUp{};
      unsigned long long magnitude = 0;
      for (; digit != p_; ++digit) magnitude = magnitude * 10 + static_cast<unsigned>(*digit - '0');
      if (negative) return Json(-static_cast<long long>(magnitude));
      return Json(magnitude);
    }
    char buffer[64];
    if (length >= sizeof buffer || !pointIsDot()) throw GiveUp{};
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    const double value = std::strtod(buffer, nullptr);
    if (!std::isfinite(value)) throw GiveUp{};
    return Json(value);
  }

  const char* p_;
  const char* end_;
  int limit_;
  std::vector<Json> stack_;
};

} // namespace

std::optional<Json> parseFastJson(std::string_view text, int limit) {
  try {
    return Reader(text, limit).document();
  } catch (const GiveUp&) {
    return std::nullopt;
  }
}

} // namespace kestrova

/*
 * Writes and parses the seal header and builds the authenticated data of requests and replies.
 * formatSeal percent-encodes the content type and parseSeal walks the header strictly left to
 * right, undoing that encoding. Time values and nonces are kept as text, since that text goes into
 * the authenticated data and both ends must have identical bytes.
 */
#include "KestrovaWire/SealHeader.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/Wire.h"

#include <charconv>
#include <cmath>

namespace Wire {
namespace {

bool keptInContentType(unsigned char ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  return std::string_view("-_.!~*'()").find(char(ch)) != std::string_view::npos;
}

int hexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Takes "name=" off the front of rest and returns the value up to the next ';'.
std::optional<std::string_view> field(std::string_view& rest, std::string_view name, bool last) {
  if (rest.substr(0, name.size()) != name) return std::nullopt;
  rest.remove_prefix(name.size());
  const auto semi = rest.find(';');
  std::string_view value = rest.substr(0, semi);
  if (semi == std::string_view::npos) {
    rest = {};
  } else {
    // The last field must run to the end of the header, so a further ";" makes it malformed.
    if (last) return std::nullopt;
    // The ";" stays in rest because the next name begins with it. From ";t=5;n=ab;c=", taking
    // ";t=" returns "5" and leaves ";n=ab;c=".
    rest.remove_prefix(semi);
  }
  return value;
}

// Accepts 1 to 64 ASCII letters and digits, a wider range than the 24 that makeNonce writes.
bool nonceShaped(std::string_view n) {
  if (n.empty() || n.size() > 64) return false;
  for (unsigned char ch : n) {
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
  }
  return true;
}

} // namespace

std::string formatSeal(const SealFields& f) {
  std::string out;
  out.reserve(96);
  // t and n go in unescaped, so they must not contain ";". A content type may: "text/plain;
  // charset=utf-8" becomes "text%2Fplain%3B%20charset%3Dutf-8".
  out.append(version).append(";t=").append(f.t).append(";n=").append(f.n).append(";c=").append(encodeContentType(f.c));
  if (f.m) out.append(";m=").append(*f.m);
  return out;
}

std::optional<SealFields> parseSeal(std::string_view header) {
  if (header.substr(0, version.size()) != version) return std::nullopt;
  std::string_view rest = header.substr(version.size());
  SealFields f;
  auto t = field(rest, ";t=", false);
  if (!t || !parseTimeValue(*t)) return std::nullopt;
  auto n = field(rest, ";n=", false);
  if (!n || !nonceShaped(*n)) return std::nullopt;
  auto c = field(rest, ";c=", false);
  if (!c) return std::nullopt;
  auto decoded = percentDecode(*c);
  if (!decoded) return std::nullopt;
  f.t = std::string(*t);
  f.n = std::string(*n);
  f.c = std::move(*decoded);
  // Whatever follows c must be a non-empty m. A lone trailing ";" is refused, since it does not
  // start with ";m=".
  if (!rest.empty()) {
    auto m = field(rest, ";m=", true);
    if (!m || m->empty()) return std::nullopt;
    f.m = std::string(*m);
  }
  return f;
}

std::string timeValue(double nowMs, double offsetMs) {
  // llround rounds halves away from zero.
  return std::to_string(std::llround(nowMs + offsetMs));
}

std::optional<std::int64_t> parseTimeValue(std::string_view t) {
  std::string_view digits = t;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  // Refuses "", "-", "007" and "-0", so that each number has a single spelling.
  if (digits.empty() || (digits[0] == '0' && (digits.size() > 1 || t[0] == '-'))) return std::nullopt;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  // Reads t with its sign, not digits, so the lowest 64-bit value, whose magnitude has no positive
  // counterpart, still parses. Overflow comes back as an error.
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::string makeNonce() {
  // 16 bytes encode to 24 characters ending in "==", so the last two always become "xx" and the
  // result passes nonceShaped.
  std::string n = base64(randomBytes(16));
  for (char& ch : n) {
    if (ch == '+' || ch == '/' || ch == '=') ch = 'x';
  }
  return n;
}

std::string requestAad(std::string_view method, std::string_view target, std::string_view t, std::string_view n,
                       std::string_view c) {
  std::string out;
  // The 5 is for the line feeds between the six fields.
  out.reserve(version.size() + method.size() + target.size() + t.size() + n.size() + c.size() + 5);
  out.append(version).append("\n").append(method).append("\n").append(target).append("\n");
  out.append(t).append("\n").append(n).append("\n").append(c);
  return out;
}

std::string replyAad(std::string_view n, int status, std::string_view type, std::string_view revision,
                     std::string_view access) {
  std::string out;
  // The reply word stands where a request has its method, and n ties the reply to its request. An
  // empty type, revision or access still keeps its line, so the later fields do not shift.
  out.append(version).append("\n").append(replyWord).append("\n").append(n).append("\n");
  out.append(std::to_string(status)).append("\n").append(type).append("\n").append(revision).append("\n").append(access);
  return out;
}

std::string encodeContentType(std::string_view c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(c.size() + 8);
  // Unsigned bytes keep ch >> 4 within 0 to 15 for values of 0x80 and above, so the table index
  // stays in range.
  for (unsigned char ch : c) {
    if (keptInContentType(ch)) {
      out += char(ch);
    } else {
      out += '%';
      out += digits[ch >> 4];
      out += digits[ch & 15];
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it, while "%41" passes
    // and gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += char(hi << 4 | lo);
    i += 2;
  }
  return out;
}

} // namespace Wire

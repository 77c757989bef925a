#pragma once
// The seal header of a request ("v1;t=…;n=…;c=…[;m=…]") and the authenticated data that binds a
// request and its reply. Plain functions, so that both ends and their tests build the same bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Wire {

struct SealFields {
  std::string t;                // time value, decimal milliseconds
  std::string n;                // request nonce
  std::string c;                // content type of the body, decoded; empty without a body
  std::optional<std::string> m; // base64 tag of the empty seal of a body-less request
};

// The header text; c is percent-encoded here.
std::string formatSeal(const SealFields& fields);
// The fields of a header in exactly the written order, c decoded; none for anything else.
std::optional<SealFields> parseSeal(std::string_view header);

// t: the clock in milliseconds plus the offset, rounded half away from zero.
std::string timeValue(double nowMs, double offsetMs);
// The number a time value stands for; none unless it is "0" or an optional minus and a decimal
// integer without leading zeros that fits 64 bits.
std::optional<std::int64_t> parseTimeValue(std::string_view t);
// 16 random bytes in standard base64 with "+", "/" and "=" turned into "x": 24 letters and digits.
std::string makeNonce();

// Six fields joined by line feeds: "v1", method, target (encoded path and "?query"), t, n, c.
std::string requestAad(std::string_view method, std::string_view target, std::string_view t, std::string_view n,
                       std::string_view c);
// Seven fields joined by line feeds: "v1", the reply word, n, status, type, revision, access.
std::string replyAad(std::string_view n, int status, std::string_view type, std::string_view revision,
                     std::string_view access);

// Keeps ASCII letters, digits and "-_.!~*'()"; every other byte becomes %XX.
std::string encodeContentType(std::string_view c);
// %XX sequences turned back into bytes; none for a broken escape.
std::optional<std::string> percentDecode(std::string_view text);

} // namespace Wire

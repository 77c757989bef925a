// The bounded JSON reader against the library's own parser: for every text, the same value with
// the same kinds of number, or the same refusal.
#include "JsonDepth.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using kestrova::Json;
using kestrova::parseBoundedJson;

namespace {

// A text as it stands in a value's text, bytes that are not UTF-8 shown as U+FFFD.
std::string shownText(const Json& text) { return text.dump(-1, ' ', true, Json::error_handler_t::replace); }

// A value's text with the kind of every number in it, so that 5, 5u and 5.0 differ.
std::string kinds(const Json& v) {
  switch (v.type()) {
  case Json::value_t::object: {
    std::string s = "{";
    for (const auto& [key, item] : v.items()) s += shownText(key) + ":" + kinds(item) + ",";
    return s + "}";
  }
  case Json::value_t::array: {
    std::string s = "[";
    for (const Json& item : v) s += kinds(item) + ",";
    return s + "]";
  }
  case Json::value_t::number_integer: return "i" + v.dump();
  case Json::value_t::number_unsigned: return "u" + v.dump();
  case Json::value_t::number_float: return "f" + v.dump();
  case Json::value_t::string: return shownText(v);
  default: return v.dump();
  }
}

// What the library's parser makes of `text`, or "refused".
std::string library(const std::string& text) {
  if (!kestrova::jsonDepthWithin(text)) return "refused";
  const Json v = Json::parse(text, nullptr, false);
  return v.is_discarded() ? "refused" : kinds(v);
}

std::string ours(const std::string& text) {
  const auto v = parseBoundedJson(text);
  return v ? kinds(*v) : "refused";
}

const std::vector<std::string> kTexts = {
    R"({"dataType":8,"doc":"","nullable":true,"pk":false})",
    R"({"from":"s9001","points":[],"to":"s9002"})",
    R"({"b":1,"a":2,"b":3})", // the last of two equal keys
    R"( [1, -1, 0, -0, 1.0, -0.0, 1e2, 1E-2, 2.5e+3, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809] )",
    R"([0.1, 53.333333333333336, 5e-324, 1.7976931348623157e308, 1e999, -1e999])",
    R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\uD55C", "\ud83d\ude00", "\u0000"])",
    R"(["\ud83d"])", R"(["\ude00"])", R"(["\ud83d\u0041"])", R"(["\uZZZZ"])", R"(["\x"])",
    "[\"\xED\xA0\x80\"]", "[\"\xC0\xAF\"]", "[\"\xF4\x90\x80\x80\"]", "[\"caf\xC3\xA9 \xED\x95\x9C\"]", "[\"\xC3\"]",
    "[\"a\tb\"]", "[\"\x7F\"]", "\xEF\xBB\xBF{}", "\xEF\xBB{}", " ", "", "nul", "truex", "[1,]", "{\"a\":1,}", "[01]", "[1.]",
    "[.5]", "[-]", "[1e]", "[+1]", "{\"a\" 1}", "{1:2}", "[1 2]", "[[[]]]", "{\"a\":{\"b\":[null,true,false]}}", "[\"a\"]x",
    "\"text\"", "123", "-", "[\"unterminated", "[\"a\\", "{\"\":\"\"}",
};

} // namespace

TEST(JsonRead, EveryTextReadsAsTheLibraryReadsIt) {
  for (const std::string& text : kTexts) EXPECT_EQ(ours(text), library(text)) << text;
}

TEST(JsonRead, NestingPastTheLimitIsRefused) {
  const auto nested = [](int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); };
  EXPECT_TRUE(parseBoundedJson(nested(kestrova::kMaxJsonDepth)));
  EXPECT_FALSE(parseBoundedJson(nested(kestrova::kMaxJsonDepth + 1)));
  EXPECT_FALSE(parseBoundedJson(nested(100'000)));
}

// Texts changed at random, byte by byte, towards the characters where readers go wrong.
TEST(JsonRead, ChangedTextsReadAsTheLibraryReadsThem) {
  const std::string alphabet = "{}[]\",:\\u/bfnrt0123456789.eE+-DdAa \t\n\x01\x7F\xC3\xA9\xED\xA0\x80\xF4\x90\xEF\xBB\xBF";
  std::mt19937 random(20261219);
  size_t differ = 0;
  for (int round = 0; round < 200'000; ++round) {
    std::string text = kTexts[random() % kTexts.size()];
    for (int changes = 1 + int(random() % 3); changes > 0; --changes) {
      const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
      case 0: text.insert(at, 1, c); break;
      case 1: if (at < text.size()) text.erase(at, 1); break;
      default: if (at < text.size()) text[at] = c; break;
      }
    }
    const std::string expected = library(text);
    if (ours(text) != expected && ++differ <= 10) ADD_FAILURE() << text << " → " << ours(text) << " / " << expected;
  }
  EXPECT_EQ(differ, 0u);
}

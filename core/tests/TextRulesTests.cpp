/*
 * Checks the rule for text a model may hold: textAllowed judges the bytes of one string, and
 * textsAllowed carries that judgement to the strings and keys nested in a JSON value.
 */
#include "TextRules.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(TextRules, AllowsWellFormedUtf8WithoutNul) {
  using namespace std::string_literals;
  // The s suffix on the NUL cases keeps their full length. Without it "ab\0cd" would end at the
  // NUL and arrive as the allowed "ab".
  const struct {
    const char* what;
    std::string text;
    bool allowed;
  } cases[] = {
      {"empty", "", true},
      {"ASCII and control characters", "a\tb\nc\x1f", true},
      {"Korean, accents, emoji", "주문 é ✓ \xF0\x9F\x98\x80", true},
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"NUL in the middle", "ab\0cd"s, false},
      {"NUL alone", "\0"s, false},
      {"lone continuation byte", "a\x80", false},
      {"Latin-1 byte", "caf\xE9", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead byte", "\xF5\x80\x80\x80", false},
      {"sequence cut at the end", "\xEC\x95", false},
      {"lead byte followed by ASCII", "\xEC" "ab", false},
  };
  for (const auto& c : cases) EXPECT_EQ(textAllowed(c.text), c.allowed) << c.what;
}

TEST(TextRules, LooksIntoEveryStringAndKeyOfAValue) {
  const std::string nul("a\0b", 3);
  EXPECT_TRUE(textsAllowed(Json::parse(R"({"name":"주문","list":[1,2.5,null,{"k":"v"}]})")));
  EXPECT_FALSE(textsAllowed(Json{{"list", {1, {{"deep", nul}}}}}));
  EXPECT_FALSE(textsAllowed(Json{{nul, 1}}));
  EXPECT_FALSE(textsAllowed(Json(std::string("\xFF"))));
  // With 100000 nested arrays, a walk that calls itself once a level could run out of stack, so
  // this guards the way the value is traversed.
  const Json deep = Json::parse(std::string(100000, '[') + "\"x\"" + std::string(100000, ']'));
  EXPECT_TRUE(textsAllowed(deep));
}

/*
 * Checks a quick JSON reader against the JSON library by reading each text with both and comparing
 * the results down to number kinds and key order. The quick reader may decline a text, but
 * whatever it does answer must match the library. parseBoundedJson is held to more: it must accept
 * and refuse exactly the texts the library does under the same nesting limit. Hand-picked texts,
 * nesting at the limit and randomly damaged documents all go through the same comparison.
 */
#include "FastJson.h"
#include "JsonDepth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace kestrova;

namespace {

// The library's own reading, as the core read before the quick reader: what it must agree with.
std::optional<Json> libraryRead(std::string_view text, int limit) {
  // Depth is checked on the raw text first, so overly deep input never reaches the library's
  // parser.
  if (!jsonDepthWithin(text, limit)) return std::nullopt;
  // The last argument turns exceptions off. Malformed text then yields a discarded value, which
  // becomes an empty result below.
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Equal down to the kind of every value: unsigned, signed and real numbers apart, -0.0 apart
// from 0.0, and the order of keys.
bool same(const Json& a, const Json& b) {
  // The library's == treats the unsigned and the signed number 7 as equal, so the kinds have to be
  // compared first.
  if (a.type() != b.type()) return false;
  if (a.is_number_float()) {
    const double x = a.get<double>(), y = b.get<double>();
    // Comparing bytes tells -0.0 from 0.0, which == would call equal.
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (a.is_object()) {
    // Equal sizes are required before the walk, because the loop tests only the first iterator for
    // its end and would otherwise run past the second object.
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i.key() != j.key() || !same(*i, *j)) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

// Whenever the quick reader answers, it answers what the library does; parseBoundedJson always does.
void expectAgrees(std::string_view text, int limit = kMaxJsonDepth) {
  const std::optional<Json> library = libraryRead(text, limit);
  const std::optional<Json> quick = parseFastJson(text, limit);
  // An empty quick result is no failure, as the reader may leave any text to the library.
  if (quick) {
    // A failed ASSERT leaves only this helper, not the test that called it, so callers that loop
    // have to check for failures themselves.
    ASSERT_TRUE(library.has_value()) << "read what the library refuses: " << text;
    EXPECT_TRUE(same(*quick, *library)) << text << "\n quick: " << quick->dump() << "\n library: " << library->dump();
  }
  const std::optional<Json> bounded = parseBoundedJson(text, limit);
  // Here both directions count: refusing what the library reads is as wrong as reading what it
  // refuses.
  ASSERT_EQ(bounded.has_value(), library.has_value()) << text;
  if (bounded) EXPECT_TRUE(same(*bounded, *library)) << text;
}

} // namespace

TEST(FastJson, ReadsTheCommonFormsAsTheLibraryDoes) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string text;
    bool quick; // the quick reader answers itself
  } cases[] = {
      {"a record's props", R"({"dataType":11,"doc":"","nullable":false,"pk":false})", true},
      {"empty object and array", R"( { "a" : [ ] , "b" : { } } )", true},
      {"rows of a table", R"([[1,"e1","DBTable",null,"t0",4.0,"{\"doc\":\"\"}"],[2,"e2","x",null,"y",null,"{}"]])", true},
      {"keys out of order", R"({"b":1,"a":2,"c":3})", true},
      {"a repeated key takes the later value", R"({"a":1,"b":2,"a":3})", true},
      {"unsigned, signed and zero", "[0,7,-7,-0,123456789012345678,-123456789012345678]", true},
      {"reals", "[0.5,-0.0,1e3,1E-3,2.5e+10,53.333333333333336,1.7976931348623157e308,5e-324]", true},
      {"escapes", R"(["a\"b\\c\/d\b\f\n\r\t","\u0041\u00e9\u4e2d\uFFFF","\u0000"])", true},
      {"Korean and emoji as bytes", "[\"주문 ✓ \xF0\x9F\x98\x80\",\"\xF4\x8F\xBF\xBF\"]", true},
      {"literals", "[true,false,null]", true},
      {"whitespace of every kind", " \t\r\n[ 1 ,\n2\t]\r\n ", true},
      {"a string alone", R"("x")", true},
      {"surrogate pair", R"(["\ud83d\ude00"])", false},
      {"lone surrogate", R"(["\ud83d"])", false},
      {"long integer", "[12345678901234567890]", false},
      {"integer past 64 bits", "[123456789012345678901234567890,-9223372036854775809]", false},
      {"real out of range", "[1e400]", false},
      {"byte order mark", "\xEF\xBB\xBF[1]", false},
      {"text after a NUL", "[1]\0junk"s, false},
      {"text after the value", "[1] 2", false},
      {"leading zero", "[01]", false},
      {"plus sign", "[+1]", false},
      {"point without digits", "[1.]", false},
      {"exponent without digits", "[1e]", false},
      {"trailing comma", "[1,]", false},
      {"comment", "[1 /* no */]", false},
      {"control character in a string", "[\"a\tb\"]", false},
      {"NUL in a string", "[\"a\0b\"]"s, false},
      {"unknown escape", R"(["\x"])", false},
      {"short unicode escape", R"(["\u12"])", false},
      {"Latin-1 byte", "[\"caf\xE9\"]", false},
      {"overlong", "[\"\xC0\xAF\"]", false},
      {"encoded surrogate", "[\"\xED\xA0\x80\"]", false},
      {"past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false},
      {"cut sequence", "[\"\xEC\x95\"]", false},
      {"unclosed string", R"(["abc)", false},
      {"unclosed array", "[1,2", false},
      {"key not a string", "{1:2}", false},
      {"missing colon", R"({"a" 1})", false},
      {"bare word", "[nul]", false},
      {"empty text", "", false},
      {"single quotes", "['a']", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectAgrees(c.text);
    // False covers two situations: text that is no JSON at all, and valid text the quick reader
    // leaves alone. 12345678901234567890 still fits an unsigned 64-bit number, yet the reader
    // declines it, and parseBoundedJson must read it all the same. If the reader learns a new
    // form, its flag here has to change.
    EXPECT_EQ(parseFastJson(c.text, kMaxJsonDepth).has_value(), c.quick);
  }
}

TEST(FastJson, RefusesNestingPastTheLimitAsTheBoundedReadDoes) {
  // nested(2) gives [[1]], so the argument is exactly the number of open brackets around the
  // value.
  const auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  EXPECT_TRUE(parseFastJson(nested(kMaxJsonDepth), kMaxJsonDepth).has_value());
  EXPECT_FALSE(parseFastJson(nested(kMaxJsonDepth + 1), kMaxJsonDepth).has_value());
  EXPECT_FALSE(parseBoundedJson(nested(kMaxJsonDepth + 1)).has_value());
  EXPECT_FALSE(parseBoundedJson(nested(100000)).has_value());
  // This text nests five levels: object, object, array, object, array. Limits 4 and 5 therefore
  // lie on either side of the boundary, with objects and arrays mixed.
  expectAgrees(R"({"a":{"b":[{"c":[]}]}})", 4);
  expectAgrees(R"({"a":{"b":[{"c":[]}]}})", 5);
}

// Texts cut and changed at random from valid documents: every one the quick reader answers is read
// as the library reads it.
TEST(FastJson, AgreesWithTheLibraryOnChangedTexts) {
  const std::string seeds[] = {
      R"({"dataType":11,"doc":"주문 ✓","nullable":false,"pk":false,"size":-12,"ratio":0.25,"list":[1,2,{"k":"v\n"}]})",
      R"([[1,"e1","DBTable",null,"t0",4.0,"{\"doc\":\"\\u00e9\"}"],[2,"e2","x",null,"y",-1.5e-7,"{}"]])",
  };
  using namespace std::string_literals;
  // The bytes above 7F are pieces of UTF-8 sequences, so changes also produce broken characters.
  // The s suffix keeps the final NUL, which a plain literal would lose on conversion.
  const std::string alphabet = "{}[]\",:\\/0123456789.eE+-tfnrulasbu \t\n\x80\xBF\xC3\xA9\xED\xF0\x9F\xEF\x00"s;
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing text
  // comes up again on every run.
  std::mt19937 random(20261219);
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 4000; ++round) {
      std::string text = seed;
      const int changes = 1 + static_cast<int>(random() % 3);
      // Erasing can empty the text, and taking a remainder by size zero is undefined, so the loop
      // stops first.
      for (int i = 0; i < changes && !text.empty(); ++i) {
        const size_t at = random() % text.size();
        switch (random() % 3) {
        case 0: text[at] = alphabet[random() % alphabet.size()]; break;
        // erase cuts at most to the end of the text, so a count that reaches past it is fine.
        case 1: text.erase(at, 1 + random() % 3); break;
        default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        }
      }
      expectAgrees(text);
      // Stops at the first disagreement, since otherwise thousands of rounds could repeat the same
      // failure.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

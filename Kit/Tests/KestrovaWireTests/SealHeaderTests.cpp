/*
 * Covers the text forms that requests and replies depend on: the seal header, the authenticated
 * data built from its fields, and the JSON envelope of a reply. Header fields must survive
 * formatting and parsing unchanged, because the same time, nonce and content type also enter the
 * authenticated data. Parsers therefore accept one strict spelling and give an empty result for
 * the rest, whereas the envelope reader always returns a kind.
 */
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include <gtest/gtest.h>

using namespace Wire;

TEST(SealHeader, TimeValueRoundsHalvesAwayFromZero) {
  // The offset is added before rounding: 1000 − 250.5 = 749.5 gives 750, and −0.5 gives −1. Large
  // values must come out as plain digits, without an exponent.
  const struct {
    double now, offset;
    const char* t;
  } cases[] = {
      {100.5, 0, "101"}, {1000.0, -250.5, "750"}, {100.4, 0, "100"}, {0, -0.5, "-1"}, {0, 0, "0"},
      {1.7e12, 12.25, "1700000000012"},
  };
  for (const auto& c : cases) EXPECT_EQ(timeValue(c.now, c.offset), c.t) << c.now << " " << c.offset;
}

TEST(SealHeader, TimeValueParsingIsStrict) {
  EXPECT_EQ(parseTimeValue("0"), 0);
  EXPECT_EQ(parseTimeValue("-15"), -15);
  EXPECT_EQ(parseTimeValue("1700000000000"), 1700000000000);
  // "-0" and "007" are refused so that a number has one spelling; the twenty nines exceed a signed
  // 64-bit integer.
  for (const char* bad : {"", "-", "-0", "007", "1.5", "+1", "1e3", " 1", "99999999999999999999"}) {
    EXPECT_FALSE(parseTimeValue(bad)) << bad;
  }
}

TEST(SealHeader, NonceIsTwentyFourLettersAndDigitsEndingInXx) {
  for (int i = 0; i < 100; ++i) {
    const std::string n = makeNonce();
    ASSERT_EQ(n.size(), 24u);
    EXPECT_EQ(n.substr(22), "xx");
    EXPECT_EQ(n.find_first_of("+/="), std::string::npos);
  }
}

TEST(SealHeader, FormatsAndParsesBothShapes) {
  const SealFields get{"1700", "abcdefghijklmnopqrstuvxx", "", std::string(40, 'A')};
  const std::string getHeader = formatSeal(get);
  EXPECT_EQ(getHeader, "v1;t=1700;n=abcdefghijklmnopqrstuvxx;c=;m=" + std::string(40, 'A'));
  // Without a value, m vanishes from the header along with its key, while an empty c is still
  // written as "c=".
  const SealFields post{"-3", "abcdefghijklmnopqrstuvxx", "application/json", std::nullopt};
  EXPECT_EQ(formatSeal(post), "v1;t=-3;n=abcdefghijklmnopqrstuvxx;c=application%2Fjson");

  for (const SealFields& f : {get, post}) {
    auto parsed = parseSeal(formatSeal(f));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->t, f.t);
    EXPECT_EQ(parsed->n, f.n);
    EXPECT_EQ(parsed->c, f.c);
    EXPECT_EQ(parsed->m, f.m);
  }
}

TEST(SealHeader, RefusesMalformedHeaders) {
  // Order is fixed, c is required even when empty, and m may be absent but not empty. An unknown
  // field is refused, even after valid ones.
  for (const char* bad : {
           "", "v2;t=1;n=abc;c=", "v1;n=abc;t=1;c=", "v1;t=1;n=abc", "v1;t=x;n=abc;c=", "v1;t=1;n=a+b;c=",
           "v1;t=1;n=;c=", "v1;t=1;n=abc;c=%G1", "v1;t=1;n=abc;c=;m=", "v1;t=1;n=abc;c=;m=a;x=1", "v1;t=1;n=abc;c=;x=1",
           "v1 ;t=1;n=abc;c=",
       }) {
    EXPECT_FALSE(parseSeal(bad)) << bad;
  }
}

TEST(SealHeader, ContentTypeEncodingKeepsOnlyTheSafeSet) {
  EXPECT_EQ(encodeContentType("application/json"), "application%2Fjson");
  // The semicolon must be escaped, since a bare one separates header fields.
  EXPECT_EQ(encodeContentType("text/plain; charset=utf-8"), "text%2Fplain%3B%20charset%3Dutf-8");
  EXPECT_EQ(encodeContentType("a-_.!~*'()Z9"), "a-_.!~*'()Z9");
  EXPECT_EQ(percentDecode("text%2Fplain%3B%20charset%3Dutf-8"), "text/plain; charset=utf-8");
  EXPECT_FALSE(percentDecode("%2"));
  EXPECT_FALSE(percentDecode("%"));
}

TEST(SealHeader, AuthenticatedDataLayouts) {
  EXPECT_EQ(requestAad("GET", "/api/v1/auth/me", "5", "nxx", ""), "v1\nGET\n/api/v1/auth/me\n5\nnxx\n");
  EXPECT_EQ(requestAad("POST", "/api/v1/p/7/history?limit=50&before=120", "5", "nxx", "application/json"),
            "v1\nPOST\n/api/v1/p/7/history?limit=50&before=120\n5\nnxx\napplication/json");
  // Empty fields keep their line, so later ones never shift: in the 404 reply the nonce and
  // content type are empty, yet "12" still stands on line six.
  EXPECT_EQ(replyAad("nxx", 200, "application/json", "", ""), "v1\nresponse\nnxx\n200\napplication/json\n\n");
  EXPECT_EQ(replyAad("", 404, "", "12", "owner,print"), "v1\nresponse\n\n404\n\n12\nowner,print");
}

TEST(Envelope, ReadingRules) {
  using K = EnvelopeReading::Kind;
  // A boolean true in "ok" wins even beside an error, and missing data reads as null. Otherwise a
  // string error code makes it an error, with or without "ok", and the code stands in for a
  // missing or non-string message. What fits neither is bad.
  const struct {
    const char* body;
    K kind;
    const char* code;
    const char* message;
    const char* data;
  } cases[] = {
      {R"({"ok": true, "data": {"a": 1}})", K::data, "", "", R"({"a":1})"},
      {R"({"ok": true})", K::data, "", "", "null"},
      {R"({"ok": true, "data": 5, "error": {"code": "X"}})", K::data, "", "", "5"},
      {R"({"ok": false})", K::bad, "", "", "null"},
      {R"({"error": {"code": "NOT_FOUND"}})", K::error, "NOT_FOUND", "NOT_FOUND", "null"},
      {R"({"ok": false, "error": {"code": "X", "message": "m"}})", K::error, "X", "m", "null"},
      {R"({"ok": false, "error": {"code": "X", "message": 3}})", K::error, "X", "X", "null"},
      {R"({"ok": false, "error": {"code": 4}})", K::bad, "", "", "null"},
      {R"({"ok": "true"})", K::bad, "", "", "null"},
      {R"([1, 2])", K::bad, "", "", "null"},
      {R"("text")", K::bad, "", "", "null"},
      {"not json", K::bad, "", "", "null"},
      {"", K::bad, "", "", "null"},
  };
  for (const auto& c : cases) {
    const EnvelopeReading r = readEnvelope(c.body);
    EXPECT_EQ(r.kind, c.kind) << c.body;
    EXPECT_EQ(r.code, c.code) << c.body;
    EXPECT_EQ(r.message, c.message) << c.body;
    EXPECT_EQ(r.data.dump(), c.data) << c.body;
  }
}

TEST(Envelope, WritesBothFormsAndKeepsLargeIntegersExact) {
  // 9007199254740993 is 2^53 + 1, which a double can't hold: passing through one would give
  // 9007199254740992.
  const EnvelopeReading ok = readEnvelope(okEnvelope({{"n", 9007199254740993LL}}));
  ASSERT_EQ(ok.kind, EnvelopeReading::Kind::data);
  EXPECT_EQ(ok.data["n"].get<std::int64_t>(), 9007199254740993LL);
  const EnvelopeReading error = readEnvelope(errorEnvelope("AUTH_REQUIRED", "로그인이 필요합니다."));
  EXPECT_EQ(error.kind, EnvelopeReading::Kind::error);
  EXPECT_EQ(error.code, "AUTH_REQUIRED");
  EXPECT_EQ(error.message, "로그인이 필요합니다.");
}

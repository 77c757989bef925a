/*
 * Follows a request from prepareRequest() to the reply read by readReply(), and checks the key,
 * address and path rules around them. A sealed request carries its time, nonce and content type in
 * a header, and these are authenticated together with the method and target. The request's nonce
 * then decides how the reply is read: with a nonce the reply must be sealed for that very request,
 * and with an empty one it is taken as plain. The tests play the server themselves with the Wire
 * functions, so no connection is made.
 */
#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/SealedRequest.h"
#include "KestrovaServer/ServerError.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a QString as text; it has to be in the global namespace to be found.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The cipher takes 32 bytes; the tests below show an empty key and one of 16 bytes being refused.
const QByteArray key(32, '\x07');

// The key goes into the session as Base64, while prepareRequest() is handed the raw bytes beside
// it. The offset is in seconds and is added to the time given.
Session session(const QString& server = QStringLiteral("http://127.0.0.1:8080"), double offset = 0) {
  return {server, QStringLiteral("tok"), QString::fromLatin1(key.toBase64()), offset, {"m1", "a@b.c", "A", "ADMIN"}};
}

// Compares names exactly, case included, and returns the first match. A missing header gives an
// empty array, which is what the isEmpty() checks rely on.
QByteArray header(const PreparedRequest& r, const QByteArray& name) {
  for (const auto& [n, v] : r.headers) {
    if (n == name) return v;
  }
  return {};
}

// Borrows the array's bytes without copying them, so the array must outlive the view.
std::string_view view(const QByteArray& b) { return {b.constData(), std::size_t(b.size())}; }

// The request's authenticated data as the server rebuilds it from what arrives.
std::string serverAad(const PreparedRequest& r) {
  // For sealed requests only, since the seal is read without a check. Path and query are taken
  // fully encoded, because authentication compares bytes: a decoded character would give another
  // text and the seal would not open.
  const auto seal = Wire::parseSeal(view(header(r, "X-Kestrova-Seal")));
  QString target = r.url.path(QUrl::FullyEncoded);
  if (r.url.hasQuery()) target += '?' + r.url.query(QUrl::FullyEncoded);
  return Wire::requestAad(view(r.method), target.toStdString(), seal->t, seal->n, seal->c);
}

} // namespace

TEST(SealedRequest, BodylessGetCarriesTheTagInItsHeader) {
  const PreparedRequest r = prepareRequest(session(), key, "GET", "/auth/me", std::nullopt, "application/json", 1000.0);
  EXPECT_EQ(r.url.toString(), "http://127.0.0.1:8080/api/v1/auth/me");
  EXPECT_FALSE(r.body);
  EXPECT_TRUE(header(r, "Content-Type").isEmpty());
  EXPECT_EQ(header(r, "Authorization"), "Bearer tok");
  EXPECT_EQ(header(r, "Accept"), "application/json");
  const QByteArray seal = header(r, "X-Kestrova-Seal");
  // There is no body, so c is empty and the sealed empty text travels in m.
  EXPECT_TRUE(seal.startsWith("v1;t=1000;n=" + r.nonce + ";c=;m=")) << seal.toStdString();
  const QByteArray m = seal.mid(seal.indexOf(";m=") + 3);
  // Sealing adds 28 bytes, so an empty text becomes 28 bytes; Base64 turns them into 10 groups of
  // 4 characters, padding included, which makes 40.
  EXPECT_EQ(m.size(), 40);
  const std::string aad = serverAad(r);
  EXPECT_EQ(aad.back(), '\n'); // the sixth field, c, is empty
  // Opening to an empty text proves the tag fits the rebuilt data; a failed open would give no
  // value at all.
  EXPECT_EQ(Wire::open(view(key), *Wire::unbase64(view(m)), aad), "");
}

TEST(SealedRequest, PostSealsTheBodyAndNamesItsType) {
  const QByteArray json = R"({"a":1})";
  const PreparedRequest r = prepareRequest(session(), key, "POST", "/projects/7/history?limit=50&before=120", json,
                                           "application/json", 1000.0);
  EXPECT_EQ(header(r, "Content-Type"), "application/vnd.kestrova.sealed");
  ASSERT_TRUE(r.body);
  // The body grows by the fixed 28 bytes of the seal: 7 bytes of JSON become 35.
  EXPECT_EQ(r.body->size(), json.size() + 28);
  // The outer Content-Type only says that the body is sealed. The real type travels in c, with its
  // slash escaped.
  EXPECT_TRUE(header(r, "X-Kestrova-Seal").endsWith(";c=application%2Fjson"));
  const std::string aad = serverAad(r);
  // The query is authenticated along with the path, so a changed limit or before would keep the
  // seal from opening.
  EXPECT_NE(aad.find("\n/api/v1/projects/7/history?limit=50&before=120\n"), std::string::npos);
  EXPECT_EQ(Wire::open(view(key), view(*r.body), aad), json.toStdString());
}

TEST(SealedRequest, OpenEndpointsGoUnsealedWithTheBearer) {
  const PreparedRequest r = prepareRequest(session(), key, "POST", "/auth/login", QByteArray("{}"), "application/json", 1.0);
  EXPECT_TRUE(header(r, "X-Kestrova-Seal").isEmpty());
  // The empty nonce marks the request as unsealed, and readReply() goes by the same sign.
  EXPECT_TRUE(r.nonce.isEmpty());
  EXPECT_EQ(*r.body, "{}");
  EXPECT_EQ(header(r, "Content-Type"), "application/json");
  EXPECT_EQ(header(r, "Authorization"), "Bearer tok");
  // Only the exact method and path are open.
  EXPECT_FALSE(prepareRequest(session(), key, "GET", "/auth/login", std::nullopt, "", 1.0).nonce.isEmpty());
  // Pins the size of the list, so that adding an endpoint that goes unsealed is a deliberate step.
  EXPECT_EQ(KestrovaClient::openEndpoints().size(), 6);
}

TEST(SealedRequest, TimeValueAddsTheOffsetAndNoncesDiffer) {
  // Returns the time a request is sealed with, read back from its header.
  const auto t = [](double now, double offset) {
    const auto r = prepareRequest(session(QStringLiteral("http://localhost"), offset), key, "GET", "/x", std::nullopt,
                                  "", now);
    return Wire::parseSeal(view(header(r, "X-Kestrova-Seal")))->t;
  };
  // The sum is rounded, not cut: 100.5 gives 101, and 1000 - 250.5 = 749.5 gives 750.
  EXPECT_EQ(t(100.5, 0), "101");
  EXPECT_EQ(t(1000.0, -250.5), "750");
  // Same input and same time, so only the nonce can tell the two requests apart.
  const auto a = prepareRequest(session(), key, "GET", "/x", std::nullopt, "", 1.0);
  const auto b = prepareRequest(session(), key, "GET", "/x", std::nullopt, "", 1.0);
  EXPECT_NE(a.nonce, b.nonce);
  EXPECT_TRUE(a.nonce.endsWith("xx"));
}

TEST(SealedRequest, AddressRules) {
  // Plain http is accepted for the loopback spellings alone, and https for a remote host too.
  // Other schemes and text that is no address are refused.
  const struct {
    const char* server;
    bool ok;
  } cases[] = {
      {"http://127.0.0.1:1", true}, {"http://localhost:1", true}, {"http://[::1]:1", true},
      {"https://example.com", true}, {"http://example.com", false}, {"http://10.0.0.1", false},
      {"ftp://127.0.0.1", false},   {"not a url", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    try {
      prepareRequest(session(QString::fromLatin1(c.server)), key, "GET", "/x", std::nullopt, "", 1.0);
      // Reached only when nothing was thrown, so an address that should have been refused fails
      // here.
      EXPECT_TRUE(c.ok);
    } catch (const ServerError& e) {
      EXPECT_FALSE(c.ok);
      // A refused address is reported with the same code as a failed connection.
      EXPECT_EQ(e.code(), "NETWORK");
    }
  }
}

TEST(SealedRequest, WrongKeyLengthIsTheCiphersFailure) {
  // The failure comes through as the cipher's own exception and is not turned into a ServerError.
  EXPECT_THROW(prepareRequest(session(), QByteArray(), "GET", "/x", std::nullopt, "", 1.0), Wire::CryptoError);
}

TEST(ReadReply, SealedRepliesOpenOnlyForTheirOwnRequest) {
  const QByteArray nonce = "abcdefghijklmnopqrstuvxx";
  // Seals a reply for a nonce, status, type and revision of the caller's choice, so that a test
  // can tell readReply() something else and see it refuse.
  const auto sealedBody = [&](const QByteArray& n, int status, const char* type, const char* revision) {
    const std::string sealed = Wire::seal(view(key), R"({"ok":true})", Wire::replyAad(view(n), status, type, revision, ""));
    return QByteArray(sealed.data(), qsizetype(sealed.size()));
  };
  const QList<QPair<QByteArray, QByteArray>> headers{
      {"X-Kestrova-Seal", "v1"}, {"X-Kestrova-Type", "application/json"}, {"Content-Type", "application/vnd.kestrova.sealed"}};
  const Answer answer = readReply(key, nonce, 200, headers, sealedBody(nonce, 200, "application/json", ""));
  EXPECT_EQ(answer.body, R"({"ok":true})");
  EXPECT_EQ(answer.type, "application/json");
  // Header names are stored in lower case, whatever case they arrived in.
  EXPECT_EQ(answer.headers.value("x-kestrova-seal"), "v1");

  auto withRevision = headers;
  // The revision header is part of the authenticated data: the body must be sealed with the same
  // 12. Without the header an empty text stands in its place, as in the reply above.
  withRevision.emplaceBack("X-Kestrova-Revision", "12");
  EXPECT_EQ(readReply(key, nonce, 201, withRevision, sealedBody(nonce, 201, "application/json", "12")).status, 201);

  // True only for the tampered error; an accepted reply or another ServerError gives false.
  const auto tampered = [&](const QByteArray& n, int status, const QByteArray& body) {
    try {
      readReply(key, n, status, headers, body);
      return false;
    } catch (const ServerError& e) {
      return e == ServerError::tampered();
    }
  };
  // The body is well sealed, but for another nonce. The next line does the same with the status,
  // so a sealed 200 cannot be passed off as a 404.
  EXPECT_TRUE(tampered("other-nonce-xx", 200, sealedBody(nonce, 200, "application/json", "")));
  EXPECT_TRUE(tampered(nonce, 404, sealedBody(nonce, 200, "application/json", "")));
  // One byte less than the 28 that a seal needs even around an empty text.
  EXPECT_TRUE(tampered(nonce, 200, sealedBody(nonce, 200, "application/json", "").left(27)));
  EXPECT_TRUE(tampered(nonce, 200, QByteArray()));
}

TEST(ReadReply, PlainRepliesOnlyForUnsealedRequests) {
  const QList<QPair<QByteArray, QByteArray>> headers{
      {"Content-Type", "application/json"}, {"X-Kestrova-Seal", "v2"}, {"x-kestrova-seal", "v3"}, {"X-Other", "1"}};
  // With an empty nonce the body is passed on as it is, even though seal headers are present.
  const Answer answer = readReply(key, QByteArray(), 404, headers, "plain");
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body, "plain");
  EXPECT_EQ(answer.type, "application/json");
  EXPECT_EQ(answer.headers.value("x-kestrova-seal"), "v3"); // the later of two names wins
  EXPECT_EQ(answer.headers.value("x-other"), "1");
  // The same plain body is refused once the request had a nonce.
  EXPECT_THROW(readReply(key, "abcxx", 200, headers, "plain"), ServerError);
  EXPECT_EQ(readReply(key, QByteArray(), 200, {}, "").type, "");
}

TEST(ReadReply, UnsealedRepliesToSealedRequestsCarryNoData) {
  const QByteArray nonce = "abcdefghijklmnopqrstuvxx";
  const QList<QPair<QByteArray, QByteArray>> json{{"Content-Type", "application/json"}};
  // The digits 000 are a marker: they occur in no status of the table, so finding them in a
  // description would mean the server's message got through.
  const QByteArray authRequired = R"({"ok":false,"error":{"code":"AUTH_REQUIRED","message":"Call 000 to sign in"}})";
  // Two kinds of unsealed reply keep a meaning: a 5xx is a bad answer that may pass, whatever its
  // body says, and a 401 whose envelope says AUTH_REQUIRED is that refusal. The rest count as
  // tampered, even AUTH_REQUIRED under a 403.
  const struct {
    const char* name;
    int status;
    QByteArray body;
    const char* code;
    bool passing;
  } cases[] = {
      {"the server's refusal of a token it does not know", 401, authRequired, "AUTH_REQUIRED", false},
      {"a proxy's 502", 502, "<html>Bad Gateway</html>", "BAD_ANSWER", true},
      {"a 503 with an error envelope", 503, R"({"ok":false,"error":{"code":"NOT_FOUND"}})", "BAD_ANSWER", true},
      {"a 401 with another code", 401, R"({"ok":false,"error":{"code":"NOT_FOUND"}})", "TAMPERED", false},
      {"a 401 without an envelope", 401, "denied", "TAMPERED", false},
      {"a plain 403 AUTH_REQUIRED", 403, authRequired, "TAMPERED", false},
      {"a plain 200 with data", 200, R"({"ok":true,"data":{}})", "TAMPERED", false},
      {"a plain 429", 429, R"({"ok":false,"error":{"code":"TOO_MANY"}})", "TAMPERED", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readReply(key, nonce, c.status, json, c.body);
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ServerError& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.passing(), c.passing);
      // A tampered error has status 0 instead of the reply's, so it is left out of this
      // comparison.
      if (e.kind() != ServerError::Kind::tampered) EXPECT_EQ(e.status(), c.status);
      // The text of an unsealed reply is nobody's to trust: it is never shown.
      EXPECT_FALSE(e.description().contains("000"));
    }
  }
}

TEST(ReadReply, OnlyASkewRefusalWithTheServersClockAsksToSealAgain) {
  const auto answer = [](int status, const QByteArray& body) {
    Answer a;
    a.status = status;
    a.body = body;
    return a;
  };
  // A time comes back only if the status is 401, the code is CLOCK_SKEW and serverTime is a
  // number; missing one of these gives no value. The number is returned unchanged.
  const struct {
    const char* name;
    Answer answer;
    std::optional<double> time;
  } cases[] = {
      {"skew with the clock", answer(401, R"({"ok":false,"error":{"code":"CLOCK_SKEW","message":"m","serverTime":1700000000123}})"),
       1700000000123.0},
      {"skew without the clock", answer(401, R"({"ok":false,"error":{"code":"CLOCK_SKEW","message":"m"}})"), std::nullopt},
      {"the clock as text", answer(401, R"({"ok":false,"error":{"code":"CLOCK_SKEW","serverTime":"1"}})"), std::nullopt},
      {"another refusal", answer(401, R"({"ok":false,"error":{"code":"AUTH_REQUIRED","serverTime":1}})"), std::nullopt},
      {"another status", answer(409, R"({"ok":false,"error":{"code":"CLOCK_SKEW","serverTime":1}})"), std::nullopt},
      {"data", answer(401, R"({"ok":true,"data":{"serverTime":1}})"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(skewRefusalTime(c.answer), c.time) << c.name;
}

TEST(Segment, KeepsLettersOfAnyScriptAndTheSafeMarks) {
  // Marks that would end or split a path segment, such as / ? and #, are escaped, as is the
  // percent sign itself. A combining accent stays with its letter. The emoji is no letter, so its
  // four UTF-8 bytes become four escapes.
  const std::pair<const char*, const char*> cases[] = {
      {"abc-_.~XYZ09", "abc-_.~XYZ09"},
      {"a b/c?d#e%f", "a%20b%2Fc%3Fd%23e%25f"},
      {"설계 문서", "설계%20문서"},
      {"e\u0301", "e\u0301"},
      {"", ""},
      {"+&=", "%2B%26%3D"},
      {"😀", "%F0%9F%98%80"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(KestrovaClient::segment(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(KestrovaClient, KeyComesFromTheSessionsBase64) {
  EXPECT_EQ(KestrovaClient(session(), nullptr).key(), key);
  Session bad = session();
  // Text that is not strict Base64, here with a padding sign in the middle, gives an empty key
  // instead of a partly decoded one.
  for (const char* text : {"not base64!", "", "AAAA=AAA"}) {
    bad.key = QString::fromLatin1(text);
    EXPECT_TRUE(KestrovaClient(bad, nullptr).key().isEmpty()) << text;
  }
}

TEST(KestrovaClient, SealAndOpenRoundTrip) {
  const QByteArray sealed = KestrovaClient::seal(key, "text", "aad");
  EXPECT_EQ(sealed.size(), 4 + 28);
  EXPECT_EQ(KestrovaClient::open(key, sealed, "aad"), QByteArray("text"));
  // Other authenticated data yields no value rather than an exception; a key of the wrong length,
  // below, does throw.
  EXPECT_FALSE(KestrovaClient::open(key, sealed, "other"));
  EXPECT_THROW(KestrovaClient::seal(QByteArray(16, 'k'), "text", ""), Wire::CryptoError);
}

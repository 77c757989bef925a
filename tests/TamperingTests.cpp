// Tampering is caught both ways: a changed request never passes the server's seal check, and a
// changed or foreign reply never opens at the client. The server keeps serving after each.
#include "EndToEnd.h"

#include "KestrovaServer/Envelope.h"
#include "KestrovaServer/SealedRequest.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/SealHeader.h"

#include <functional>

namespace {

// Returns a reference into r.headers, so callers edit the sealed request in place. It must not be
// kept once headers are added or removed.
QByteArray& sealHeader(PreparedRequest& r) {
  for (auto& [name, value] : r.headers) {
    if (name == "X-Kestrova-Seal") return value;
  }
  throw std::logic_error("no seal header");
}

// XOR with 1 changes the byte whatever it holds and keeps the length: 0x41 becomes 0x40. The index
// must lie inside bytes.
void flipBit(QByteArray& bytes, qsizetype index) { bytes[index] = char(bytes[index] ^ 0x01); }

// Replaces the first occurrence of from in the seal header.
void editSeal(PreparedRequest& r, const QByteArray& from, const QByteArray& to) {
  QByteArray& h = sealHeader(r);
  const auto at = h.indexOf(from);
  if (at < 0) throw std::logic_error("seal header lacks " + from.toStdString());
  h.replace(at, from.size(), to);
}

// The code the client ends with for a raw reply to a request with nonce.
QString replyCode(const KestrovaClient& client, const QByteArray& nonce, const RawReply& raw) {
  // Two steps can fail here: opening the reply with the client's key and the nonce, then reading
  // the opened body and status as an Envelope, which is built only for the error it may raise. A
  // refusal such as REPLAYED must open before its code can be read; an empty result means neither
  // step failed.
  return codeOf([&] {
    const Answer answer = readReply(client.key(), nonce, raw.status, raw.headers, raw.body);
    Envelope(answer.body, answer.status);
  });
}

} // namespace

// Each case seals a request, changes it after the sealing, sends it as it then stands and compares
// the code the client ends with. The me() call closing each round uses the ordinary client, so
// lasting harm to the server or session shows up under the case that caused it.
TEST_F(EndToEnd, TamperedRequestsFailWithTheirCodeAndTheServerKeepsServing) {
  const auto admin = signUpAdmin();
  const QByteArray inviteBody = R"({"days":1})";
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    // Whether inviteBody is sent. Changes that dereference r.body need true here.
    bool body;
    std::function<void(PreparedRequest&)> change;
    const char* code;
    // The server could not read the nonce, so its refusal is bound to none.
    bool nonceLost = false;
  };
  // The two untouched requests are the control: they must end with the empty code, so the refusals
  // below come from the change and not from how requests are built.
  const Case cases[] = {
      {"untouched body request", "POST", "/admin/invites", true, [](PreparedRequest&) {}, ""},
      {"untouched body-less request", "GET", "/auth/me", false, [](PreparedRequest&) {}, ""},
      {"bit flipped in the sealed body", "POST", "/admin/invites", true,
       [](PreparedRequest& r) { flipBit(*r.body, r.body->size() / 2); }, "SEAL_INVALID"},
      {"bit flipped in the body's tag", "POST", "/admin/invites", true,
       [](PreparedRequest& r) { flipBit(*r.body, r.body->size() - 1); }, "SEAL_INVALID"},
      {"body cut short", "POST", "/admin/invites", true, [](PreparedRequest& r) { r.body->chop(1); }, "SEAL_INVALID"},
      {"time value changed", "GET", "/auth/me", false,
       [](PreparedRequest& r) {
         QByteArray& h = sealHeader(r);
         // ";t=" takes three characters, so +4 is the second character of the value. In a time
         // starting 17 the 7 becomes 8; a 9 goes down to 8, since adding one would give ':'. The
         // expected code is SEAL_INVALID, not CLOCK_SKEW, although the time has moved.
         const auto at = h.indexOf(";t=") + 4;
         h[at] = h[at] == '9' ? '8' : char(h[at] + 1);
       },
       "SEAL_INVALID"},
      {"tag value changed", "GET", "/auth/me", false,
       [](PreparedRequest& r) {
         QByteArray& h = sealHeader(r);
         // +5 is the third character of the tag's text. It becomes A, or B if it was A, so it
         // differs for certain. An early character is a sound choice because the last one before
         // base64 padding can hold bits that decode to nothing.
         const auto at = h.indexOf(";m=") + 5;
         h[at] = h[at] == 'A' ? 'B' : 'A';
       },
       "SEAL_INVALID"},
      {"content type in the seal changed", "POST", "/admin/invites", true,
       [](PreparedRequest& r) { editSeal(r, ";c=application%2Fjson", ";c=text%2Fplain"); }, "SEAL_INVALID"},
      {"path changed", "GET", "/auth/me", false,
       [](PreparedRequest& r) { r.url.setPath(QStringLiteral("/api/v1/auth/mine")); }, "SEAL_INVALID"},
      {"query added", "GET", "/auth/me", false, [](PreparedRequest& r) { r.url.setQuery(QStringLiteral("a=1")); },
       "SEAL_INVALID"},
      {"method changed", "GET", "/auth/me", false, [](PreparedRequest& r) { r.method = "DELETE"; }, "SEAL_INVALID"},
      {"seal header missing", "GET", "/auth/me", false,
       [](PreparedRequest& r) { sealHeader(r) = QByteArray(); }, "SEAL_REQUIRED", true},
      {"seal header garbled", "GET", "/auth/me", false, [](PreparedRequest& r) { sealHeader(r) = "v1;t=1"; },
       "SEAL_INVALID", true},
      // The server answers for the nonce it was shown, which is not the one this client sent.
      {"nonce changed", "GET", "/auth/me", false,
       [](PreparedRequest& r) {
         QByteArray& h = sealHeader(r);
         // +3 is the nonce's first character. Only the header changes: request.nonce keeps the
         // sealed value, and the reply is read with that one.
         const auto at = h.indexOf(";n=") + 3;
         h[at] = h[at] == 'a' ? 'b' : 'a';
       },
       "TAMPERED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a nonce of its own; a request sent before would end in REPLAYED and hide the
    // code under test.
    PreparedRequest request =
        prepareRequest(admin->session(), admin->key(), QString::fromLatin1(c.method), QString::fromLatin1(c.path),
                       c.body ? std::optional(inviteBody) : std::nullopt, QStringLiteral("application/json"), clockMs());
    c.change(request);
    // The missing-header case only blanks the value; the header is taken out here, so that the
    // server gets none at all rather than an empty one.
    if (request.headers.size() && sealHeader(request).isEmpty()) {
      request.headers.removeIf([](const auto& h) { return h.first == "X-Kestrova-Seal"; });
    }
    const RawReply raw = sendRaw(network, request);
    EXPECT_EQ(replyCode(*admin, c.nonceLost ? QByteArray() : request.nonce, raw), c.code);
    // The client that sent the request sees any refusal it cannot bind to its nonce as tampering.
    if (c.nonceLost) EXPECT_EQ(replyCode(*admin, request.nonce, raw), "TAMPERED");
    EXPECT_EQ(await(admin->me()).role, "ADMIN");
  }
}

// The same sealed request goes out three times. The first spends the nonce, and the third shows
// that a refusal does not free it again.
TEST_F(EndToEnd, ReplayedRequestIsRefusedOnce) {
  const auto admin = signUpAdmin();
  const PreparedRequest request = prepareRequest(admin->session(), admin->key(), QStringLiteral("POST"),
                                                 QStringLiteral("/admin/invites"), QByteArray(R"({"days":2})"),
                                                 QStringLiteral("application/json"), clockMs());
  EXPECT_EQ(replyCode(*admin, request.nonce, sendRaw(network, request)), "");
  EXPECT_EQ(replyCode(*admin, request.nonce, sendRaw(network, request)), "REPLAYED");
  EXPECT_EQ(replyCode(*admin, request.nonce, sendRaw(network, request)), "REPLAYED");
  EXPECT_EQ(await(admin->me()).role, "ADMIN");
}

TEST_F(EndToEnd, ANonceIsRefusedAgainWhateverTimeItCarries) {
  const auto admin = signUpAdmin();
  const double sentAt = clockMs();
  const PreparedRequest first = prepareRequest(admin->session(), admin->key(), QStringLiteral("GET"),
                                               QStringLiteral("/auth/me"), std::nullopt,
                                               QStringLiteral("application/json"), sentAt);
  EXPECT_EQ(replyCode(*admin, first.nonce, sendRaw(network, first)), "");
  // The holder of the key seals the nonce again with a later time.
  for (const double later : {1000.0, 60 * 1000.0}) {
    SCOPED_TRACE(later);
    PreparedRequest again = first;
    Wire::SealFields f;
    f.t = Wire::timeValue(sentAt + later, admin->session().offset);
    f.n = first.nonce.toStdString();
    // A GET has no body, so empty text is sealed and m carries the result. Method, full path, time
    // and nonce are bound in and must equal what is sent, or the code would be SEAL_INVALID. Steps
    // of 1000 and 60000 ms stay within the allowed time, so CLOCK_SKEW cannot take the place of
    // REPLAYED.
    f.m = Wire::base64(Wire::seal(admin->key().toStdString(), {}, Wire::requestAad("GET", "/api/v1/auth/me", f.t, f.n, "")));
    sealHeader(again) = QByteArray::fromStdString(Wire::formatSeal(f));
    EXPECT_EQ(replyCode(*admin, first.nonce, sendRaw(network, again)), "REPLAYED");
  }
  EXPECT_EQ(await(admin->me()).role, "ADMIN");
}

TEST_F(EndToEnd, RequestsOutsideTheTimeWindowAreRefused) {
  const auto admin = signUpAdmin();
  const struct {
    // Added to the clock before sealing, so the seal holds and the time alone decides: -6 * 60 *
    // 1000 is -360000, six minutes back. Four minutes ahead passes and six does not, so the limit
    // ahead lies between them.
    double offsetMs;
    const char* code;
  } cases[] = {
      {-6 * 60 * 1000.0, "CLOCK_SKEW"},
      {6 * 60 * 1000.0, "CLOCK_SKEW"},
      {4 * 60 * 1000.0, ""},
      // Nonces of an earlier run are unknown, so nothing dated before this run started passes.
      {-4 * 60 * 1000.0, "CLOCK_SKEW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offsetMs);
    // Sent as sealed, once: the client itself would seal a refused one again (RestartTests).
    const PreparedRequest request = prepareRequest(admin->session(), admin->key(), QStringLiteral("GET"),
                                                   QStringLiteral("/auth/me"), std::nullopt,
                                                   QStringLiteral("application/json"), clockMs() + c.offsetMs);
    const RawReply raw = sendRaw(network, request);
    EXPECT_EQ(replyCode(*admin, request.nonce, raw), c.code);
    // The refusal tells the server's clock, sealed with the rest.
    if (*c.code) EXPECT_TRUE(skewRefusalTime(readReply(admin->key(), request.nonce, raw.status, raw.headers, raw.body)));
  }
  EXPECT_EQ(await(admin->me()).role, "ADMIN");
}

TEST_F(EndToEnd, WrongKeysAndUnknownTokensNeverGetAnOpenableReply) {
  const auto admin = signUpAdmin();
  Session wrongKey = admin->session();
  // The session holds its key as base64 text. These 32 random bytes make a well-formed key that
  // does not belong to the token, so the client cannot open what the server sealed.
  wrongKey.key = QString::fromLatin1(QByteArray::fromStdString(Wire::randomBytes(32)).toBase64());
  EXPECT_EQ(codeOf([&] { await(KestrovaClient(wrongKey, &network).me()); }), "TAMPERED");

  Session notBase64 = admin->session();
  notBase64.key = QStringLiteral("not base64!");
  const KestrovaClient broken(notBase64, &network);
  // Text that does not decode leaves the key empty without an error from the constructor; the
  // failure comes with the call, as CIPHER.
  EXPECT_TRUE(broken.key().isEmpty());
  EXPECT_EQ(codeOf([&] { await(broken.me()); }), "CIPHER");

  // A token the server does not know (never issued, or long purged) has no key to seal with: its
  // refusal goes plain, and the client takes it for what it is, so that it signs in again.
  Session unknown = admin->session();
  unknown.token = QStringLiteral("never-issued");
  EXPECT_EQ(codeOf([&] { await(KestrovaClient(unknown, &network).me()); }), "AUTH_REQUIRED");
  // Looks at the same refusal raw. plainCode() takes no key or nonce, which shows that the code
  // can be read without opening anything.
  const PreparedRequest request = prepareRequest(unknown, admin->key(), QStringLiteral("GET"), QStringLiteral("/auth/me"),
                                                 std::nullopt, QStringLiteral("application/json"), clockMs());
  const RawReply raw = sendRaw(network, request);
  EXPECT_EQ(raw.status, 401);
  EXPECT_EQ(raw.plainCode(), "AUTH_REQUIRED");
  EXPECT_EQ(await(admin->me()).role, "ADMIN");
}

TEST_F(EndToEnd, TamperedRepliesNeverOpen) {
  const auto admin = signUpAdmin();
  const PreparedRequest request = prepareRequest(admin->session(), admin->key(), QStringLiteral("GET"),
                                                 QStringLiteral("/auth/me"), std::nullopt,
                                                 QStringLiteral("application/json"), clockMs());
  // One good reply is captured and each case changes a copy of it, so the loop below needs no
  // further requests.
  const RawReply good = sendRaw(network, request);
  ASSERT_EQ(good.status, 200);
  ASSERT_EQ(good.header("x-kestrova-seal"), "v1");
  EXPECT_EQ(replyCode(*admin, request.nonce, good), "");

  const PreparedRequest other = prepareRequest(admin->session(), admin->key(), QStringLiteral("GET"),
                                               QStringLiteral("/auth/me"), std::nullopt,
                                               QStringLiteral("application/json"), clockMs());
  // Works on a copy, so good stays as received. Old headers of that name go first, in whatever
  // case they arrived, so the new value stands alone. A null value means removal only; an empty
  // but non-null one would still be added.
  const auto setHeader = [](RawReply r, const QByteArray& name, const QByteArray& value) {
    r.headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    if (!value.isNull()) r.headers.emplaceBack(name, value);
    return r;
  };
  struct Case {
    const char* name;
    std::function<RawReply(RawReply)> change;
    QByteArray nonce;
  };
  // Changing 200 to 201 swaps one success for another and leaves the body intact, so only the
  // binding of the status into the seal can catch it. The header cases test the same for the type,
  // revision and access.
  const Case cases[] = {
      {"bit flipped in the body", [](RawReply r) { flipBit(r.body, r.body.size() / 2); return r; }, request.nonce},
      {"bit flipped in the tag", [](RawReply r) { flipBit(r.body, r.body.size() - 1); return r; }, request.nonce},
      {"body too short", [](RawReply r) { r.body = r.body.left(27); return r; }, request.nonce},
      {"body empty", [](RawReply r) { r.body.clear(); return r; }, request.nonce},
      {"status changed", [](RawReply r) { r.status = 201; return r; }, request.nonce},
      {"type changed", [&](RawReply r) { return setHeader(r, "X-Kestrova-Type", "text/plain"); }, request.nonce},
      {"revision added", [&](RawReply r) { return setHeader(r, "X-Kestrova-Revision", "7"); }, request.nonce},
      {"access added", [&](RawReply r) { return setHeader(r, "X-Kestrova-Access", "owner"); }, request.nonce},
      {"seal mark removed", [&](RawReply r) { return setHeader(r, "X-Kestrova-Seal", QByteArray()); }, request.nonce},
      {"reply to another request", [](RawReply r) { return r; }, other.nonce},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(replyCode(*admin, c.nonce, c.change(good)), "TAMPERED");
  }
}

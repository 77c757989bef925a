// Malformed, oversized, unknown and unauthorised requests get clear errors in the envelope, never
// "ok": true, and the server keeps serving.
#include "EndToEnd.h"

// Sends bad requests in three forms, plain HTTP, sealed calls of a signed-in client and raw bytes,
// and checks the error code or status of each. SmallBodies starts the server with a 4096-byte body
// limit, so an 8000-byte body is enough to pass it. The later tests use the ordinary server and
// look at the client side, where an address it will not or cannot reach ends in the code NETWORK.
class SmallBodies : public EndToEnd {
protected:
  QStringList extraOptions() const override { return {QStringLiteral("--body-limit"), QStringLiteral("4096")}; }
};

TEST_F(SmallBodies, ClearErrorsForBadRequests) {
  const auto admin = signUpAdmin();
  const QString api = server->base() + QStringLiteral("/api/v1");
  const struct {
    const char* name;
    QByteArray method;
    QString path;
    QByteArray body;
    int status;
    const char* code;
  } plain[] = {
      {"bad JSON", "POST", "/auth/login", "{", 400, "BAD_JSON"},
      {"JSON that is not an object", "POST", "/auth/login", "[1]", 400, "BAD_JSON"},
      {"missing field", "POST", "/auth/login", R"({"email":"a@b.c"})", 400, "BAD_REQUEST"},
      {"field of another type", "POST", "/auth/signup/code", R"({"inviteCode":5,"email":"a@b.c"})", 400, "BAD_REQUEST"},
      {"bad client key", "POST", "/auth/login",
       R"({"email":"admin@example.com","password":"first admin password","clientKey":"AAAA"})", 400, "KEY_INVALID"},
      {"unknown route", "GET", "/no/such/route", "", 404, "NOT_FOUND"},
      {"outside the API", "GET", "/../etc/passwd", "", 404, "NOT_FOUND"},
      {"wrong method", "GET", "/auth/login", "", 405, "METHOD_NOT_ALLOWED"},
      {"sealed route without a token", "GET", "/auth/me", "", 401, "AUTH_REQUIRED"},
      {"body over the limit", "POST", "/auth/login", QByteArray(8000, ' '), 413, "TOO_LARGE"},
  };
  for (const auto& c : plain) {
    SCOPED_TRACE(c.name);
    // Goes around KestrovaClient, which leaves the method, path and body exactly as the table
    // gives them.
    const RawReply reply = sendPlain(network, c.method, api + c.path, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.plainCode(), c.code);
    EXPECT_FALSE(reply.body.contains("\"ok\":true"));
  }

  // The same refusals to a signed-in client come sealed, so it can read them.
  const nlohmann::json big{{"days", 1}, {"padding", std::string(8000, 'x')}};
  const struct {
    const char* name;
    const char* method;
    const char* path;
    std::optional<nlohmann::json> json;
    const char* code;
  } sealed[] = {
      {"unknown route", "GET", "/no/such/route", std::nullopt, "NOT_FOUND"},
      {"wrong method", "DELETE", "/auth/me", std::nullopt, "METHOD_NOT_ALLOWED"},
      {"body over the limit", "POST", "/admin/invites", big, "TOO_LARGE"},
      {"days out of range", "POST", "/admin/invites", nlohmann::json{{"days", 0}}, "BAD_REQUEST"},
      {"days of another type", "POST", "/admin/invites", nlohmann::json{{"days", "7"}}, "BAD_REQUEST"},
  };
  for (const auto& c : sealed) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codeOf([&] { await(admin->call(QString::fromLatin1(c.method), QString::fromLatin1(c.path), c.json)); }),
              c.code);
    // Asked after each refusal, to show that the error neither ended the session nor stopped the
    // server.
    EXPECT_EQ(await(admin->me()).role, "ADMIN");
  }

  // Bytes that are not HTTP at all.
  EXPECT_TRUE(sendBytes(server->port(), "HELLO\r\n\r\n").startsWith("HTTP/1.1 400"));
  // No line end ever comes, so the server has to give up on the length instead of waiting for the
  // rest of the request.
  EXPECT_TRUE(sendBytes(server->port(), QByteArray(40000, 'A')).startsWith("HTTP/1.1 400"));
  EXPECT_EQ(await(admin->me()).role, "ADMIN");
}

TEST_F(EndToEnd, CleartextOnlyToThisComputer) {
  Session far;
  far.server = QStringLiteral("http://example.com");
  far.key = QString::fromLatin1(QByteArray(32, 'k').toBase64());
  // The temporary client lives until the end of the full expression, so it outlasts the await.
  EXPECT_EQ(codeOf([&] { await(KestrovaClient(far, &network).me()); }), "NETWORK");
  EXPECT_EQ(codeOf([&] {
              await(KestrovaClient::signIn(QStringLiteral("http://example.com"), QStringLiteral("a@b.c"),
                                           QStringLiteral("password123"), &network));
            }),
            "NETWORK");
  // health reports failure as false where the other calls throw.
  EXPECT_FALSE(await(KestrovaClient::health(QStringLiteral("http://example.com"), &network)));
  // Text that does not parse as a server address gets the same code as a refused one.
  EXPECT_EQ(codeOf([&] { await(KestrovaClient::signupCode(QStringLiteral("not a url"), {}, {}, &network)); }), "NETWORK");
}

TEST_F(EndToEnd, UnreachableServer) {
  // Taken while the server runs, for the health check after it has stopped.
  const QString base = server->base();
  const auto admin = signUpAdmin();
  EXPECT_EQ(server->stop(), 0);
  EXPECT_EQ(codeOf([&] { await(admin->me()); }), "NETWORK");
  // Unlike me, signOut must succeed without a server, so a member can leave while it is down.
  EXPECT_NO_THROW(await(admin->signOut()));
  EXPECT_FALSE(await(KestrovaClient::health(base, &network)));
}

// The whole road of a member: first-run set-up with the start code, sign-up with an invite code
// and the number from the outbox, sign-in, me, password change, sign-out, and a session that
// survives a restart of both ends.
#include "EndToEnd.h"

#include "KestrovaServer/SessionStore.h"

#include <QFile>

namespace {

bool setupNeeded(QNetworkAccessManager& network, const QString& base) {
  const RawReply reply = sendPlain(network, "GET", base + QStringLiteral("/api/v1/auth/status"));
  const auto value = nlohmann::json::parse(reply.body.constData(), reply.body.constData() + reply.body.size());
  return value.at("data").at("setupNeeded").get<bool>();
}

} // namespace

TEST_F(EndToEnd, FirstRunSignUpSignInPasswordChangeAndSignOut) {
  const QString base = server->base();
  EXPECT_TRUE(setupNeeded(network, base));
  const auto health = await(KestrovaClient::health(base, &network));
  ASSERT_TRUE(health);
  EXPECT_EQ(health->db, "up");
  EXPECT_FALSE(health->build.isEmpty());

  // First run: the start code signs up the first administrator.
  const QString startCode = server->startCode();
  ASSERT_FALSE(startCode.isEmpty());
  const auto sent = await(KestrovaClient::signupCode(base + QStringLiteral("//"), startCode,
                                                     QStringLiteral("Admin@Example.com"), &network));
  EXPECT_EQ(sent.at("channel"), "outbox");
  EXPECT_EQ(sent.at("email"), "admin@example.com");
  const QString verifyId = QString::fromStdString(sent.at("verifyId").get<std::string>());
  const QString number = server->lastNumber();
  ASSERT_EQ(number.size(), 6);
  const QString wrong = number == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
  EXPECT_EQ(codeOf([&] {
              await(KestrovaClient::signUp(base, verifyId, wrong, QStringLiteral("관리자"),
                                           QStringLiteral("first admin password"), &network));
            }),
            "VERIFY_INVALID");
  EXPECT_EQ(codeOf([&] {
              await(KestrovaClient::signUp(base, verifyId, number, QStringLiteral("관리자"), QStringLiteral("short"),
                                           &network));
            }),
            "WEAK_PASSWORD");
  const auto admin = await(KestrovaClient::signUp(base + QStringLiteral("/"), verifyId, number, QStringLiteral("관리자"),
                                                  QStringLiteral("first admin password"), &network));
  EXPECT_EQ(admin->session().server, base);
  EXPECT_EQ(admin->session().member.role, "ADMIN");
  EXPECT_EQ(admin->session().member.loginId, "admin@example.com");
  EXPECT_EQ(admin->session().key.size(), 44);
  EXPECT_FALSE(setupNeeded(network, base));
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/conf/kestrova/bootstrap-invite.txt")));
  EXPECT_EQ(codeOf([&] { await(KestrovaClient::signupCode(base, startCode, QStringLiteral("x@example.com"), &network)); }),
            "INVITE_INVALID");

  // An invite bound to one address.
  const auto invite = await(admin->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                        nlohmann::json{{"days", 3}, {"email", "bo@example.com"}}));
  const QString code = QString::fromStdString(invite.at("code").get<std::string>());
  EXPECT_TRUE(invite.at("expiresOn").is_string());
  EXPECT_EQ(codeOf([&] { await(KestrovaClient::signupCode(base, code, QStringLiteral("eve@example.com"), &network)); }),
            "INVITE_INVALID");
  EXPECT_EQ(codeOf([&] { await(KestrovaClient::signupCode(base, code, QStringLiteral("not an address"), &network)); }),
            "EMAIL_INVALID");
  const auto sentBo = await(KestrovaClient::signupCode(base, code.toLower(), QStringLiteral("bo@example.com"), &network));
  const auto bo = await(KestrovaClient::signUp(base, QString::fromStdString(sentBo.at("verifyId").get<std::string>()),
                                               server->lastNumber(), QStringLiteral("보"),
                                               QStringLiteral("bo's first password"), &network));
  EXPECT_EQ(bo->session().member.role, "MEMBER");
  EXPECT_EQ(codeOf([&] { await(KestrovaClient::signupCode(base, code, QStringLiteral("bo@example.com"), &network)); }),
            "INVITE_INVALID");
  // Rights are the server's: a member may not issue invites.
  EXPECT_EQ(codeOf([&] { await(bo->call(QStringLiteral("POST"), QStringLiteral("/admin/invites"), nlohmann::json{{"days", 1}})); }),
            "FORBIDDEN");

  EXPECT_EQ(await(bo->me()), bo->session().member);

  // Sign-in, wrong and right.
  EXPECT_EQ(codeOf([&] {
              await(KestrovaClient::signIn(base, QStringLiteral("bo@example.com"), QStringLiteral("wrong password!"),
                                           &network));
            }),
            "BAD_LOGIN");
  const auto boElsewhere = await(KestrovaClient::signIn(base + QStringLiteral("/"), QStringLiteral("BO@example.com"),
                                                        QStringLiteral("bo's first password"), &network));
  EXPECT_EQ(await(boElsewhere->me()).memberId, bo->session().member.memberId);
  EXPECT_NE(boElsewhere->session().token, bo->session().token);
  EXPECT_NE(boElsewhere->session().key, bo->session().key);

  // Password change ends every other sign-in of the account, never this one.
  const auto change = [&](const char* current, const char* next) {
    return codeOf([&] {
      await(bo->call(QStringLiteral("POST"), QStringLiteral("/auth/password"), nlohmann::json{{"current", current}, {"next", next}}));
    });
  };
  EXPECT_EQ(change("not the password", "bo's second password"), "PASSWORD_WRONG");
  EXPECT_EQ(change("bo's first password", "too short"), "WEAK_PASSWORD");
  EXPECT_EQ(change("bo's first password", "bo's second password"), "");
  EXPECT_EQ(await(bo->me()).memberId, bo->session().member.memberId);
  EXPECT_EQ(codeOf([&] { await(boElsewhere->me()); }), "AUTH_REQUIRED");
  EXPECT_EQ(await(admin->me()).role, "ADMIN");
  EXPECT_EQ(codeOf([&] {
              await(KestrovaClient::signIn(base, QStringLiteral("bo@example.com"), QStringLiteral("bo's first password"),
                                           &network));
            }),
            "BAD_LOGIN");
  const auto boAgain = await(KestrovaClient::signIn(base, QStringLiteral("bo@example.com"),
                                                    QStringLiteral("bo's second password"), &network));

  // Sign-out revokes exactly that session.
  await(bo->signOut());
  EXPECT_EQ(codeOf([&] { await(bo->me()); }), "AUTH_REQUIRED");
  EXPECT_EQ(await(boAgain->me()).loginId, "bo@example.com");
}

TEST_F(EndToEnd, SessionIsRestoredFromTheStoreAfterBothEndsRestart) {
  {
    const auto admin = signUpAdmin();
    SessionStore::save(admin->session());
  }
  const int port = server->port();
  EXPECT_EQ(server->stop(), 0);
  EXPECT_TRUE(server->output().contains(QStringLiteral("stopped")));

  ServerProcess again(dir.path(), {}, port);
  ASSERT_TRUE(again.start()) << again.output().toStdString();
  const auto stored = SessionStore::load();
  ASSERT_TRUE(stored);
  QNetworkAccessManager freshNetwork;
  KestrovaClient restored(*stored, &freshNetwork);
  EXPECT_EQ(await(restored.me()).loginId, adminEmail);
  // The start code stays used across the restart.
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/conf/kestrova/bootstrap-invite.txt")));

  await(restored.signOut());
  SessionStore::remove();
  EXPECT_FALSE(SessionStore::load());
  EXPECT_EQ(codeOf([&] { await(restored.me()); }), "AUTH_REQUIRED");
  EXPECT_EQ(again.stop(), 0);
}

TEST_F(EndToEnd, AStoredSessionTheServerNoLongerKnowsAsksForSignInAgain) {
  const Session stored = signUpAdmin()->session();
  const int port = server->port();
  EXPECT_EQ(server->stop(), 0);
  // A new installation at the same address: the token means nothing to it, so it has no key to
  // seal its refusal with.
  QTemporaryDir fresh;
  ServerProcess again(fresh.path(), {}, port);
  ASSERT_TRUE(again.start()) << again.output().toStdString();
  EXPECT_EQ(codeOf([&] { await(KestrovaClient(stored, &network).me()); }), "AUTH_REQUIRED");
  EXPECT_EQ(again.stop(), 0);
}

TEST_F(EndToEnd, StartCodeSurvivesARestartUntilUsed) {
  const QString code = server->startCode();
  const int port = server->port();
  EXPECT_EQ(server->stop(), 0);
  ServerProcess again(dir.path(), {}, port);
  ASSERT_TRUE(again.start());
  EXPECT_EQ(again.startCode(), code);
}

TEST_F(EndToEnd, VerificationNumberAllowsFiveTries) {
  const auto sent = await(KestrovaClient::signupCode(server->base(), server->startCode(),
                                                     QStringLiteral("a@example.com"), &network));
  const QString verifyId = QString::fromStdString(sent.at("verifyId").get<std::string>());
  const QString number = server->lastNumber();
  const QString wrong = number == QLatin1String("123456") ? QStringLiteral("654321") : QStringLiteral("123456");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(codeOf([&] {
                await(KestrovaClient::signUp(server->base(), verifyId, wrong, QStringLiteral("a"),
                                             QStringLiteral("long enough password"), &network));
              }),
              "VERIFY_INVALID");
  }
  EXPECT_EQ(codeOf([&] {
              await(KestrovaClient::signUp(server->base(), verifyId, number, QStringLiteral("a"),
                                           QStringLiteral("long enough password"), &network));
            }),
            "VERIFY_INVALID");
  // A new number for the same start code still works.
  const auto again = await(KestrovaClient::signupCode(server->base(), server->startCode(),
                                                      QStringLiteral("a@example.com"), &network));
  const auto admin = await(KestrovaClient::signUp(server->base(), QString::fromStdString(again.at("verifyId").get<std::string>()),
                                                  server->lastNumber(), QStringLiteral("a"),
                                                  QStringLiteral("long enough password"), &network));
  EXPECT_EQ(admin->session().member.role, "ADMIN");
}

// With no secret service to talk to (as on CI), a saved session stays in this process's memory:
// never in a plain file. Skipped where a real session bus runs, so a developer's own stored
// session is never touched.
TEST(SessionStoreKeychain, WithoutASecretServiceTheSessionStaysInMemory) {
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "a session bus is running";
  SessionStore::setMode(SessionStore::Mode::keychain);
  const Session s{"http://127.0.0.1:1", "t", "a2V5", 0, {"m", "a@b.c", "A", "MEMBER"}};
  SessionStore::save(s);
  EXPECT_EQ(SessionStore::load(), s);
  SessionStore::remove();
  EXPECT_FALSE(SessionStore::load());
  SessionStore::setMode(SessionStore::Mode::memory);
}

// The device token of a good sign-in goes with the next one: someone behind the same address who
// guesses at the account slows that address down, never the member's own device; the token
// outlives a sign-out and each good sign-in brings a new one.
TEST_F(EndToEnd, TheDeviceOfAPastSignInGetsPastAGuesserBehindTheSameAddress) {
  SessionStore::setMode(SessionStore::Mode::memory);
  SessionStore::forgetDevices();
  const QString base = server->base();
  const auto admin = signUpAdmin();
  const auto device = SessionStore::device(base, QString::fromLatin1(adminEmail));
  ASSERT_TRUE(device) << "signing up keeps the device";
  await(admin->signOut());
  SessionStore::remove();
  EXPECT_EQ(SessionStore::device(base, QStringLiteral(" Admin@Example.com")), device) << "a sign-out keeps it";

  // The guesser's client has no device: its wrong passwords count against the address.
  SessionStore::forgetDevices();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(codeOf([&] { await(KestrovaClient::signIn(base, QString::fromLatin1(adminEmail), QStringLiteral("a guess"), &network)); }),
              "BAD_LOGIN")
        << i;
  }
  // The member's client, with its device, signs in at once and keeps the new device.
  SessionStore::keepDevice(base, QString::fromLatin1(adminEmail), *device);
  const auto again = await(KestrovaClient::signIn(base, QStringLiteral("Admin@Example.com"), QString::fromLatin1(adminPassword), &network));
  EXPECT_EQ(await(again->me()).loginId, "admin@example.com");
  const auto next = SessionStore::device(base, QString::fromLatin1(adminEmail));
  ASSERT_TRUE(next);
  EXPECT_NE(*next, *device);
  SessionStore::forgetDevices();
}

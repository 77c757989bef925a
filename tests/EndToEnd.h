#pragma once
// The fixture of the end-to-end tests: a fresh data folder, the real server on it, a network
// manager, and the first administrator signed up through the start code when a test asks.
#include "Await.h"
#include "ServerProcess.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/ServerError.h"

#include "KestrovaWire/Wire.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The sample project as a project file's bytes, as a member would upload it.
inline QByteArray sampleBytes() {
  const std::vector<uint8_t> bytes = kestrova::projectBytes(kestrova::sampleProject());
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The code a failing call ends with: the ServerError's code, "CIPHER" for a cipher failure, "" for
// success.
template <typename F>
QString codeOf(F&& run) {
  try {
    run();
    return {};
  } catch (const ServerError& e) {
    return e.code();
  } catch (const Wire::CryptoError&) {
    return QStringLiteral("CIPHER");
  } catch (const std::exception& e) {
    return QStringLiteral("other: ") + QString::fromUtf8(e.what());
  }
}

class EndToEnd : public ::testing::Test {
protected:
  static constexpr const char* adminEmail = "admin@example.com";
  static constexpr const char* adminPassword = "first admin password";

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    server = std::make_unique<ServerProcess>(dir.path(), extraOptions());
    ASSERT_TRUE(server->start()) << server->output().toStdString();
  }

  virtual QStringList extraOptions() const { return {}; }

  // The first member, signed up with the start code: an administrator.
  std::shared_ptr<KestrovaClient> signUpAdmin() {
    const auto sent = await(KestrovaClient::signupCode(server->base(), server->startCode(),
                                                       QString::fromLatin1(adminEmail), &network));
    return await(KestrovaClient::signUp(server->base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        server->lastNumber(), QStringLiteral("관리자"),
                                        QString::fromLatin1(adminPassword), &network));
  }

  // A further member, invited by the administrator.
  std::shared_ptr<KestrovaClient> signUpMember(const KestrovaClient& admin, const QString& email, const QString& name) {
    const auto invite = await(admin.call(QStringLiteral("POST"), QStringLiteral("/admin/invites"),
                                         nlohmann::json{{"email", email.toStdString()}}));
    const auto sent = await(KestrovaClient::signupCode(
        server->base(), QString::fromStdString(invite.at("code").get<std::string>()), email, &network));
    return await(KestrovaClient::signUp(server->base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        server->lastNumber(), name, QStringLiteral("a member's password"), &network));
  }

  QTemporaryDir dir;
  QNetworkAccessManager network;
  std::unique_ptr<ServerProcess> server;
};

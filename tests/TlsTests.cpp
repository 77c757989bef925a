// The server over TLS with a certificate of its own, reached by the real client over https.
#include "EndToEnd.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

TEST(Tls, SignUpAndMeOverHttps) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString cert = dir.filePath(QStringLiteral("cert.pem"));
  const QString key = dir.filePath(QStringLiteral("key.pem"));
  if (!makeCertificate(cert, key)) GTEST_SKIP() << "no openssl command to make a certificate";

  ServerProcess server(dir.filePath(QStringLiteral("data")), {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key});
  ASSERT_TRUE(server.start()) << server.output().toStdString();
  const QString base = QStringLiteral("https://127.0.0.1:%1").arg(server.port());

  QNetworkAccessManager network;
  // The certificate is trusted for the length of this test only.
  QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
  QFile pem(cert);
  ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
  trusting.addCaCertificates(QSslCertificate::fromData(pem.readAll()));
  // Only reports the first error. It does not call ignoreSslErrors(), so a refused connection
  // stays refused and the test cannot pass by skipping the check.
  QObject::connect(&network, &QNetworkAccessManager::sslErrors, [](QNetworkReply*, const QList<QSslError>& errors) {
    ADD_FAILURE() << "TLS refused: " << errors.value(0).errorString().toStdString();
  });
  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  // The default configuration is shared by the whole process and is read when a request starts, so
  // it must be set before the first call below.
  QSslConfiguration::setDefaultConfiguration(trusting);
  // The destructor puts the old configuration back on every way out, including the early return of
  // a failed ASSERT_TRUE.
  struct Restore {
    QSslConfiguration config;
    ~Restore() { QSslConfiguration::setDefaultConfiguration(config); }
  } restore{before};

  const auto health = await(KestrovaClient::health(base, &network));
  ASSERT_TRUE(health);
  EXPECT_EQ(health->db, "up");
  const auto sent = await(KestrovaClient::signupCode(base, server.startCode(), QStringLiteral("tls@example.com"), &network));
  // Needs the signupCode() call before it: its reply holds the verifyId that goes with the number
  // read from the server.
  const auto client = await(KestrovaClient::signUp(base, QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                                   server.lastNumber(), QStringLiteral("tls"),
                                                   QStringLiteral("a password over tls"), &network));
  EXPECT_EQ(await(client->me()).loginId, "tls@example.com");
  EXPECT_EQ(server.stop(), 0);
}

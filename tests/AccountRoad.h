#pragma once
// The fixture of the account's roads: the real server (App and HttpServer) in this process on a
// loopback port with a fresh data folder, a fresh AccountState over it with short notice times,
// a window model, and helpers to drive widgets by their objectNames and to write screenshots.
#include "Await.h"
#include "ServerProcess.h"

#include "Account/AccountActions.h"
#include "Account/AccountState.h"
#include "Window/AppModel.h"

#include "KestrovaServer/SessionStore.h"

#include "App.h"
#include "HttpServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class AccountRoad : public ::testing::Test {
protected:
  static constexpr const char* adminEmail = "admin@example.com";
  static constexpr const char* adminPassword = "first admin password";

  void SetUp() override {
    ASSERT_TRUE(dir.isValid() && settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    SessionStore::setMode(SessionStore::Mode::memory);
    SessionStore::remove();
    options.data = dir.path().toStdString();
    app = std::make_unique<server::App>(options);
    http = std::make_unique<server::HttpServer>(*app, options);
    port = http->listen();
    serving = std::thread([this] { http->run(); });
    files = std::make_unique<ServerProcess>(dir.path()); // never started: reads the start code and outbox
    account = newAccount();
    model = std::make_unique<AppModel>(*account);
  }

  void TearDown() override {
    model.reset();
    if (account) account->stopNotices();
    account.reset();
    http->stop();
    serving.join();
    http.reset();
    app.reset();
    SessionStore::remove();
  }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

  // An account as the application starts it, pointed at this server, with short notice times.
  std::unique_ptr<AccountState> newAccount() {
    auto a = std::make_unique<AccountState>();
    a->setServer(base());
    a->noticeTimes = {std::chrono::milliseconds(300), std::chrono::milliseconds(100), std::chrono::milliseconds(200)};
    a->isActive = [] { return true; };
    return a;
  }

  // The first member, signed up with the start code, as a raw client.
  std::shared_ptr<KestrovaClient> signUpAdmin() {
    const auto sent = await(KestrovaClient::signupCode(base(), files->startCode(), QString::fromLatin1(adminEmail), &network));
    return await(KestrovaClient::signUp(base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        files->lastNumber(), QStringLiteral("관리자"), QString::fromLatin1(adminPassword),
                                        &network));
  }
  std::shared_ptr<KestrovaClient> signInRaw(const QString& password = QString::fromLatin1(adminPassword)) {
    return await(KestrovaClient::signIn(base(), QString::fromLatin1(adminEmail), password, &network));
  }

  // Runs the event loop until the condition holds; false when it never does.
  static bool until(const std::function<bool()>& condition, int ms = 15000) { return QTest::qWaitFor(condition, ms); }

  template <typename T = QWidget>
  static T* find(QWidget& root, const char* name) {
    T* w = root.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void type(QWidget& root, const char* name, const QString& text) {
    if (auto* edit = find<QLineEdit>(root, name)) {
      edit->setFocus();
      edit->clear();
      // Key clicks know ASCII keys only; other text arrives as typed input of no particular key.
      for (const QChar c : text) {
        if (c.unicode() < 0x80) {
          QTest::keyClick(edit, c.toLatin1());
        } else {
          QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
      }
    }
  }
  static void click(QWidget& root, const char* name) {
    if (auto* button = find<QAbstractButton>(root, name)) {
      EXPECT_TRUE(button->isEnabled()) << name;
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  // The widget in the light and the dark palette, to build/shots/<name>-light.png and -dark.png.
  static void shots(QWidget& w, const QString& name);

  QTemporaryDir dir;
  QTemporaryDir settingsDir;
  server::Options options;
  std::unique_ptr<server::App> app;
  std::unique_ptr<server::HttpServer> http;
  std::thread serving;
  unsigned short port = 0;
  std::unique_ptr<ServerProcess> files;
  QNetworkAccessManager network;
  std::unique_ptr<AccountState> account;
  std::unique_ptr<AppModel> model;
};

// A person's road into another language: a language is chosen in the settings and the restart
// button starts a new run. The new run is this test program again (the button starts whatever
// program it is told to), which finds the first run's settings and plays the person in that
// language: its main window, the password sheet, the server's answer there and the error of a
// server gone away are in it. It writes what it saw for the first run, which waits and checks.
#include "PersonRoad.h"

#include <algorithm>

#include "Account/SignInView.h"
#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>

namespace {

// The folder the two runs share: set for the restarted run only.
constexpr auto runKey = "KESTROVA_WORDS_RUN";
// The first run's settings folder, where the restarted run finds the chosen language.
constexpr auto settingsKey = "KESTROVA_WORDS_SETTINGS";
// The test the restarted run plays; any other test in that run has nothing to do.
constexpr auto testKey = "KESTROVA_WORDS_TEST";

// What the person sees in each language: a menu title, a label of the password sheet, the
// server's answer to a wrong current password, and how the error of an unreachable server starts.
struct Seen {
  const char* lang;
  const char* menu;
  const char* sheet;
  const char* server;
  const char* error;
};
constexpr Seen english{"en", "File", "Current password", "The current password is wrong.", "Could not reach the server"};
constexpr Seen japanese{"ja", "ファイル", "現在のパスワード", "現在のパスワードが正しくありません。", "サーバーに接続できませんでした"};

QString currentTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
}

bool hasHangul(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

class PersonRoadWords : public PersonRoad {
protected:
  QDialog* settingsWindow() const { return app->settingsWindow(); }

  // The first run: the language chosen from the menu, the restart pressed, the new run's findings read.
  void chooseAndRestart(const Seen& want) {
    const QString id = QString::fromLatin1(want.lang);
    launch();
    menu("app.settings");
    ASSERT_TRUE(until([&] { return settingsWindow() && settingsWindow()->isVisible(); }));
    auto* lang = settingsWindow()->findChild<QComboBox*>(QStringLiteral("settings.lang"));
    auto* restart = settingsWindow()->findChild<QAbstractButton*>(QStringLiteral("settings.relaunch"));
    auto* noTable = settingsWindow()->findChild<QLabel*>(QStringLiteral("settings.lang.noTable"));
    ASSERT_TRUE(lang && restart && noTable);
    lang->setFocus();
    for (int i = 0; i < lang->count() && lang->currentData().toString() != id; ++i) QTest::keyClick(lang, Qt::Key_Down);
    ASSERT_EQ(QSettings().value(QStringLiteral("kestrova.lang")).toString(), id);
    EXPECT_FALSE(noTable->isVisible()) << "the language ships a word table";
    ASSERT_TRUE(restart->isVisible()) << "this run speaks " << Words::lang().toStdString();
    shot(QStringLiteral("words-settings-") + id, settingsWindow());

    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    qputenv(runKey, run.path().toUtf8());
    qputenv(settingsKey, settingsDir.path().toUtf8());
    qputenv(testKey, currentTest().toUtf8());
    // A whole program run asked for by name: only this test runs in it.
    qputenv("GTEST_FILTER", currentTest().toUtf8());
    app->relaunchProgram = QCoreApplication::applicationFilePath();
    click("settings.relaunch", settingsWindow());
    const QString found = run.filePath(QStringLiteral("seen.json"));
    const bool finished = until([&] { return QFile::exists(found); }, 240000);
    qunsetenv(runKey);
    qunsetenv(settingsKey);
    qunsetenv(testKey);
    qunsetenv("GTEST_FILTER");
    ASSERT_TRUE(finished) << "the restarted run wrote nothing";
    QFile file(found);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject seen = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(seen[QStringLiteral("lang")].toString(), id);
    for (const char* part : {"menus", "sheet", "server", "error"}) {
      const QString text = seen[QLatin1String(part)].toString();
      EXPECT_FALSE(text.isEmpty()) << part;
      EXPECT_FALSE(hasHangul(text)) << part << ": " << text.toStdString();
    }
    EXPECT_TRUE(seen[QStringLiteral("menus")].toString().contains(QString::fromUtf8(want.menu)));
    EXPECT_TRUE(seen[QStringLiteral("sheet")].toString().contains(QString::fromUtf8(want.sheet)));
    EXPECT_EQ(seen[QStringLiteral("server")].toString(), QString::fromUtf8(want.server));
    EXPECT_TRUE(seen[QStringLiteral("error")].toString().startsWith(QString::fromUtf8(want.error)))
        << seen[QStringLiteral("error")].toString().toStdString();
  }

  // The restarted run: the person's steps in the language the first run chose.
  void speakAsRestarted(const QString& runFolder) {
    // The first run's settings, before anything asks for the language.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable(settingsKey));
    const QString lang = Words::lang();
    QJsonObject seen;
    seen[QStringLiteral("lang")] = Words::lang();
    launch();
    signUp();
    QStringList menus;
    for (QAction* a : window().findChild<QMenuBar*>()->actions()) menus << a->text();
    seen[QStringLiteral("menus")] = menus.join(u' ');
    shot(QStringLiteral("words-main-") + lang);

    // The password sheet, and the server's answer to a wrong current password.
    accountMenuItem("account.password");
    QDialog* sheet = nullptr;
    ASSERT_TRUE(until([&] { return (sheet = shownDialog("password.sheet")) != nullptr; })) << why();
    QStringList labels;
    for (QLabel* l : sheet->findChildren<QLabel*>())
      if (!l->text().isEmpty() && l->objectName() != QStringLiteral("password.error")) labels << l->text();
    seen[QStringLiteral("sheet")] = labels.join(u'\n');
    type("password.current", QStringLiteral("not the password 1"), sheet);
    type("password.next", QStringLiteral("a new long password"), sheet);
    type("password.next2", QStringLiteral("a new long password"), sheet);
    click("password.submit", sheet);
    auto* error = sheet->findChild<QLabel*>(QStringLiteral("password.error"));
    ASSERT_TRUE(until([&] { return !error->text().isEmpty(); })) << why();
    seen[QStringLiteral("server")] = error->text();
    shot(QStringLiteral("words-password-") + lang, sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(until([&] { return !shownDialog("password.sheet"); }));

    // Signed out, the server gone: the sign-in says so in the chosen language.
    menu("file.signOut");
    ASSERT_TRUE(until([&] { return window().findChild<QLineEdit*>(QStringLiteral("login.email")) != nullptr; })) << why();
    server->kill();
    type("login.email", QString::fromLatin1(email));
    type("login.password", QString::fromLatin1(password));
    click("login.submit");
    auto* failed = window().findChild<QLabel*>(QStringLiteral("login.error"));
    ASSERT_TRUE(until([&] { return failed->isVisible() && !failed->text().isEmpty(); })) << why();
    seen[QStringLiteral("error")] = failed->text();
    shot(QStringLiteral("words-signin-error-") + lang);

    QFile out(runFolder + QStringLiteral("/seen.json.part"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(seen).toJson());
    out.close();
    // Whole or not at all: the first run reads it as soon as the name appears.
    QFile::rename(out.fileName(), runFolder + QStringLiteral("/seen.json"));
  }

  // Either run's part of the road, by whether this is the restarted run.
  void road(const Seen& want) {
    const QString runFolder = qEnvironmentVariable(runKey);
    if (runFolder.isEmpty()) return chooseAndRestart(want);
    if (qEnvironmentVariable(testKey) != currentTest()) GTEST_SKIP() << "another language's restarted run";
    speakAsRestarted(runFolder);
  }
};

TEST_F(PersonRoadWords, EnglishChosenInTheSettingsIsWhatTheRestartedRunSpeaks) { road(english); }

TEST_F(PersonRoadWords, JapaneseChosenInTheSettingsIsWhatTheRestartedRunSpeaks) { road(japanese); }

} // namespace

// A person's road through the settings window: Ctrl+, opens it on the page chosen last time
// (an unknown stored page opens the general one), every page is reached by its tab, the trash
// retention typed on the files page reaches the server, the restart button follows the language
// menu, and a restart whose new run cannot start keeps this run with its windows.
#include "PersonRoad.h"

#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

namespace {

class PersonRoadSettings : public PersonRoad {
protected:
  QDialog* settingsWindow() const { return app->settingsWindow(); }
  QTabWidget* tabs() const { return settingsWindow() ? settingsWindow()->findChild<QTabWidget*>(QStringLiteral("settings.tabs")) : nullptr; }
  // A click on the tab of that page.
  void chooseTab(int index) {
    QTabBar* bar = tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
};

TEST_F(PersonRoadSettings, TheShortcutOpensTheLastPageAndEveryPageIsReachedByItsTab) {
  QSettings().setValue(QStringLiteral("kestrova.settings.section"), QStringLiteral("files"));
  launch();
  signUp();
  chord(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  ASSERT_TRUE(until([&] { return settingsWindow() && settingsWindow()->isVisible(); }));
  ASSERT_TRUE(tabs());
  EXPECT_EQ(tabs()->currentWidget()->objectName(), QStringLiteral("settings.page.files"));

  // The member's settings load when the window shows: the days field takes the server's value.
  auto* days = settingsWindow()->findChild<QLineEdit*>(QStringLiteral("settings.trashDays"));
  ASSERT_TRUE(days);
  ASSERT_TRUE(until([&] { return days->isEnabled() && !days->text().isEmpty(); })) << why();
  const QString stored = days->text();
  shot(QStringLiteral("settings-files"), settingsWindow());
  type("settings.trashDays", QStringLiteral("0"), settingsWindow());
  auto* invalid = settingsWindow()->findChild<QLabel*>(QStringLiteral("settings.trashDays.invalid"));
  EXPECT_TRUE(invalid->isVisible()) << "out of range";
  EXPECT_FALSE(settingsWindow()->findChild<QAbstractButton*>(QStringLiteral("settings.trashDays.save"))->isEnabled());
  type("settings.trashDays", QStringLiteral(" 45 "), settingsWindow());
  EXPECT_FALSE(invalid->isVisible());
  click("settings.trashDays.save", settingsWindow());
  auto* saved = settingsWindow()->findChild<QLabel*>(QStringLiteral("settings.saved"));
  ASSERT_TRUE(until([&] { return saved->isVisible(); })) << why();
  EXPECT_TRUE(saved->text().contains(QStringLiteral("45")));
  EXPECT_EQ(await(serverClient()->settings()).trashDays, 45) << "was " << stored.toStdString();
  EXPECT_EQ(days->text(), QStringLiteral("45"));

  const QStringList pages{QStringLiteral("general"), QStringLiteral("diagram"), QStringLiteral("files"), QStringLiteral("notices"),
                          QStringLiteral("account")};
  for (int i = 0; i < pages.size(); ++i) {
    chooseTab(i);
    ASSERT_TRUE(until([&] { return tabs()->currentIndex() == i; })) << pages[i].toStdString();
    EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.settings.section")).toString(), pages[i]);
    shot(QStringLiteral("settings-") + pages[i], settingsWindow());
  }
  // The account page names the member and opens the password sheet in the document window.
  EXPECT_EQ(settingsWindow()->findChild<QLabel*>(QStringLiteral("settings.loginId"))->text(), QString::fromLatin1(email));
  click("settings.password", settingsWindow());
  EXPECT_TRUE(until([&] { return model().dialog() == QStringLiteral("password"); }));
  QDialog* password = nullptr;
  ASSERT_TRUE(until([&] { return (password = shownDialog("password.sheet")) != nullptr; })) << why();
  QTest::keyClick(password, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !shownDialog("password.sheet") && !model().dialog(); }));
  // API keys… opens the keys sheet, which lists what the server holds.
  click("settings.apiKeys", settingsWindow());
  QDialog* keys = nullptr;
  ASSERT_TRUE(until([&] { return (keys = shownDialog("apikeys.sheet")) != nullptr; })) << why();
  QTest::keyClick(keys, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !shownDialog("apikeys.sheet") && !model().dialog(); }));

  // A diagram colour chosen here is the account's, stored at once.
  chooseTab(1);
  click("settings.areas.hidden", settingsWindow());
  EXPECT_EQ(model().account().colors().areas, QStringLiteral("hidden"));
}

TEST_F(PersonRoadSettings, AnUnknownStoredPageOpensTheGeneralPageAndTheRestartFollowsTheLanguage) {
  QSettings().setValue(QStringLiteral("kestrova.settings.section"), QStringLiteral("other"));
  launch();
  menu("app.settings");
  ASSERT_TRUE(until([&] { return settingsWindow() && settingsWindow()->isVisible(); }));
  EXPECT_EQ(tabs()->currentWidget()->objectName(), QStringLiteral("settings.page.general"));
  auto* lang = settingsWindow()->findChild<QComboBox*>(QStringLiteral("settings.lang"));
  auto* restart = settingsWindow()->findChild<QAbstractButton*>(QStringLiteral("settings.relaunch"));
  ASSERT_TRUE(lang && restart);
  EXPECT_EQ(lang->currentData().toString(), QStringLiteral("system"));
  EXPECT_FALSE(restart->isVisible()) << "the system's language is the one running";
  shot(QStringLiteral("settings-general-signed-out"), settingsWindow());

  // Down the menu: each language other than the running one offers the restart.
  lang->setFocus();
  for (int i = 1; i < lang->count(); ++i) {
    QTest::keyClick(lang, Qt::Key_Down);
    const QString id = lang->currentData().toString();
    ASSERT_EQ(QSettings().value(QStringLiteral("kestrova.lang")).toString(), id) << "stored at once";
    EXPECT_EQ(restart->isVisible(), id != Words::lang()) << id.toStdString();
  }
  // Back to the top: "system" clears the stored choice.
  for (int i = 1; i < lang->count(); ++i) QTest::keyClick(lang, Qt::Key_Up);
  EXPECT_EQ(lang->currentData().toString(), QStringLiteral("system"));
  EXPECT_FALSE(QSettings().contains(QStringLiteral("kestrova.lang")));
  EXPECT_FALSE(restart->isVisible());

  // A restart whose new run cannot start: this run goes on, its window back, and says why.
  for (int i = 0; i < lang->count() && !restart->isVisible(); ++i) QTest::keyClick(lang, Qt::Key_Down);
  ASSERT_TRUE(restart->isVisible());
  app->relaunchProgram = QStringLiteral("/nonexistent/kestrova");
  click("settings.relaunch", settingsWindow());
  QMessageBox* failed = nullptr;
  ASSERT_TRUE(until([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == QStringLiteral("app.failure") && box->isVisible()) failed = box;
    return failed != nullptr;
  }));
  EXPECT_TRUE(app->frontWindow() && app->frontWindow()->isVisible()) << "the window is back";
  shot(QStringLiteral("settings-restart-failed"));
  failed->close();
}

} // namespace

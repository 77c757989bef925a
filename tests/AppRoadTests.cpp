// The application's road as a person takes it, driven by objectNames: the real server as a child
// process, the real core, the real application wiring (AppViews) on the offscreen platform. A fresh
// server shows the sign-up; after it the main view takes the window, a sample project opens,
// a table is inserted, undone and redone from the toolbar, the diagram is fitted; a second run of
// the application over the same settings comes up signed in, and signing out clears the session.
// Screens of every step, light and dark, at two window sizes go to build/shots/app-road-*.png.
#include "ServerProcess.h"

#include "Account/AccountActions.h"
#include "Account/AccountState.h"
#include "Account/SignInView.h"
#include "App/AppViews.h"
#include "App/KestrovaMacApp.h"
#include "App/LaunchSwitches.h"
#include "App/WindowContent.h"
#include "Main/DiagramPane.h"
#include "Main/MainView.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/SessionStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

bool until(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

template <typename T = QWidget>
T* find(QWidget& root, const char* name) {
  T* w = root.findChild<T*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void type(QWidget& root, const char* name, const QString& text) {
  auto* edit = find<QLineEdit>(root, name);
  if (!edit) return;
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, text);
}

void click(QWidget& root, const char* name) {
  auto* button = find<QAbstractButton>(root, name);
  if (!button) return;
  EXPECT_TRUE(button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// A menu command of the window, once the menu bar offers it (menus follow the flags a turn later).
void trigger(QWidget& window, const char* name) {
  QAction* action = nullptr;
  until([&] {
    action = window.findChild<QAction*>(QLatin1String(name));
    return action && action->isEnabled();
  });
  ASSERT_TRUE(action && action->isEnabled()) << name;
  action->trigger();
}

} // namespace

class AppRoad : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid() && settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    SessionStore::setMode(SessionStore::Mode::memory);
    SessionStore::remove();
    server = std::make_unique<ServerProcess>(dir.path() + QStringLiteral("/server"));
    ASSERT_TRUE(server->start()) << server->output().toStdString();
  }

  void TearDown() override {
    app.reset();
    if (account) account->stopNotices();
    account.reset();
    SessionStore::remove();
  }

  // The application as the entry starts it, over a fresh account.
  void launch() {
    account = std::make_unique<AccountState>();
    if (account->server() != server->base()) account->setServer(server->base());
    app = std::make_unique<KestrovaMacApp>(*account, LaunchSwitches(QStringList{QStringLiteral("kestrova")}));
    AppViews::install(*app);
    app->start();
  }

  WindowRoot& window() { return *app->frontWindow(); }
  AppModel& model() { return *app->frontWindow()->model(); }
  WindowContent::Shows shows() { return window().content()->shows(); }

  // The window at both sizes in both themes.
  void shots(const QString& step) {
    const QString folder = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
    QDir().mkpath(folder);
    const QString theme = account->theme();
    for (const QSize size : {QSize(1400, 900), QSize(1024, 700)})
      for (const char* look : {"light", "dark"}) {
        account->setTheme(QString::fromLatin1(look));
        window().resize(size);
        QTest::qWait(50);
        const QString name = QStringLiteral("%1/app-road-%2-%3x%4-%5.png")
                                 .arg(folder, step)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(QString::fromLatin1(look));
        EXPECT_TRUE(window().grab().save(name)) << name.toStdString();
      }
    account->setTheme(theme);
    window().resize(1400, 900);
  }

  QTemporaryDir dir;
  QTemporaryDir settingsDir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<AccountState> account;
  std::unique_ptr<KestrovaMacApp> app;
};

TEST_F(AppRoad, SignUpOpenEditUndoRestartAndSignOut) {
  static constexpr const char* email = "admin@example.com";
  static constexpr const char* password = "first admin password";
  launch();
  ASSERT_TRUE(app->frontWindow());
  ASSERT_TRUE(until([&] { return window().findChild<SignInView*>() != nullptr; }));
  auto* signIn = window().findChild<SignInView*>();
  ASSERT_TRUE(until([&] { return signIn->tab() == QStringLiteral("signup"); })) << "a fresh server opens on sign-up";
  shots(QStringLiteral("1-signup"));

  type(*signIn, "signup.invite", server->startCode());
  type(*signIn, "signup.email", QString::fromLatin1(email));
  click(*signIn, "login.submit");
  ASSERT_TRUE(until([&] { return signIn->sent().has_value(); })) << model().error().value_or(QString()).toStdString();
  type(*signIn, "signup.number", server->lastNumber());
  type(*signIn, "signup.name", QStringLiteral("Admin"));
  type(*signIn, "signup.password", QString::fromLatin1(password));
  type(*signIn, "signup.password2", QString::fromLatin1(password));
  click(*signIn, "login.submit");
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; })) << model().error().value_or(QString()).toStdString();
  auto* main = window().findChild<MainView*>();
  ASSERT_TRUE(main);
  EXPECT_FALSE(window().menuBar()->actions().isEmpty()) << "the main view's menus are on the window";
  ASSERT_TRUE(until([&] { return main->pane().centre() == QStringLiteral("start"); }));
  shots(QStringLiteral("2-start"));

  // The sample project, opened as a dropped file is.
  const QString sample = dir.path() + QStringLiteral("/sample.vpp");
  ASSERT_EQ(QProcess::execute(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova-sample"), {sample}), 0);
  model().openFile(sample);
  ASSERT_TRUE(until([&] { return model().scene() && model().canvas; })) << model().error().value_or(QString()).toStdString();
  shots(QStringLiteral("3-opened"));

  // Edit mode, a table from the insert menu, then undo and redo from the toolbar.
  click(window(), "toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << model().notEditable().toStdString();
  const std::size_t shapes = model().scene()->shapes.size();
  trigger(window(), "insert.table");
  ASSERT_TRUE(until([&] { return model().editState() && model().editState()->canUndo && model().editsPending() == 0; }))
      << model().error().value_or(QString()).toStdString();
  ASSERT_TRUE(until([&] { return model().scene()->shapes.size() == shapes + 1; }));
  shots(QStringLiteral("4-table"));
  ASSERT_TRUE(until([&] { return find<QAbstractButton>(window(), "toolbar.undo")->isEnabled(); }));
  click(window(), "toolbar.undo");
  ASSERT_TRUE(until([&] { return model().scene()->shapes.size() == shapes; })) << model().error().value_or(QString()).toStdString();
  ASSERT_TRUE(until([&] { return find<QAbstractButton>(window(), "toolbar.redo")->isEnabled(); }));
  click(window(), "toolbar.redo");
  ASSERT_TRUE(until([&] { return model().scene()->shapes.size() == shapes + 1; })) << model().error().value_or(QString()).toStdString();

  trigger(window(), "diagram.fit");
  shots(QStringLiteral("5-fit"));
  EXPECT_FALSE(model().error()) << model().error().value_or(QString()).toStdString();

  // A second run over the same settings comes up signed in, on the main view.
  app.reset();
  account->stopNotices();
  account.reset();
  launch();
  ASSERT_TRUE(account->client()) << "the stored session signs the new run in";
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; }));
  shots(QStringLiteral("6-restarted"));

  // Signing out from the account menu clears the stored session and shows the sign-in view.
  QAction* signOut = nullptr;
  ASSERT_TRUE(until([&] { return (signOut = window().findChild<QAction*>(QStringLiteral("account.signout"))) != nullptr; }));
  signOut->trigger();
  ASSERT_TRUE(until([&] { return !account->client(); }));
  EXPECT_FALSE(SessionStore::load());
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::login; }));
  EXPECT_TRUE(window().menuBar()->actions().isEmpty()) << "the main view took its menus along";
  EXPECT_FALSE(window().findChild<QToolBar*>(QStringLiteral("toolbar"))) << "and its toolbar";
  shots(QStringLiteral("7-signed-out"));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The core as the installed bundle holds it: the build folder's Core.
  Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

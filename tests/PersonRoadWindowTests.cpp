// A person's roads out of a window and into the application: closing a window with unsaved local
// edits asks (its title bar, Ctrl+Q, File ▸ Quit), Cancel keeps window and edit, Don't save and
// Save close it (Save writes the file); the title marks a modified document; Ctrl+W closes a clean
// window without asking; the launch switches reach the account; a signed-out window has its File
// and Help menus and the about box names the build; a closed window's working copy leaves the
// server.
#include "PersonRoad.h"

#include "NativeSql.h"
#include "ProjectFile.h"

#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/SessionStore.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QWindow>

namespace {

class PersonRoadWindow : public PersonRoad {
protected:
  // Answers the next unsaved-edits question with the button of that role, and waits until the
  // helper that answered it is gone (so a later question is not answered by it too).
  void willAnswerUnsaved(QMessageBox::ButtonRole role) {
    answered = 0;
    answer<QMessageBox>("alert.unsaved", [this, role](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == role) {
          ++answered;
          QTest::mouseClick(b, Qt::LeftButton);
          return;
        }
    });
  }
  bool unsavedAnswered() {
    const bool ok = until([&] { return answered == 1; });
    QTest::qWait(300); // the answering helper's last tick
    return ok;
  }

  // The first-time Save of a project file: overwrite it.
  void willOverwrite() {
    answer<QMessageBox>("alert.saveKind", [](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::DestructiveRole) QTest::mouseClick(b, Qt::LeftButton);
    });
  }

  // A table from the Insert menu, through the server and back.
  void insertTable() {
    const std::size_t before = canvas()->scene().shapes.size();
    menu("insert.table");
    ASSERT_TRUE(until([&] { return canvas() && canvas()->scene().shapes.size() > before; })) << why();
    ASSERT_TRUE(settled());
  }

  static std::size_t tablesInFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray bytes = file.readAll();
    kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, "project.vpp").model.elements.with("type", "DBTable").size();
  }

  // Whether the server still holds the project (a working copy) of that id.
  bool onServer(const QString& id) {
    try {
      await(serverClient()->projectFile(id));
      return true;
    } catch (const ServerError& e) {
      return e.code() != QLatin1String("NOT_FOUND");
    }
  }

  bool modifiedMarkShown() {
    const QString shown = window().windowHandle()->title();
    return window().isWindowModified() && window().windowTitle().contains(QStringLiteral("[*]")) &&
           shown.startsWith(model().opened()->name + QLatin1Char('*'));
  }

  int answered = 0;
};

} // namespace

TEST_F(PersonRoadWindow, EveryRoadOutOfADirtyWindowAsksAndCancelKeepsWindowAndEdit) {
  launch();
  signUp();
  openSampleForEditing();
  const std::size_t tables = tablesInFile(sample);
  ASSERT_GT(tables, 0u);
  EXPECT_FALSE(window().isWindowModified());
  insertTable();
  ASSERT_TRUE(model().hasUnsavedEdits());
  EXPECT_TRUE(modifiedMarkShown()) << window().windowHandle()->title().toStdString();
  ASSERT_TRUE(model().scratch);
  const QString copy = model().scratch->id;
  EXPECT_TRUE(onServer(copy));
  const std::size_t shapes = canvas()->scene().shapes.size();
  shot(QStringLiteral("window-modified"));

  // The title bar's close: Cancel keeps the window and the edit.
  willAnswerUnsaved(QMessageBox::RejectRole);
  closeRequest(window());
  ASSERT_TRUE(unsavedAnswered());
  ASSERT_EQ(app->windows().size(), 1);
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(model().hasUnsavedEdits());
  EXPECT_EQ(canvas()->scene().shapes.size(), shapes);

  // Ctrl+Q asks as well; Cancel stops the quit.
  willAnswerUnsaved(QMessageBox::RejectRole);
  chord(QKeySequence(Qt::CTRL | Qt::Key_Q));
  ASSERT_TRUE(unsavedAnswered());
  ASSERT_EQ(app->windows().size(), 1);
  EXPECT_TRUE(model().hasUnsavedEdits());
  EXPECT_TRUE(modifiedMarkShown());

  // File ▸ Quit, Don't save: the window goes, the file stays as it was, the working copy leaves
  // the server.
  willAnswerUnsaved(QMessageBox::DestructiveRole);
  menu("file.quit");
  ASSERT_TRUE(unsavedAnswered());
  ASSERT_TRUE(until([&] { return app->windows().isEmpty(); }));
  EXPECT_EQ(tablesInFile(sample), tables);
  EXPECT_TRUE(until([&] { return !onServer(copy); })) << "the working copy is left on the server";
}

TEST_F(PersonRoadWindow, SavingClearsTheModifiedMarkAndSaveOnTheWayOutWritesTheFile) {
  launch();
  signUp();
  openSampleForEditing();
  const std::size_t tables = tablesInFile(sample);
  insertTable();
  EXPECT_TRUE(modifiedMarkShown());

  // Ctrl+S: the project file is overwritten and the mark goes.
  willOverwrite();
  chord(QKeySequence(Qt::CTRL | Qt::Key_S));
  ASSERT_TRUE(until([&] { return !window().isWindowModified(); })) << why();
  EXPECT_FALSE(model().hasUnsavedEdits());
  EXPECT_EQ(tablesInFile(sample), tables + 1);
  shot(QStringLiteral("window-saved"));

  // Another edit, then the title bar's close and Save: written, then closed.
  insertTable();
  EXPECT_TRUE(modifiedMarkShown());
  ASSERT_TRUE(model().scratch);
  const QString copy = model().scratch->id;
  willAnswerUnsaved(QMessageBox::AcceptRole);
  closeRequest(window());
  ASSERT_TRUE(unsavedAnswered());
  ASSERT_TRUE(until([&] { return app->windows().isEmpty(); }));
  EXPECT_EQ(tablesInFile(sample), tables + 2);
  EXPECT_TRUE(until([&] { return !onServer(copy); })) << "the working copy is left on the server";
}

TEST_F(PersonRoadWindow, CtrlWClosesACleanWindowWithoutAsking) {
  launch();
  signUp();
  WindowRoot* first = app->frontWindow();
  chord(QKeySequence(Qt::CTRL | Qt::Key_N));
  ASSERT_TRUE(until([&] { return app->windows().size() == 2 && app->frontWindow() != first; }));
  WindowRoot* second = app->frontWindow();
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; }));
  openFile(sample);
  shot(QStringLiteral("window-second"));

  int asked = 0;
  answer<QMessageBox>("alert.unsaved", [&](QMessageBox& box) {
    ++asked;
    box.reject();
  });
  chord(QKeySequence(Qt::CTRL | Qt::Key_W));
  ASSERT_TRUE(until([&] { return app->windows().size() == 1; }));
  EXPECT_EQ(app->frontWindow(), first);
  EXPECT_FALSE(app->windows().contains(second));
  QTest::qWait(300);
  EXPECT_EQ(asked, 0);
}

TEST_F(PersonRoadWindow, LaunchSwitchesPointTheSignInAtTheServerAndKeepTheSessionInMemory) {
  launch(); // -server <this server> -memorySession YES
  ASSERT_TRUE(until([&] { return window().findChild<QLineEdit*>(QStringLiteral("login.server")) != nullptr; }));
  EXPECT_EQ(window().findChild<QLineEdit*>(QStringLiteral("login.server"))->text(), server->base());
  EXPECT_EQ(account->server(), server->base());
  signUp();
  EXPECT_FALSE(SessionStore::load()) << "a memory-only session was stored";
  // Switches are read, never written; a memory-only run does not remember its server either.
  const QStringList stored = QSettings().allKeys();
  for (const char* key : {"server", "memorySession", "lastServer"})
    EXPECT_FALSE(stored.contains(QLatin1String(key))) << key;
}

TEST_F(PersonRoadWindow, ASignedOutWindowOffersItsFileAndHelpMenusAndTheAboutBoxNamesTheBuild) {
  launch();
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::login; }));
  QStringList menus;
  ASSERT_TRUE(until([&] {
    menus.clear();
    for (QMenu* m : window().menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
      if (window().menuBar()->actions().contains(m->menuAction())) menus << m->objectName();
    return !menus.isEmpty();
  }));
  EXPECT_EQ(menus, (QStringList{QStringLiteral("menu.file"), QStringLiteral("menu.help")}));
  shot(QStringLiteral("window-signed-out"));
  // What needs an account or a project is there and off.
  for (QAction* a : window().menuBar()->findChild<QMenu*>(QStringLiteral("menu.file"))->actions())
    if (a->objectName() == QLatin1String("file.open") || a->objectName() == QLatin1String("file.save"))
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

  menu("app.about");
  ASSERT_TRUE(until([&] { return app->aboutWindow() && app->aboutWindow()->isVisible(); }));
  auto* version = app->aboutWindow()->findChild<QLabel*>(QStringLiteral("about.version"));
  ASSERT_TRUE(version);
  const QRegularExpression shape(QStringLiteral("^버전 \\d+\\.\\d+\\.\\d+ \\(\\d+\\)$"));
  EXPECT_TRUE(shape.match(version->text()).hasMatch()) << version->text().toStdString();
  shot(QStringLiteral("window-about"), app->aboutWindow());
  app->aboutWindow()->close();

  // New window from a signed-out window: signed out too, with the same menus.
  WindowRoot* first = app->frontWindow();
  menu("file.newWindow");
  ASSERT_TRUE(until([&] { return app->windows().size() == 2 && app->frontWindow() != first; }));
  ASSERT_TRUE(until([&] { return window().menuBar()->findChild<QMenu*>(QStringLiteral("menu.help")) != nullptr; }));

  // Quit with nothing unsaved closes every window without a question.
  int asked = 0;
  answer<QMessageBox>("alert.unsaved", [&](QMessageBox& box) {
    ++asked;
    box.reject();
  });
  menu("file.quit");
  ASSERT_TRUE(until([&] { return app->windows().isEmpty(); }));
  EXPECT_EQ(asked, 0);
}

TEST_F(PersonRoadWindow, WithoutASecretServiceTheSessionStaysInMemoryAndTheSignInViewSaysSo) {
  // A session bus address that leads nowhere: no secret service answers (and none of the
  // developer's own is ever touched).
  const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("no-bus"))));
  SessionStore::setMode(SessionStore::Mode::keychain);
  struct Restore {
    QByteArray bus;
    ~Restore() {
      SessionStore::setMode(SessionStore::Mode::memory);
      if (bus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
      else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }
  } restore{bus};

  launchWith({QStringLiteral("-server"), server->base()}); // the session may be kept
  const QString told = QStringLiteral("비밀 저장소");
  // Told in the sign-in view, before the person signs in.
  QLabel* unkept = nullptr;
  ASSERT_TRUE(until([&] { return (unkept = window().findChild<QLabel*>(QStringLiteral("login.unkept"))) && unkept->isVisible(); }))
      << why();
  EXPECT_TRUE(unkept->text().contains(told));
  shot(QStringLiteral("window-session-unkept"));
  int tellings = 0;
  bool seen = false;
  QObject::connect(&model(), &AppModel::noticeChanged, app.get(), [&] {
    if (!model().notice() || !model().notice()->contains(told)) return;
    ++tellings;
    // What the window shows of it, once it has taken the change in.
    QTimer::singleShot(0, app.get(), [&] {
      auto* line = window().findChild<QLabel*>(QStringLiteral("notice.text"));
      seen = line && line->isVisible() && line->text().contains(told);
      shot(QStringLiteral("window-session-in-memory"));
    });
  });
  signUp();
  EXPECT_EQ(tellings, 0) << "said once, in the sign-in view";
  EXPECT_FALSE(seen);
  const auto kept = SessionStore::load();
  ASSERT_TRUE(kept) << "the session is kept in this run's memory";
  EXPECT_EQ(kept->server, server->base());

  // Signed out and in again in the same run: not told again.
  menu("file.signOut");
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::login; }));
  ASSERT_TRUE(until([&] { return window().findChild<QLineEdit*>(QStringLiteral("login.email")) != nullptr; }));
  type("login.email", QString::fromLatin1(email));
  type("login.password", QString::fromLatin1(password));
  click("login.submit");
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; })) << why();
  EXPECT_EQ(tellings, 0);
}

// Opening another file over a window with unsaved local edits asks as closing does: Cancel keeps
// the project, its edit and the navigator's choice; Don't save opens the other file and leaves
// the first as it was on disk.
TEST_F(PersonRoadWindow, OpeningAnotherFileOverUnsavedEditsAsksFirst) {
  launch();
  signUp();
  openSampleForEditing();
  const std::size_t tables = tablesInFile(sample);
  insertTable();
  ASSERT_TRUE(model().hasUnsavedEdits());
  const std::size_t shapes = canvas()->scene().shapes.size();
  const QString other = dir.path() + QStringLiteral("/other.vpp");
  ASSERT_TRUE(QFile::copy(sample, other));

  willAnswerUnsaved(QMessageBox::RejectRole);
  answer<QFileDialog>("panel.open", [other](QFileDialog& panel) {
    if (auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field->setText(other);
    static_cast<QDialog&>(panel).accept();
  });
  menu("file.open");
  ASSERT_TRUE(unsavedAnswered());
  ASSERT_TRUE(settled());
  EXPECT_EQ(model().opened()->id, QFileInfo(sample).absoluteFilePath());
  EXPECT_TRUE(model().hasUnsavedEdits());
  EXPECT_EQ(canvas()->scene().shapes.size(), shapes);
  EXPECT_EQ(model().selection(), QStringLiteral("local:") + QFileInfo(sample).absoluteFilePath());
  shot(QStringLiteral("window-open-cancelled"));

  willAnswerUnsaved(QMessageBox::DestructiveRole);
  openFile(QFileInfo(other).absoluteFilePath());
  ASSERT_TRUE(unsavedAnswered());
  EXPECT_FALSE(model().hasUnsavedEdits());
  EXPECT_EQ(tablesInFile(sample), tables);
  shot(QStringLiteral("window-open-discarded"));
}

// Without a window manager nothing activates the window again once a sheet has gone: the sheet
// hands the keyboard back itself, to the window and to the widget that had it.
TEST_F(PersonRoadWindow, AClosedSheetGivesTheKeyboardBackToTheWindow) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(canvas());
  // The window system activates the window a person works in.
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() - 20, canvas()->height() - 20));
  ASSERT_TRUE(until([&] { return QApplication::focusWidget() != nullptr; }));
  QPointer<QWidget> before = QApplication::focusWidget();

  chord(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_N));
  ASSERT_TRUE(until([&] { return shownDialog("newDiagram.sheet") && QApplication::activeWindow() == shownDialog("newDiagram.sheet"); }));
  QTest::keyClick(shownDialog("newDiagram.sheet"), Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !shownDialog("newDiagram.sheet"); }));

  EXPECT_TRUE(until([&] { return QApplication::activeWindow() == &window(); })) << why();
  EXPECT_EQ(QApplication::focusWidget(), before.data());
}

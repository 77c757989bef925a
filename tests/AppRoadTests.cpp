// The application's road as a person takes it, driven by objectNames: the real server as a child
// process, the real core, the real application wiring (AppViews) on the offscreen platform. A fresh
// server shows the sign-up; after it the main view takes the window, a new project is made on the
// server from the start page, the sample project is chosen in the open panel, a table is inserted,
// named, dragged, its move undone and redone from the toolbar, the diagrams are stepped and fitted,
// a copy is saved, the project closed and reopened from the recent list; a second run of the
// application over the same settings comes up signed in, and signing out clears the session.
// A screen per step goes to build/shots/app-road-*.png; the last ones light and dark, at two sizes.
#include "ServerProcess.h"

#include "Account/AccountActions.h"
#include "Account/AccountState.h"
#include "Account/SignInView.h"
#include "App/AppViews.h"
#include "App/KestrovaMacApp.h"
#include "Bridge/LaunchSwitches.h"
#include "App/WindowContent.h"
#include "Main/DiagramBar.h"
#include "Main/DiagramPane.h"
#include "Main/RibbonBar.h"
#include "Main/MainRules.h"
#include "Main/MainView.h"
#include "Main/NewProjectSheet.h"
#include "Canvas/DiagramCanvas.h"
#include "Window/AppModel.h"
#include "Window/DiagramKinds.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneShape.h"
#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/SessionStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>
#include "Bridge/CoreQueue.h"
#include "Window/ThumbPool.h"

namespace {

bool until(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }

template <typename T = QWidget>
T* find(QWidget& root, const char* name) {
  T* w = root.findChild<T*>(QString::fromUtf8(name));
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
    action = window.findChild<QAction*>(QString::fromUtf8(name));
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
        // The views rebuild a turn after a change of theme or size.
        QTest::qWait(400);
        const QString name = QStringLiteral("%1/app-road-%2-%3x%4-%5.png")
                                 .arg(folder, step)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(QString::fromLatin1(look));
        EXPECT_TRUE(window().grab().save(name)) << name.toStdString();
        // Nothing cut at the right: the status bar's content fits (its names give way), and
        // ribbon tiles past the edge show the cue that scrolls to them.
        if (auto* bar = window().findChild<DiagramBar*>(); bar && bar->isVisible())
          for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible())
              EXPECT_LE(part->geometry().right(), bar->width() - 1) << part->objectName().toStdString() << " " << name.toStdString();
        if (auto* ribbon = window().findChild<RibbonBar*>(); ribbon && ribbon->isVisible())
          EXPECT_EQ(ribbon->findChild<QWidget*>(QStringLiteral("ribbon.more.after"))->isVisible(), ribbon->moreAfter())
              << name.toStdString();
      }
    account->setTheme(theme);
    window().resize(1400, 900);
  }

  // One step's screen (the window's, or a sheet's) at its size in the current theme.
  void shot(const QString& step, QWidget* of = nullptr) {
    const QString folder = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
    QDir().mkpath(folder);
    QTest::qWait(200);
    const QString name = QStringLiteral("%1/app-road-%2.png").arg(folder, step);
    EXPECT_TRUE((of ? of : &window())->grab().save(name)) << name.toStdString();
  }

  // Answers the modal panel or alert of that name once it shows (a modal loop runs meanwhile),
  // again on every tick while it still shows (a panel still filling its folder may refuse).
  template <typename T>
  void answer(const char* name, std::function<void(T&)> act) {
    auto* timer = new QTimer(app.get());
    const QString wanted = QString::fromLatin1(name);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, wanted, act, answered] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* t = qobject_cast<T*>(w);
        if (!t || t->objectName() != wanted || !t->isVisible()) continue;
        *answered = true;
        act(*t);
        return;
      }
      if (*answered) timer->deleteLater();
    });
    timer->start(100);
  }

  // A path typed into a file panel's name field, then its Open or Save button.
  static void typeInPanel(QFileDialog& panel, const QString& path) {
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    field->setText(path);
    static_cast<QDialog&>(panel).accept();
  }

  std::optional<SceneShape> shapeLabelled(const QString& label) {
    if (!model().scene()) return std::nullopt;
    for (const SceneShape& s : model().scene()->shapes)
      if (s.label == label) return s;
    return std::nullopt;
  }

  // A left-button drag on the canvas from a diagram point by a distance in window points.
  void dragOnCanvas(QPointF from, QPointF by) {
    QWidget* canvas = model().canvas;
    ASSERT_TRUE(canvas);
    const QPointF a = model().canvas->toView(from);
    auto send = [canvas](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent e(type, p, canvas->mapToGlobal(p), button, held, Qt::NoModifier);
      QApplication::sendEvent(canvas, &e);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i) send(QEvent::MouseMove, a + by * (i / 8.0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, a + by, Qt::LeftButton, Qt::NoButton);
  }

  QTemporaryDir dir;
  QTemporaryDir settingsDir;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<AccountState> account;
  std::unique_ptr<KestrovaMacApp> app;
};

TEST_F(AppRoad, SignUpNewProjectOpenEditSaveReopenRestartAndSignOut) {
  static constexpr const char* email = "admin@example.com";
  static constexpr const char* password = "first admin password";
  launch();
  ASSERT_TRUE(app->frontWindow());
  ASSERT_TRUE(until([&] { return window().findChild<SignInView*>() != nullptr; }));
  auto* signIn = window().findChild<SignInView*>();
  ASSERT_TRUE(until([&] { return signIn->tab() == QStringLiteral("signup"); })) << "a fresh server opens on sign-up";
  shot(QStringLiteral("01-signup"));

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
  EXPECT_TRUE(until([&] { return window().findChild<QAbstractButton*>(QStringLiteral("toolbar.notices")) != nullptr; }))
      << "a signed-in window has the notices bell";
  shot(QStringLiteral("02-start"));

  // A new project from the start page's ribbon: the sheet makes it on the server, the window opens it.
  click(window(), "ribbon.새로 만들기");
  NewProjectSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<NewProjectSheet*>()) && sheet->isVisible(); }));
  type(*sheet, "newProject.name", QStringLiteral("Sales"));
  click(*sheet, "newProject.db.16");
  EXPECT_EQ(sheet->database(), 16);
  shot(QStringLiteral("03-new-project-sheet"), sheet);
  click(*sheet, "newProject.create");
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->name == QStringLiteral("Sales") && model().scene(); }))
      << model().error().value_or(QString()).toStdString();
  EXPECT_FALSE(window().findChild<NewProjectSheet*>()) << "the sheet closed at once";
  ASSERT_TRUE(until([&] { return !model().dialog(); }));
  const auto* first = MainRules::diagramOf(&*model().opened(), model().diagramId());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, QStringLiteral("Sales ERD"));
  shot(QStringLiteral("04-new-project"));

  // The sample project, chosen in the open panel of the ribbon's Open.
  const QString sample = dir.path() + QStringLiteral("/sample.vpp");
  ASSERT_EQ(QProcess::execute(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova-sample"), {sample}), 0);
  answer<QFileDialog>("panel.open", [&](QFileDialog& panel) {
    typeInPanel(panel, sample);
  });
  click(window(), "ribbon.열기");
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->id == sample && model().scene() && model().canvas; }))
      << model().error().value_or(QString()).toStdString();
  const QString sampleDiagram = model().diagramId().value_or(QString());
  shot(QStringLiteral("05-opened"));

  // Edit mode, a table from the insert menu, named in the field that opens on it.
  click(window(), "toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << model().notEditable().toStdString();
  const std::size_t shapes = model().scene()->shapes.size();
  trigger(window(), "insert.table");
  ASSERT_TRUE(until([&] { return model().scene()->shapes.size() == shapes + 1 && model().editsPending() == 0; }))
      << model().error().value_or(QString()).toStdString();
  ASSERT_TRUE(until([&] { return model().canvas && model().canvas->renameField(); })) << "the new table opens for its name";
  QLineEdit* nameField = model().canvas->renameField();
  nameField->selectAll();
  QTest::keyClicks(nameField, QStringLiteral("orders_archive"));
  QTest::keyClick(nameField, Qt::Key_Return);
  ASSERT_TRUE(until([&] { return shapeLabelled(QStringLiteral("orders_archive")).has_value() && model().editsPending() == 0; }))
      << model().error().value_or(QString()).toStdString();
  shot(QStringLiteral("06-table-named"));

  // Moved by dragging it on the canvas.
  const QRectF before = shapeLabelled(QStringLiteral("orders_archive"))->frame;
  ASSERT_TRUE(until([&] { return model().canvas && !model().canvas->renameField(); }));
  // By its title, as a person takes a table (a line of the sample may cross its middle).
  dragOnCanvas(QPointF(before.center().x(), before.top() + 8), QPointF(120, 80));
  ASSERT_TRUE(until([&] {
    const auto now = shapeLabelled(QStringLiteral("orders_archive"));
    return now && now->frame.topLeft() != before.topLeft() && model().editsPending() == 0;
  })) << model().error().value_or(QString()).toStdString();
  const QRectF moved = shapeLabelled(QStringLiteral("orders_archive"))->frame;
  shot(QStringLiteral("07-table-moved"));

  // Undo and redo from the toolbar take the move back and bring it again.
  ASSERT_TRUE(until([&] { return find<QAbstractButton>(window(), "toolbar.undo")->isEnabled(); }));
  click(window(), "toolbar.undo");
  ASSERT_TRUE(until([&] {
    const auto now = shapeLabelled(QStringLiteral("orders_archive"));
    return now && now->frame.topLeft() == before.topLeft();
  })) << model().error().value_or(QString()).toStdString();
  ASSERT_TRUE(until([&] { return find<QAbstractButton>(window(), "toolbar.redo")->isEnabled(); }));
  click(window(), "toolbar.redo");
  ASSERT_TRUE(until([&] {
    const auto now = shapeLabelled(QStringLiteral("orders_archive"));
    return now && now->frame.topLeft() == moved.topLeft();
  })) << model().error().value_or(QString()).toStdString();
  shot(QStringLiteral("08-undo-redo"));

  // The next diagram, then back; fitted from the status bar.
  trigger(window(), "diagram.next");
  ASSERT_TRUE(until([&] { return model().diagramId() && *model().diagramId() != sampleDiagram && model().scene(); }));
  const auto* shown = MainRules::diagramOf(&*model().opened(), model().diagramId());
  ASSERT_TRUE(shown);
  EXPECT_NE(DiagramKinds::typeName(shown->type), shown->type);
  EXPECT_TRUE(until([&] {
    auto* kind = window().findChild<QLabel*>(QStringLiteral("bar.kind"));
    return kind && kind->text().startsWith(DiagramKinds::typeName(shown->type) + QStringLiteral(" · "));
  })) << "the status bar names the diagram type as people read it";
  shot(QStringLiteral("09-next-diagram"));
  trigger(window(), "diagram.previous");
  ASSERT_TRUE(until([&] { return model().diagramId() == sampleDiagram && model().scene() && model().canvas; }));
  click(window(), "bar.fit");
  shot(QStringLiteral("10-fit"));

  // A copy through the save panel.
  const QString copy = dir.path() + QStringLiteral("/sample copy.vpp");
  answer<QFileDialog>("panel.save", [&](QFileDialog& panel) {
    panel.selectNameFilter(panel.nameFilters().value(1));
    typeInPanel(panel, copy);
  });
  trigger(window(), "file.saveCopy");
  ASSERT_TRUE(until([&] { return QFileInfo::exists(copy); })) << model().error().value_or(QString()).toStdString();
  EXPECT_FALSE(model().error()) << model().error().value_or(QString()).toStdString();

  // Printing through the print panel, to a file as a person without a printer would.
  const QString printed = dir.path() + QStringLiteral("/printed.pdf");
  answer<QPrintDialog>("panel.print", [&](QPrintDialog& panel) {
    panel.printer()->setOutputFormat(QPrinter::PdfFormat);
    panel.printer()->setOutputFileName(printed);
    panel.done(QDialog::Accepted); // as Print does, without the panel reading back its own fields
  });
  trigger(window(), "file.print");
  ASSERT_TRUE(until([&] { return QFileInfo(printed).size() > 1000; }));

  // Closing asks about the unsaved edits of the project file; they go, the start page lists it.
  answer<QMessageBox>("alert.unsaved", [&](QMessageBox& box) {
    for (QAbstractButton* b : box.buttons())
      if (box.buttonRole(b) == QMessageBox::DestructiveRole) b->click();
  });
  trigger(window(), "file.closeProject");
  ASSERT_TRUE(until([&] { return !model().opened() && main->pane().centre() == QStringLiteral("start"); }));
  const QByteArray recentName = "start.recent." + sample.toUtf8();
  ASSERT_TRUE(until([&] { return window().findChild<QAbstractButton*>(QString::fromUtf8(recentName)) != nullptr; }))
      << "the sample is in the recent list";
  shot(QStringLiteral("11-closed"));

  // Reopened from the recent list: the edits were not saved, so the table is not there.
  click(window(), recentName.constData());
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->id == sample && model().scene() && model().canvas; }))
      << model().error().value_or(QString()).toStdString();
  EXPECT_FALSE(shapeLabelled(QStringLiteral("orders_archive")));
  shots(QStringLiteral("12-reopened"));
  EXPECT_FALSE(model().error()) << model().error().value_or(QString()).toStdString();

  // A second run over the same settings comes up signed in, on the main view.
  app.reset();
  account->stopNotices();
  account.reset();
  launch();
  ASSERT_TRUE(account->client()) << "the stored session signs the new run in";
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; }));
  shot(QStringLiteral("13-restarted"));

  // Signing out from the account menu clears the stored session and shows the sign-in view.
  QAction* signOut = nullptr;
  ASSERT_TRUE(until([&] { return (signOut = window().findChild<QAction*>(QStringLiteral("account.signout"))) != nullptr; }));
  signOut->trigger();
  ASSERT_TRUE(until([&] { return !account->client(); }));
  EXPECT_FALSE(SessionStore::load());
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::login; }));
  // The main view took its menus along; the signed-out window keeps File and Help.
  EXPECT_TRUE(until([&] {
    QStringList menus;
    for (QAction* a : window().menuBar()->actions())
      if (a->menu()) menus << a->menu()->objectName();
    return menus == QStringList{QStringLiteral("menu.file"), QStringLiteral("menu.help")};
  }));
  EXPECT_FALSE(window().findChild<QToolBar*>(QStringLiteral("toolbar"))) << "and its toolbar";
  shots(QStringLiteral("14-signed-out"));
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The core as the installed bundle holds it: the build folder's Core.
  Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
  ::testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  ThumbPool::finish();
  CoreQueue::finishAll(); // before the application object goes
  return code;
}

/*
 * Drives the application's own window against a running server process with key presses, clicks
 * and menu actions, and waits for the state each step should lead to before going on. SetUp
 * prepares settings, a server and a sample file but opens no window, so a test calls launch() or
 * launchWith() first. The actions look widgets up by object name in the front window and read
 * progress from its model. endRun() ends only the application side, so a test can launch again on
 * the same server, and serverClient() reads the server's state through a session of its own.
 */
#include "PersonRoad.h"

#include <QTreeView>

#include "Account/SignInView.h"
#include "App/AppViews.h"
#include "App/UpdaterWiring.h"
#include "Bridge/LaunchSwitches.h"
#include "Main/DiagramPane.h"
#include "Main/MainView.h"
#include "Main/NewProjectSheet.h"

#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/SessionStore.h"

#include "NativeSql.h"
#include "ProjectFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QWindow>

#include "Bridge/CoreQueue.h"
#include "Window/ThumbPool.h"

void PersonRoad::SetUp() {
  ASSERT_TRUE(dir.isValid() && settingsDir.isValid());
  // Format and path come before the default QSettings below is built. Otherwise clear() could
  // empty the real settings of whoever runs the tests.
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  QSettings().clear();
  // The store is static and outlives a single test, so a session left by the test before is
  // removed here. The mode is set first so that the removal acts on the memory store.
  SessionStore::setMode(SessionStore::Mode::memory);
  SessionStore::remove();
  server = std::make_unique<ServerProcess>(dir.path() + QStringLiteral("/server"), serverArguments());
  ASSERT_TRUE(server->start()) << server->output().toStdString();
  sample = dir.path() + QStringLiteral("/sample.vpp");
  // execute() blocks until the program ends and returns a negative value when it cannot start or
  // crashes, so comparing with 0 covers those cases as well as a failing exit code.
  ASSERT_EQ(QProcess::execute(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova-sample"), {sample}), 0);
}

void PersonRoad::TearDown() {
  // Whatever the test left open goes without questions.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  endRun();
  SessionStore::remove();
}

void PersonRoad::launch(const QStringList& extra) {
  launchWith(QStringList{QStringLiteral("-server"), server->base(), QStringLiteral("-memorySession"), QStringLiteral("YES")} +
             extra);
}

void PersonRoad::launchWith(const QStringList& arguments) {
  // The program name goes first, in the place argv[0] has on a real command line.
  const LaunchSwitches switches(QStringList{QStringLiteral("kestrova")} + arguments);
  // The application is built over *account, so the account is created first. End a running
  // application with endRun() before launching again, or this assignment destroys the account
  // beneath it.
  account = std::make_unique<AccountState>(accountSwitches(switches));
  app = std::make_unique<KestrovaMacApp>(*account, switches);
  AppViews::install(*app);
  if (wireUpdater) UpdaterWiring::install(*app, *account, switches);
  app->start();
  ASSERT_TRUE(until([&] { return app->frontWindow() && app->frontWindow()->model(); }));
}

// Takes things down in the reverse of launch order: the application first, then the account it was
// built over. It may run twice or without any launch, as TearDown() calls it whatever the test
// did, hence the null check.
void PersonRoad::endRun() {
  app.reset();
  if (account) account->stopNotices();
  account.reset();
}

void PersonRoad::signUp() {
  ASSERT_TRUE(until([&] { return window().findChild<SignInView*>() != nullptr; }));
  auto* signIn = window().findChild<SignInView*>();
  ASSERT_TRUE(until([&] { return signIn->tab() == QStringLiteral("signup"); })) << "a fresh server opens on sign-up";
  type("signup.invite", server->startCode(), signIn);
  type("signup.email", QString::fromLatin1(email), signIn);
  // The same button serves both steps. This press requests the number, and lastNumber() is read
  // only once sent() has a value, because before that the server has not issued the number for
  // this sign-up.
  click("login.submit", signIn);
  ASSERT_TRUE(until([&] { return signIn->sent().has_value(); })) << why();
  type("signup.number", server->lastNumber(), signIn);
  type("signup.name", QStringLiteral("Admin"), signIn);
  type("signup.password", QString::fromLatin1(password), signIn);
  type("signup.password2", QString::fromLatin1(password), signIn);
  click("login.submit", signIn);
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; })) << why();
  auto* main = window().findChild<MainView*>();
  ASSERT_TRUE(main);
  ASSERT_TRUE(until([&] { return main->pane().centre() == QStringLiteral("start"); }));
}

void PersonRoad::openFile(const QString& path) {
  // The answer is set up before the menu item is triggered, since a modal panel would keep
  // trigger() from returning.
  answer<QFileDialog>("panel.open", [path](QFileDialog& panel) {
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    field->setText(path);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog&>(panel).accept();
  });
  menu("file.open");
  // An opened local file has its path as its id, which tells it apart from a project that was open
  // before.
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->id == path && model().scene() && canvas(); }))
      << why();
}

// The server keeps running across endRun(), so the project is still there, but the new run starts
// signed out and has to go through the sign-in page.
void PersonRoad::reopenFromStart(const QString& projectId) {
  endRun();
  launch();
  ASSERT_TRUE(until([&] { return window().findChild<QLineEdit*>(QStringLiteral("login.email")) != nullptr; }));
  type("login.email", QString::fromLatin1(email));
  type("login.password", QString::fromLatin1(password));
  click("login.submit");
  ASSERT_TRUE(until([&] { return shows() == WindowContent::Shows::main; })) << why();
  // Its row on the start page (which the server's lists may build again meanwhile), clicked.
  const QString row = QStringLiteral("start.recent.") + projectId;
  ASSERT_TRUE(until([&] {
    // A click that already opened the project counts too: opening moves the selection on.
    if (model().selection() == projectId || (model().opened() && model().opened()->id == projectId)) return true;
    if (auto* b = window().findChild<QAbstractButton*>(row); b && b->isVisible() && b->isEnabled())
      QTest::mouseClick(b, Qt::LeftButton);
    // A click alone does not count as success. The next look either sees the selection changed or
    // clicks the row again, in case the list was rebuilt under the first click.
    return false;
  }));
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->id == projectId && canvas() && model().liveState() == QStringLiteral("live"); }))
      << why() << " opened " << (model().opened() ? model().opened()->id.toStdString() : "none") << " live "
      << model().liveState().value_or(QStringLiteral("none")).toStdString() << " canvas " << bool(canvas());
}

void PersonRoad::openFromList(const QString& name) {
  auto* list = window().findChild<QTreeView*>(QStringLiteral("diagrams.list"));
  ASSERT_TRUE(list);
  QModelIndex row;
  ASSERT_TRUE(until([&] {
    const QAbstractItemModel* rows = list->model();
    // Cleared at each look, since an index from an earlier look may no longer fit the model.
    row = {};
    for (int s = 0; s < rows->rowCount() && !row.isValid(); ++s)
      for (int r = 0; r < rows->rowCount(rows->index(s, 0)); ++r) {
        const QModelIndex at = rows->index(r, 0, rows->index(s, 0));
        // The list has two levels, sections and their rows. The accessible text must start with
        // "diagram." too, so another kind of row with the same name is passed over.
        if (at.data().toString() == name && at.data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("diagram."))) row = at;
      }
    return row.isValid() && list->isVisible();
  })) << "no row for " << name.toStdString();
  // A row outside the viewport has a rectangle outside it as well, and the click would miss. The
  // click goes to the viewport because that is the widget in an item view that receives mouse
  // events.
  list->scrollTo(row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
  ASSERT_TRUE(until([&] { return model().scene() && model().scene()->name == name && canvas(); })) << why();
}

void PersonRoad::openSampleForEditing() {
  openFile(sample);
  click("toolbar.edit");
  ASSERT_TRUE(until([&] { return model().editing(); })) << model().notEditable().toStdString();
}

void PersonRoad::newProject(const QString& name) {
  menu("file.newProject");
  NewProjectSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<NewProjectSheet*>()) && sheet->isVisible(); }));
  type("newProject.name", name, sheet);
  click("newProject.create", sheet);
  ASSERT_TRUE(until([&] {
    return model().opened() && model().opened()->name == name && model().opened()->revision && model().scene() && canvas();
  })) << why();
}

void PersonRoad::menu(const char* name) {
  // Only what the menu bar holds counts: a person cannot reach an item that is not on it.
  QAction* action = nullptr;
  const QString wanted = QString::fromUtf8(name);
  // The result of the wait is left unused so that the checks below can tell a missing item from a
  // disabled one.
  until([&] {
    action = nullptr;
    for (QMenu* m : window().menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->objectName() == wanted) action = a;
    return action && action->isEnabled() && action->isVisible();
  });
  ASSERT_TRUE(action) << "the menu bar has no item " << name;
  ASSERT_TRUE(action->isEnabled()) << name << " is disabled";
  action->trigger();
}

void PersonRoad::chord(const QKeySequence& keys) {
  // A person types into the window in front, which the window system has made the active one
  // (the offscreen platform activates nothing again once a dialog closed).
  QWidget& front = window();
  if (QApplication::activeWindow() != &front) {
    front.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&front));
  }
  // Keys go to the focused widget, as from a real keyboard, but only if it belongs to the front
  // window. Otherwise the window itself receives them.
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != &front) target = &front;
  // Only the first combination is sent: a sequence such as "Ctrl+K, Ctrl+S" would press just
  // Ctrl+K.
  const QKeyCombination combination = keys[0];
  QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void PersonRoad::click(const char* name, QWidget* in) {
  // Found afresh at each look: a bar drawn again while the person waits has a new button.
  QWidget& root = in ? *in : window();
  const auto button = [&] { return root.findChild<QAbstractButton*>(QString::fromUtf8(name)); };
  if (!find<QAbstractButton>(root, name)) return;
  ASSERT_TRUE(until([&] {
    QAbstractButton* b = button();
    return b && b->isEnabled() && b->isVisible();
  })) << name;
  QTest::mouseClick(button(), Qt::LeftButton);
}

// Triggers the action directly from the button's menu without popping it up, so no open popup has
// to be dismissed afterwards.
void PersonRoad::accountMenuItem(const char* name) {
  auto* accountMenu = window().findChild<QToolButton*>(QStringLiteral("account.menu"));
  ASSERT_TRUE(accountMenu && accountMenu->menu());
  QAction* item = nullptr;
  for (QAction* a : accountMenu->menu()->actions())
    if (a->objectName() == QLatin1String(name)) item = a;
  ASSERT_TRUE(item && item->isEnabled()) << name;
  item->trigger();
}

void PersonRoad::type(const char* name, const QString& text, QWidget* in) {
  auto* edit = find<QLineEdit>(in ? *in : window(), name);
  if (!edit) return;
  edit->setFocus();
  // Replaces any old text through key events. Unlike setText(), these make the field emit
  // textEdited, so code listening for a person's typing runs.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void PersonRoad::closeRequest(QWidget& w) {
  // What the window manager sends: a close event to the window, which asks its widget.
  QWindow* handle = w.windowHandle();
  // A widget has no window handle until its native window exists, so `w` must be a top-level
  // window that has been shown.
  ASSERT_TRUE(handle);
  QCloseEvent event;
  event.setAccepted(false);
  QApplication::sendEvent(handle, &event);
}

DiagramCanvas* PersonRoad::canvas() const {
  // The canvas a person sees: the visible one of the front window.
  for (DiagramCanvas* c : window().findChildren<DiagramCanvas*>())
    if (c->isVisible()) return c;
  return nullptr;
}

// Without a canvas this gives (0, 0), which looks like a real position, so clickAt() and dragOn()
// check canvas() first.
QPoint PersonRoad::viewOf(QPointF scenePoint) const {
  DiagramCanvas* c = canvas();
  return c ? c->toView(scenePoint).toPoint() : QPoint();
}

// Returns a copy, which stays usable after the scene is redrawn but does not follow later changes.
// With duplicate labels the first shape in scene order wins.
std::optional<SceneShape> PersonRoad::shapeLabelled(const QString& label) const {
  DiagramCanvas* c = canvas();
  if (!c) return std::nullopt;
  for (const SceneShape& s : c->scene().shapes)
    if (s.label == label) return s;
  return std::nullopt;
}

void PersonRoad::clickAt(QPointF scenePoint, Qt::KeyboardModifiers mods, int clicks) {
  DiagramCanvas* c = canvas();
  ASSERT_TRUE(c);
  const QPoint p = viewOf(scenePoint);
  QTest::mouseMove(c, p);
  if (clicks == 2)
    QTest::mouseDClick(c, Qt::LeftButton, mods, p);
  else
    QTest::mouseClick(c, Qt::LeftButton, mods, p);
}

void PersonRoad::dragOn(QPointF from, QPointF to, Qt::KeyboardModifiers mods, const std::function<void()>& during) {
  DiagramCanvas* c = canvas();
  ASSERT_TRUE(c);
  // Both ends are converted before the press, so scrolling or zooming during the drag does not
  // shift the target.
  const QPoint a = viewOf(from), b = viewOf(to);
  // Handling an event, or the `during` callback, may destroy the canvas. The guarded pointer then
  // turns null and the remaining events are dropped.
  QPointer<DiagramCanvas> held(c);
  // Moves with the button held, as QTest::mouseMove does not carry buttons on widgets.
  auto send = [held, mods](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    if (!held) return;
    QMouseEvent e(type, QPointF(p), held->mapToGlobal(QPointF(p)), button, buttons, mods);
    QApplication::sendEvent(held, &e);
  };
  send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  constexpr int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on b. QPoint division rounds,
    // so for a distance of 5 pixels, dividing first would round 0.5 up to 1 and end 10 pixels
    // away.
    send(QEvent::MouseMove, a + (b - a) * i / steps, Qt::NoButton, Qt::LeftButton);
    QTest::qWait(15);
  }
  // Runs with the button still held at the end point, so a test can look at the state in the
  // middle of a drag.
  if (during) during();
  send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

// Returns true at once when nothing is pending, so call it after the action whose edit should be
// waited for.
bool PersonRoad::settled(int ms) const {
  return until([&] { return model().editsPending() == 0; }, ms);
}

// Signs in on first use and keeps that session for later calls. The account must exist by then, so
// signUp() comes first. Being separate from the window's session, it does not depend on the
// application still running.
std::shared_ptr<KestrovaClient> PersonRoad::serverClient() {
  if (!raw)
    raw = await(KestrovaClient::signIn(server->base(), QString::fromLatin1(email), QString::fromLatin1(password), &network));
  return raw;
}

// Downloads the stored project file and parses it, so a test compares against what the server
// holds and not against the window's own copy.
kestrova::Model PersonRoad::serverModel(const QString& projectId) {
  const QByteArray bytes = await(serverClient()->projectFile(projectId)).bytes();
  kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return kestrova::readProject(db, "project.vpp").model;
}

void PersonRoad::shot(const QString& name, QWidget* of) {
  const QString folder = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
  QDir().mkpath(folder);
  // Gives pending repaints time to run before the picture is taken.
  QTest::qWait(150);
  const QString path = QStringLiteral("%1/person-%2.png").arg(folder, name);
  EXPECT_TRUE((of ? of : &window())->grab().save(path)) << path.toStdString();
}

// Streamed into failure messages, possibly when no window has opened yet, so each link is checked
// before model() is used.
std::string PersonRoad::why() const {
  if (!app || !app->frontWindow() || !app->frontWindow()->model()) return {};
  return model().error().value_or(QString()).toStdString();
}

int PersonRoad::runAll(int argc, char** argv) {
  // The platform plugin is loaded by the QApplication constructor, so this has to come before it.
  // A value already set is kept, which lets a person run the tests on a real screen.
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

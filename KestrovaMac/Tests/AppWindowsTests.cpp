// The application's windows: targets kept as JSON and restored after a restart, the front window
// and what menu commands act on, what a window shows, the start-up file for the first window
// only, the theme, and the about box.
#include "ViewsTestSupport.h"
#include "WindowTestSupport.h"

#include "App/AboutView.h"
#include "App/AppearancePortal.h"
#include "App/KestrovaMacApp.h"
#include "Bridge/LaunchSwitches.h"
#include "App/Theme.h"
#include "App/WindowContent.h"
#include "App/WindowTargets.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ViewsTest;

namespace {

// Checks how windows are described by targets, stored as JSON and brought back, and which model
// the menu commands act on. The plain tests call the target, content and theme rules directly with
// tables of cases. The fixture tests build a KestrovaMacApp over one account and a temporary
// settings store, open, close or quit windows, and compare the live windows with what
// WindowTargets::load returns. That store outlives each app object, so dropping one app and
// building another within a test stands for a restart. Views and dialogs are replaced by
// callbacks, which have to be set before the window or dialog that uses them is made.
WindowTarget target(std::optional<QString> project, std::optional<QString> name = std::nullopt,
                    std::optional<QString> local = std::nullopt, std::optional<QString> diagram = std::nullopt,
                    std::optional<std::int64_t> revision = std::nullopt) {
  WindowTarget t;
  t.project = std::move(project);
  t.name = std::move(name);
  t.local = std::move(local);
  t.diagram = std::move(diagram);
  t.revision = revision;
  return t;
}

// A settings store of the test's own, so restored windows are only the test's.
class AppWindows : public ::testing::Test {
protected:
  // The format and path have to be set before the first QSettings is built, because setPath does
  // not affect objects that already exist. After that, each default-constructed QSettings in a
  // test reads and writes the temporary directory.
  void SetUp() override {
    ASSERT_TRUE(settings.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings().clear();
    account = std::make_unique<WindowAccount>();
  }
  // A window closed in a test is deleted later and detaches from the account as it goes: it goes
  // now, while the account lives, not in whichever test next runs the event loop.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // The app receives the account by reference, so the fixture's account has to outlive every app
  // made here. The default argument list holds the program name alone, which means no switches and
  // no files.
  std::unique_ptr<KestrovaMacApp> app(QStringList arguments = {QStringLiteral("kestrova")}) {
    return std::make_unique<KestrovaMacApp>(*account, LaunchSwitches(std::move(arguments)));
  }
  // Reads the targets of the live windows, in the order of windows(). Tests compare this with
  // WindowTargets::load() because the two may differ: a signed-out start can show one window while
  // two stay stored.
  static QList<WindowTarget> targets(const KestrovaMacApp& app) {
    QList<WindowTarget> out;
    for (const WindowRoot* w : app.windows()) out << w->target();
    return out;
  }

  // Members are destroyed in reverse order, so the account goes before the directory that holds
  // its settings is removed.
  QTemporaryDir settings;
  std::unique_ptr<WindowAccount> account;
};

} // namespace

// The project comes before the local path, and a revision counts only together with a project. So
// p1 with revision 7 gives past:p1@r7, p1 with /a.vpp gives p1, revision 7 beside /a.vpp is
// ignored, and revision 7 alone opens nothing.
TEST(AppTargets, OpensNamesTheDocumentOfTheTarget) {
  const struct {
    WindowTarget target;
    std::optional<QString> opens;
  } cases[] = {
      {target("p1", "Shop", std::nullopt, "d1", 7), QStringLiteral("past:p1@r7")},
      {target("p1", "Shop"), QStringLiteral("p1")},
      {target("p1", std::nullopt, "/a.vpp"), QStringLiteral("p1")},
      {target(std::nullopt, std::nullopt, std::nullopt, std::nullopt, 7), std::nullopt},
      {target(std::nullopt, std::nullopt, "/a.vpp", std::nullopt, 7), QStringLiteral("local:/a.vpp")},
      {WindowTarget{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.target.opens(), c.opens);
  const WindowTarget a, b;
  EXPECT_NE(a, b); // the nonce alone tells them apart
  WindowTarget copy = a;
  EXPECT_EQ(copy, a);
}

// Absent fields are left out when writing, and a null reads as absent. The nonce is the one
// required field and must be a UUID. A field of the wrong type refuses the whole target instead of
// being dropped, so revision "7" and 7.5 both fail.
TEST(AppTargets, JsonKeepsPresentFieldsAndRefusesWrongTypes) {
  const WindowTarget empty;
  EXPECT_EQ(WindowTargets::toJson(empty), (nlohmann::json{{"nonce", empty.nonce.toStdString()}}));
  const WindowTarget full = target("p1", "Shop", "/a.vpp", "d1", 7);
  EXPECT_EQ(WindowTargets::fromJson(WindowTargets::toJson(full)), full);

  // A well-formed UUID, so that a refused row carrying it can fail only because of its other
  // field.
  const std::string nonce = "6f1c8a2e-4b7d-4e0a-9a51-0c2f3d4e5f60";
  const struct {
    nlohmann::json value;
    bool reads;
  } cases[] = {
      {{{"nonce", nonce}}, true},
      {{{"nonce", nonce}, {"project", nullptr}, {"revision", nullptr}}, true},
      {{{"project", "p1"}}, false},
      {{{"nonce", "not a uuid"}}, false},
      {{{"nonce", 12}}, false},
      {{{"nonce", nonce}, {"revision", "7"}}, false},
      {{{"nonce", nonce}, {"revision", 7.5}}, false},
      {{{"nonce", nonce}, {"name", 3}}, false},
      {nlohmann::json::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowTargets::fromJson(c.value).has_value(), c.reads) << c.value.dump();
  // A nonce with nothing else is a valid target: it stands for a blank window, which is stored and
  // read like the others but opens no document.
  const auto bare = WindowTargets::fromJson({{"nonce", nonce}});
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->nonce, QString::fromStdString(nonce));
  EXPECT_FALSE(bare->opens());
}

// The starting target holds an old project, name and diagram, so each case also shows that nothing
// stale stays behind. Revision 3 of the open server project is not written to the target; only a
// past revision, here 2, is kept, since a stored revision makes the target open as the past one.
TEST(AppTargets, WhatTheWindowHasOpenIsWrittenBack) {
  // The name is Shop in every case, so the kinds of document differ here only by id and by whether
  // there is a revision.
  auto opened = [](QString id, std::optional<std::int64_t> revision) {
    OpenedProject p;
    p.id = std::move(id);
    p.name = QStringLiteral("Shop");
    p.revision = revision;
    return std::optional<OpenedProject>(p);
  };
  const WindowTarget start = target("old", "Old", std::nullopt, "d0");
  // A server project replaces project and name and clears local.
  EXPECT_EQ(WindowTargets::kept(start, opened("p1", 3), std::nullopt, QStringLiteral("d2")),
            (WindowTarget{start.nonce, "p1", "Shop", std::nullopt, "d2", std::nullopt}));
  // A local file.
  EXPECT_EQ(WindowTargets::kept(start, opened("/a.vpp", std::nullopt), std::nullopt, std::nullopt),
            (WindowTarget{start.nonce, std::nullopt, std::nullopt, "/a.vpp", std::nullopt, std::nullopt}));
  // A past revision.
  EXPECT_EQ(WindowTargets::kept(start, opened("past:p1@r2", std::nullopt), PastRevision{"p1", "Shop", 2, {}}, "d1"),
            (WindowTarget{start.nonce, "p1", "Shop", std::nullopt, "d1", 2}));
  // Nothing open empties all but the nonce; an unsaved new project leaves the target.
  EXPECT_EQ(WindowTargets::kept(start, std::nullopt, std::nullopt, std::nullopt), WindowTarget{start.nonce});
  // The diagram passed in is ignored as well: the result still holds d0, not d9.
  EXPECT_EQ(WindowTargets::kept(start, opened("new:Shop", std::nullopt), std::nullopt, "d9"), start);

  // The identity has the same forms that opens() gives for a target: the bare project id, past:…
  // and local:….
  EXPECT_EQ(WindowTargets::identity(opened("p1", 3)), QStringLiteral("p1"));
  EXPECT_EQ(WindowTargets::identity(opened("past:p1@r2", std::nullopt)), QStringLiteral("past:p1@r2"));
  EXPECT_EQ(WindowTargets::identity(opened("/a.vpp", std::nullopt)), QStringLiteral("local:/a.vpp"));
  EXPECT_EQ(WindowTargets::identity(std::nullopt), std::nullopt);
}

// A -server switch wins over the stored address, which is otherwise used. The session is
// memory-only for -memorySession YES and also for -vpp and -scene, while NO has the same effect as
// leaving the switch out. The uiTest switch does not make the session memory-only by itself.
TEST_F(AppWindows, LaunchSwitchesGiveTheAccountItsServerAndSessionKindWithoutStoringThem) {
  QSettings().setValue(QStringLiteral("server"), QStringLiteral("https://stored.example"));
  const struct {
    QStringList arguments;
    std::optional<QString> server;
    bool memoryOnly;
    bool uiTest;
  } cases[] = {
      {{}, QStringLiteral("https://stored.example"), false, false},
      {{"-server", "http://127.0.0.1:9"}, QStringLiteral("http://127.0.0.1:9"), false, false},
      {{"-memorySession", "YES"}, QStringLiteral("https://stored.example"), true, false},
      {{"-memorySession", "NO"}, QStringLiteral("https://stored.example"), false, false},
      {{"-vpp", "/tmp/a.vpp"}, QStringLiteral("https://stored.example"), true, false},
      {{"-scene", "/tmp/a.json"}, QStringLiteral("https://stored.example"), true, false},
      {{"-uiTest", "YES"}, QStringLiteral("https://stored.example"), false, true},
  };
  for (const auto& c : cases) {
    // The program name goes first because LaunchSwitches expects a full argument list, as main
    // receives it.
    const AccountSwitches switches = accountSwitches(LaunchSwitches(QStringList{QStringLiteral("kestrova")} + c.arguments));
    EXPECT_EQ(switches.server, c.server) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(switches.memoryOnly, c.memoryOnly) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(switches.uiTest, c.uiTest) << c.arguments.join(' ').toStdString();
  }
  // Read, never written.
  const QStringList keys = QSettings().allKeys();
  // All cases share one store, so listing its keys once after the loop would show a write made by
  // any of them. The one key left is the one the test stored itself.
  EXPECT_EQ(keys, QStringList{QStringLiteral("server")});
}

TEST_F(AppWindows, WindowsWithTargetsSurviveARestart) {
  const WindowTarget one = target("p1", "Shop", std::nullopt, "d1");
  const WindowTarget two = target("p2", "Ledger", std::nullopt, std::nullopt, 4);
  {
    // Neither quit() nor close() is called here. Destroying the app with its windows open has to
    // leave both targets stored, unlike closing one window of several, which removes its target.
    auto first = app();
    first->openWindow(one);
    first->openWindow(two);
    EXPECT_EQ(targets(*first), (QList<WindowTarget>{one, two}));
    EXPECT_EQ(first->windows()[0]->size(), QSize(1400, 900));
  } // quitting keeps both

  auto second = app();
  // start() takes the stored targets in order, so the window that opens is the one for p1.
  second->start();
  // Nobody is signed in: one window asks, and the other waits, still stored, for the sign-in.
  EXPECT_EQ(targets(*second), (QList<WindowTarget>{one}));
  // The stored list has to keep targets that have no window yet. Writing only the live windows
  // back would lose p2 before anyone could sign in.
  EXPECT_EQ(WindowTargets::load(), (QList<WindowTarget>{one, two}));
  for (const WindowRoot* w : second->windows()) {
    ASSERT_NE(w->content(), nullptr);
    EXPECT_EQ(w->content()->shows(), WindowContent::Shows::login);
    EXPECT_FALSE(w->model()->opened());
  }
}

TEST_F(AppWindows, ProjectFilesHandedOverAtStartOpenInWindowsOfTheirOwn) {
  // What the desktop entry's "kestrova %F" passes: the files, before any switch.
  EXPECT_EQ(LaunchSwitches({"kestrova", "a.vpp", "b c.vpp", "-server", "http://h", "d.vpp"}).documents(),
            (QStringList{"a.vpp", "b c.vpp"}));
  // This a.vpp follows a switch and its value. Files count only before the first switch, so the
  // list is empty.
  EXPECT_TRUE(LaunchSwitches({"kestrova", "-server", "http://h", "a.vpp"}).documents().isEmpty());

  QTemporaryDir files;
  const QString a = files.filePath(QStringLiteral("a.vpp")), b = files.filePath(QStringLiteral("b c.vpp"));
  // Targets made by start() get new nonces that a test cannot know, so the lists are compared by
  // what they open.
  const auto opens = [](const QList<WindowTarget>& list) {
    QStringList out;
    for (const WindowTarget& t : list) out << t.opens().value_or(QStringLiteral("blank"));
    return out;
  };
  {
    // Nothing from a last run: one window per file (the same file once), and no blank one.
    auto kestrova = app();
    kestrova->start({a, a});
    EXPECT_EQ(opens(targets(*kestrova)), QStringList{"local:" + a});
    // Quitting stores the window for a, and the next block relies on that as its last run.
    kestrova->quit();
  }
  {
    // After the last run's windows, none of them twice, paths made whole. Signed out, the one
    // that asks is the file just asked for; the others wait for the sign-in.
    auto kestrova = app();
    // Relative names are resolved against the working directory, which belongs to the whole
    // process. It is put back right after start() so that later tests do not run in a directory
    // that is about to be deleted.
    const QString was = QDir::currentPath();
    QDir::setCurrent(files.path());
    // Once made whole, a.vpp equals the path already stored, so it gets no second target. Only b
    // is new, and it moves ahead of a.
    kestrova->start({QStringLiteral("a.vpp"), QStringLiteral("b c.vpp")});
    QDir::setCurrent(was);
    EXPECT_EQ(opens(targets(*kestrova)), QStringList{"local:" + b});
    EXPECT_EQ(opens(WindowTargets::load()), (QStringList{"local:" + b, "local:" + a})); // the open one, then the waiting
  }
}

TEST_F(AppWindows, ClosingTheFrontWindowMakesTheOtherTheFront) {
  auto kestrova = app();
  EXPECT_EQ(kestrova->front(), nullptr);
  // With no window open, menu commands still need a model to act on, and commandModel() returns
  // this spare one by reference. front() returns null in the same state, so callers of front()
  // have to check it.
  AppModel& spare = kestrova->commandModel();
  EXPECT_EQ(&kestrova->commandModel(), &spare); // one spare for the process
  EXPECT_EQ(kestrova->menuFlags(), MenuFlags{});

  WindowRoot* a = kestrova->openWindow(target("p1"));
  WindowRoot* b = kestrova->openWindow(target("p2"));
  EXPECT_EQ(kestrova->frontWindow(), b);
  EXPECT_EQ(kestrova->front(), b->model());
  EXPECT_EQ(&kestrova->commandModel(), b->model());

  QApplication::setActiveWindow(a);
  // The change of active window may arrive through the event loop, so the test waits up to two
  // seconds instead of checking at once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return kestrova->frontWindow() == a; }, 2000));
  EXPECT_EQ(&kestrova->commandModel(), a->model());

  int changes = 0;
  // Connected only after a has become the front window, so the count covers nothing but the close
  // below. The move from a to b has to be signalled exactly once.
  QObject::connect(kestrova.get(), &KestrovaMacApp::frontChanged, [&] { ++changes; });
  const WindowTarget kept = b->target();
  a->close();
  EXPECT_EQ(kestrova->frontWindow(), b);
  EXPECT_EQ(kestrova->front(), b->model());
  EXPECT_EQ(changes, 1);
  // The closed window does not come back.
  EXPECT_EQ(WindowTargets::load(), QList<WindowTarget>{kept});
  // Closing the last one is quitting: it comes back.
  b->close();
  EXPECT_EQ(kestrova->frontWindow(), nullptr);
  EXPECT_EQ(WindowTargets::load(), QList<WindowTarget>{kept});
}

// quit() leaves windows() empty and yet both targets stay stored. The windows going away during a
// quit must not count as the user closing them one by one, which would leave only the last target.
TEST_F(AppWindows, QuittingKeepsEveryWindowOpenAtThatTime) {
  auto kestrova = app();
  const WindowTarget one = target("p1"), two = target("p2");
  kestrova->openWindow(one);
  kestrova->openWindow(two);
  kestrova->quit();
  EXPECT_TRUE(kestrova->windows().isEmpty());
  EXPECT_EQ(WindowTargets::load(), (QList<WindowTarget>{one, two}));
}

TEST_F(AppWindows, OnlyTheFirstWindowTakesTheStartUpFile) {
  QList<std::optional<QString>> given;
  auto kestrova = app({QStringLiteral("kestrova"), QStringLiteral("-vpp"), QStringLiteral("/tmp/start.vpp")});
  // Stands in for the main view and records the file it is given. The single entry expected below
  // shows that the second window never asked for a main view.
  kestrova->views.main = [&](AppModel&, QMainWindow&, std::optional<QString> local) -> QWidget* {
    given << local;
    return new QLabel(QStringLiteral("main"));
  };
  WindowRoot* first = kestrova->openWindow();
  WindowRoot* second = kestrova->openWindow();
  // Nobody is signed in, yet the window with the start-up file shows the main view. The second has
  // no file, so it falls back to the sign-in view.
  EXPECT_EQ(first->content()->shows(), WindowContent::Shows::mainWithFile);
  EXPECT_EQ(first->local(), QStringLiteral("/tmp/start.vpp"));
  EXPECT_EQ(second->content()->shows(), WindowContent::Shows::login);
  EXPECT_EQ(given, (QList<std::optional<QString>>{QStringLiteral("/tmp/start.vpp")}));
  EXPECT_TRUE(QSettings().value(QStringLiteral("vpp")).isNull()); // read, never stored
}

TEST_F(AppWindows, TheSceneSwitchShowsTheSceneViewerInEveryWindow) {
  auto kestrova = app({QStringLiteral("kestrova"), QStringLiteral("-scene"), QStringLiteral("/tmp/none.json")});
  int made = 0;
  // The counter reaches two although the second window has the target p1: the scene switch wins
  // over a window's own target. The window's title is taken from the title of the view made here.
  kestrova->views.scene = [&](AppModel&) -> QWidget* {
    ++made;
    auto* label = new QLabel(QStringLiteral("scene"));
    label->setWindowTitle(QStringLiteral("scene — 100%"));
    return label;
  };
  WindowRoot* one = kestrova->openWindow();
  kestrova->openWindow(target("p1"));
  EXPECT_EQ(made, 2);
  EXPECT_EQ(one->content()->shows(), WindowContent::Shows::scene);
  EXPECT_EQ(one->windowTitle(), QStringLiteral("scene — 100%"));
}

TEST_F(AppWindows, ARestoredLocalTargetReopensItsFileKeepsTheDiagramShownAndClosesOnSignOut) {
  QTemporaryDir files;
  const QString path = files.filePath(QStringLiteral("shop.vpp"));
  ASSERT_TRUE(WindowTest::writeBytes(path, RealCore::sampleFile()));
  // The target names a diagram the project does not hold: the window picks one and stores it.
  const WindowTarget stored = target(std::nullopt, std::nullopt, path, QStringLiteral("no-such-diagram"));
  // Stored before the app exists, so start() finds it just as it would find a target from an
  // earlier run.
  WindowTargets::store({stored});
  auto kestrova = app();
  const auto engine = RealCore::start();
  ASSERT_TRUE(engine);
  // Has to be set before start(), which creates the window and its model. The starter hands over
  // the engine that is already running instead of starting another.
  kestrova->setUpModel = [engine](AppModel& model) {
    model.engineStarter = [engine]() -> QCoro::Task<std::shared_ptr<CoreEngine>> { co_return engine; };
  };
  kestrova->start();
  ASSERT_EQ(kestrova->windows().size(), 1);
  WindowRoot* window = kestrova->windows()[0];
  AppModel* model = window->model();
  // Waits for the diagram as well as the project, and also ends on an error, so a failed opening
  // is reported at once and not after the full two minutes.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (model->opened() && model->diagramId()) || model->error(); }, 120000));
  ASSERT_FALSE(model->error()) << model->error()->toStdString();
  EXPECT_EQ(model->opened()->id, path);
  const WindowTarget now = window->target();
  // The nonce stays the same while the diagram is replaced, so the stored entry is updated in
  // place and not joined by a second one.
  EXPECT_EQ(now.nonce, stored.nonce);
  EXPECT_EQ(now.local, path);
  EXPECT_EQ(now.diagram, model->diagramId());
  EXPECT_NE(now.diagram, QStringLiteral("no-such-diagram"));
  EXPECT_EQ(WindowTargets::load(), QList<WindowTarget>{now});

  // Another diagram in the window is written into its target; the same target opens nothing again.
  const auto other = std::find_if(model->opened()->diagrams.begin(), model->opened()->diagrams.end(),
                                  [&](const auto& d) { return d.id != *model->diagramId(); });
  ASSERT_NE(other, model->opened()->diagrams.end());
  // The checks below follow without running the event loop, so the target has to be updated within
  // this call.
  model->setDiagramId(other->id);
  EXPECT_EQ(window->target().diagram, other->id);
  EXPECT_EQ(window->target().local, path);

  // Signing in shows the main view over the open file; signing out closes it, empties the target
  // but for its nonce and goes back to the sign-in view.
  QNetworkAccessManager network;
  // The file is open in the model, but a restored local target does not count as a start-up file.
  // Signed out, the window therefore still shows the sign-in view.
  EXPECT_EQ(window->content()->shows(), WindowContent::Shows::login);
  account->setClient(std::make_shared<KestrovaClient>(Session{QStringLiteral("http://127.0.0.1:9")}, &network));
  EXPECT_EQ(window->content()->shows(), WindowContent::Shows::main);
  EXPECT_EQ(model->opened()->id, path);
  account->setClient(nullptr);
  // The view follows the account at once, but closing the project may take longer, so the test
  // waits for the model before it looks at the target.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !model->opened(); }, 30000));
  EXPECT_EQ(window->target(), WindowTarget{stored.nonce});
  EXPECT_EQ(window->content()->shows(), WindowContent::Shows::login);
}

TEST_F(AppWindows, SettingsActOnTheSpareModelWithNoWindowInFront) {
  auto kestrova = app();
  QList<AppModel*> given;
  // Called each time the settings content is built for a model, so the list shows both how often
  // that happens and for which model.
  kestrova->dialogs.settings = [&](AppModel& model) -> QWidget* {
    given << &model;
    return new QLabel(QStringLiteral("settings"));
  };
  AppModel* spare = &kestrova->commandModel();
  kestrova->showSettings();
  QDialog* settings = kestrova->settingsWindow();
  kestrova->showSettings(); // one window, made once
  EXPECT_EQ(kestrova->settingsWindow(), settings);
  // A window coming to the front takes the open settings over; closing it gives them back.
  WindowRoot* window = kestrova->openWindow();
  AppModel* front = window->model();
  EXPECT_EQ(given, (QList<AppModel*>{spare, front}));
  // The front model has not changed, so showing the settings again builds nothing and the list
  // stays at two.
  kestrova->showSettings();
  EXPECT_EQ(given.size(), 2);
  window->close();
  EXPECT_EQ(given, (QList<AppModel*>{spare, front, spare}));
  // Only the content was rebuilt for each model; the dialog is the same object throughout.
  EXPECT_EQ(kestrova->settingsWindow(), settings);
  EXPECT_EQ(kestrova->settingsWindow()->windowTitle(), QStringLiteral("설정"));
}

// The scene switch comes first, then a local file, then the sign-in state. A local file therefore
// shows the same view whether or not anyone is signed in.
TEST(AppContent, TheFirstMatchChoosesWhatAWindowShows) {
  using S = WindowContent::Shows;
  const struct {
    bool scene, local, signedIn;
    S shows;
  } cases[] = {
      {true, true, true, S::scene},       {false, true, false, S::mainWithFile}, {false, true, true, S::mainWithFile},
      {false, false, false, S::login},    {false, false, true, S::main},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowContent::choose(c.scene, c.local, c.signedIn), c.shows);
}

// With "system" and no answer from the desktop the theme is light. "light" and "dark" ignore the
// desktop's value, even when it says the opposite.
TEST(AppTheme, SystemFollowsTheDesktopAndTheOthersAreFixed) {
  const struct {
    const char* setting;
    std::optional<bool> desktop;
    bool dark;
  } cases[] = {
      {"system", true, true}, {"system", false, false}, {"system", std::nullopt, false},
      {"light", true, false}, {"dark", false, true},    {"dark", std::nullopt, true},
  };
  for (const auto& c : cases) EXPECT_EQ(Theme::isDark(QString::fromUtf8(c.setting), c.desktop), c.dark) << c.setting;
  // The scheme value 0 gives no value rather than false. Under "system" both end up light.
  EXPECT_EQ(AppearancePortal::fromScheme(1), std::optional<bool>(true));
  EXPECT_EQ(AppearancePortal::fromScheme(2), std::optional<bool>(false));
  EXPECT_EQ(AppearancePortal::fromScheme(0), std::nullopt);
  // Compares only the lightness of the window colour with the middle, so shades can be adjusted as
  // long as each palette stays on its own side.
  EXPECT_LT(Theme::dark().color(QPalette::Window).lightnessF(), 0.5);
  EXPECT_GT(Theme::light().color(QPalette::Window).lightnessF(), 0.5);
}

TEST_F(AppWindows, TheAboutBoxIsOneWindow) {
  // An empty version and an empty build number are each replaced by a dash, so the line keeps its
  // shape.
  EXPECT_EQ(AboutView::versionLine(QString(), QString()), QStringLiteral("버전 - (-)"));
  EXPECT_EQ(AboutView::versionLine(QStringLiteral("1.4"), QStringLiteral("212")), QStringLiteral("버전 1.4 (212)"));
  auto kestrova = app();
  kestrova->showAbout();
  QDialog* about = kestrova->aboutWindow();
  ASSERT_NE(about, nullptr);
  kestrova->showAbout();
  EXPECT_EQ(kestrova->aboutWindow(), about);
  EXPECT_EQ(about->findChild<AboutView*>()->width(), 380);
  // Found by its object name, so renaming the label breaks this lookup.
  const auto* version = about->findChild<QLabel*>(QStringLiteral("about.version"));
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->textInteractionFlags() & Qt::TextSelectableByMouse);

  // The theme is part of the shot's name, which keeps the pictures of the two themes apart.
  inBothThemes([](bool, const QString& theme) {
    const Shot shot = shoot(new AboutView(QStringLiteral("1.4"), QStringLiteral("212")), QStringLiteral("app-about-") + theme);
  });
}

#pragma once
// The fixture of the person's roads: the application started through its real entry pieces
// (AccountState, KestrovaMacApp, AppViews) over the real server, run as a child process, and the
// real core, on the offscreen platform. Tests act only as a person does: clicks and drags at
// points of the real canvas, key chords to the focused widget (so the window's own shortcuts
// resolve them), items of the menu bar, buttons and fields found by objectName, close requests
// as the window system sends them. Reading the window model, the canvas or the server to decide
// where to click or what to expect is fine; calling them to act is not.
#include "Await.h"
#include "ServerProcess.h"

#include "Account/AccountState.h"
#include "App/KestrovaMacApp.h"
#include "App/WindowContent.h"
#include "App/WindowRoot.h"
#include "Canvas/DiagramCanvas.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneShape.h"
#include "KestrovaServer/KestrovaClient.h"

#include "ModelBuilder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class PersonRoad : public ::testing::Test {
public:
  // The program's body: the application object, the build folder's core, every test selected.
  static int runAll(int argc, char** argv);

protected:
  static constexpr const char* email = "admin@example.com";
  static constexpr const char* password = "first admin password";

  void SetUp() override;
  // What the server is started with besides its data folder.
  virtual QStringList serverArguments() const { return {}; }
  void TearDown() override;

  // ---- The application ----
  // Starts the application as `kestrova -server <this server> -memorySession YES [extra]` would.
  void launch(const QStringList& extra = {});
  // Starts it with exactly these arguments (after the program's name).
  void launchWith(const QStringList& arguments);
  // The self-updater wired to the next run as the program's entry wires it. Only for one run per
  // process: the updater lives as long as the process and keeps that run's account.
  bool wireUpdater = false;
  // Ends the run as the process would end (the windows' targets stay in the settings).
  void endRun();
  WindowRoot& window() const { return *app->frontWindow(); }
  AppModel& model() const { return *app->frontWindow()->model(); }
  WindowContent::Shows shows() const { return window().content()->shows(); }

  // ---- A person's steps ----
  // The first member signs up in the sign-in view with the server's start code.
  void signUp();
  // File ▸ Open… and the path typed into the open panel.
  void openFile(const QString& path);
  // The sample project (written at set-up) opened and shown on the canvas, edit mode on from the toolbar.
  void openSampleForEditing();
  // A new run: the member signs in again and opens that server project from the start page's
  // recent list (the server must hold it as opened); waits until it is shown and live.
  void reopenFromStart(const QString& projectId);
  // A click on the diagram list's row of the diagram of that name; waits until it is shown.
  void openFromList(const QString& name);
  // A new server project from File ▸ New project… through its sheet, in a window that shows no
  // project; waits until it is shown.
  void newProject(const QString& name);
  // The menu bar's item of that objectName, once it is there and enabled, as a click on it.
  void menu(const char* name);
  // A key chord to the widget that has the focus in the front window (the window when none has
  // it), that window active as the window system leaves the one in front.
  void chord(const QKeySequence& keys);
  // A left click on the button of that objectName (it must be enabled).
  void click(const char* name, QWidget* in = nullptr);
  // The item of that objectName in the toolbar's account menu, chosen (it must be enabled).
  void accountMenuItem(const char* name);
  // The field of that objectName focused, emptied and typed into.
  void type(const char* name, const QString& text, QWidget* in = nullptr);
  // The window system's close request (the title bar's close button, Alt+F4).
  void closeRequest(QWidget& window);

  // ---- The canvas ----
  DiagramCanvas* canvas() const;
  // The view point of a diagram point on the canvas shown now.
  QPoint viewOf(QPointF scenePoint) const;
  // The drawn shape of that label (a table's name) in the scene shown; none when there is none.
  std::optional<SceneShape> shapeLabelled(const QString& label) const;
  // Clicks at a diagram point (double with clicks = 2).
  void clickAt(QPointF scenePoint, Qt::KeyboardModifiers mods = {}, int clicks = 1);
  // A left-button drag between diagram points, with intermediate moves; `during` runs before the release.
  void dragOn(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {}, const std::function<void()>& during = {});
  // Waits until every edit of the window reached the server and came back.
  bool settled(int ms = 20000) const;

  // ---- Panels and alerts ----
  // The shown top-level dialog of that objectName; none while it is not on screen.
  static QDialog* shownDialog(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == QLatin1String(name) && d->isVisible()) return d;
    return nullptr;
  }
  // Answers the modal panel or alert of that objectName (by type) once it shows; again on every
  // tick while it still shows.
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

  // ---- What the server stores (a raw client of the same member) ----
  std::shared_ptr<KestrovaClient> serverClient();
  kestrova::Model serverModel(const QString& projectId);

  // ---- Screens ----
  // build/shots/person-<name>.png of the window (or of the given widget).
  void shot(const QString& name, QWidget* of = nullptr);

  static bool until(const std::function<bool()>& condition, int ms = 20000) { return QTest::qWaitFor(condition, ms); }
  template <typename T = QWidget>
  static T* find(QWidget& root, const char* name) {
    T* w = root.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  std::string why() const;

  QTemporaryDir dir;
  QTemporaryDir settingsDir;
  QString sample; // the sample project file
  QNetworkAccessManager network;
  std::unique_ptr<ServerProcess> server;
  std::unique_ptr<AccountState> account;
  std::unique_ptr<KestrovaMacApp> app;
  std::shared_ptr<KestrovaClient> raw;
};

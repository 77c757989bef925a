#pragma once
// What a document window shows (the scene viewer, the main view or the sign-in view), and the
// link between the window's model and its target: the target is opened when it or the sign-in
// changes, and what the window has open is written back into it. Signing out closes the project.
#include "App/WindowViews.h"
#include "Window/WindowTarget.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class WindowRoot;
class QVBoxLayout;

class WindowContent : public QWidget {
  Q_OBJECT
public:
  enum class Shows { scene, mainWithFile, login, main };

  WindowContent(WindowRoot& root, AppModel& model, std::optional<QString> local, bool sceneMode, WindowViews views,
                QWidget* parent = nullptr);

  Shows shows() const { return shows_; }
  QWidget* view() const { return view_; }
  // The first match wins: scene mode, a start-up file, nobody signed in, else the main view.
  static Shows choose(bool sceneMode, bool hasLocal, bool signedIn);

  // Opens what the target names unless the window shows it already.
  QCoro::Task<void> openTarget();
  // Writes what the window has open back into the target.
  void keepTarget();

private:
  void refresh();
  void rekey();
  void followDiagramKey();
  void followClient();
  QWidget* make(Shows shows);

  WindowRoot& root_;
  AppModel& model_;
  std::optional<QString> local_;
  bool sceneMode_;
  WindowViews views_;
  QVBoxLayout* layout_;
  QWidget* view_ = nullptr;
  Shows shows_ = Shows::login;
  QString taskKey_;
  QString openedKey_;
  bool signedOut_;
};

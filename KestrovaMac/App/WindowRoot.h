#pragma once
// One document window: the target it was opened with (kept up to date with what it shows, so it
// can be restored), its window model, made when the window is first shown, and its content.
// Every way out of the window (its title bar, Ctrl+W, quitting) closes its project first, which
// asks about unsaved local edits (save, don't save, cancel) and drops the server working copy.
#include "App/WindowViews.h"
#include "Window/WindowTarget.h"

#include <QCoro/QCoroTask>

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class WindowAccount;
class WindowContent;

class WindowRoot : public QMainWindow {
  Q_OBJECT
public:
  struct Start {
    WindowAccount* account = nullptr;
    WindowViews views;
    bool sceneMode = false;
    // Hands out the start-up project file to the first window that asks, then none.
    std::function<std::optional<QString>()> takeLocal;
    // Fits a new window model out (its hooks and starters) before the window opens anything.
    std::function<void(AppModel&)> setUpModel;
  };

  WindowRoot(WindowTarget target, Start start, QWidget* parent = nullptr);
  ~WindowRoot() override;

  const WindowTarget& target() const { return target_; }
  // Writes only a different target; an equal one changes nothing.
  void setTarget(const WindowTarget& target);
  // None until the window was first shown.
  AppModel* model() const { return model_.get(); }
  WindowContent* content() const { return content_; }
  const std::optional<QString>& local() const { return local_; }

  // Closes the project (asking about unsaved local edits), then the window. False when the person
  // kept the window (cancelled, or the save did not happen).
  QCoro::Task<bool> leave();

signals:
  void targetChanged();
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  WindowTarget target_;
  Start start_;
  std::unique_ptr<AppModel> model_;
  std::optional<QString> local_;
  WindowContent* content_ = nullptr;
  // The project is being closed on the way out: what the window shows is no longer its target.
  bool leaving_ = false;
  // The project is closed; the next close event closes the window.
  bool going_ = false;
  // The default size was held to the screen once the desktop's frame was known.
  bool fitted_ = false;
  void fitToScreen();
};

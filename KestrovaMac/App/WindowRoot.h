#pragma once
// One document window: the target it was opened with (kept up to date with what it shows, so it
// can be restored), its window model, made when the window is first shown, and its content.
#include "App/WindowViews.h"
#include "Window/WindowTarget.h"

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

signals:
  void targetChanged();
  void activated();
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  WindowTarget target_;
  Start start_;
  std::unique_ptr<AppModel> model_;
  std::optional<QString> local_;
  WindowContent* content_ = nullptr;
};

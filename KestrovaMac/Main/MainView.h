#pragma once
// The content of a signed-in project window: set as the central widget of its QMainWindow, it
// adds the toolbar and the menu bar, keeps the title and subtitle, opens what the model's
// `selection` asks for, accepts dropped project files, copies the menu flags into `menuState`
// (rebuilding the menu bar only when they changed) and presents the sheet that `dialog` names.
// The left columns and the trailing columns are given by their subsystems through setLeading
// and setTrailing.
#include "Main/Later.h"
#include "Main/MainHooks.h"

#include <QWidget>

#include <optional>

class AppModel;
class DiagramPane;
class MainToolbar;
class QHBoxLayout;
class QMainWindow;

class MainView : public QWidget {
  Q_OBJECT
public:
  // `local`: a project file to open when the view is first shown (instead of reloading lists).
  MainView(AppModel& model, QMainWindow& window, std::optional<QString> local = std::nullopt);

  MainHooks hooks;

  DiagramPane& pane() const { return *pane_; }
  MainToolbar& toolbar() const { return *toolbar_; }
  void setLeading(QWidget* columns);
  void setTrailing(QWidget* columns);
  void setHealth(const ServerHealth& health);

  QString subtitle() const;
  // The first dropped path whose extension is vpp, kest or erwin (any case); none refuses.
  static std::optional<QString> droppedProject(const QList<QUrl>& urls);

protected:
  void showEvent(QShowEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

private:
  void watchFlags();
  void rebuildMenus();
  void refreshTitle();
  void openSelection();
  void presentDialog();
  void applyScheme();
  void refreshFlags();

  AppModel& model_;
  QMainWindow& window_;
  std::optional<QString> local_;
  DiagramPane* pane_ = nullptr;
  MainToolbar* toolbar_ = nullptr;
  QHBoxLayout* row_ = nullptr;
  QWidget* leading_ = nullptr;
  QWidget* trailing_ = nullptr;
  bool started_ = false;
  Later flags_{this, [this] { refreshFlags(); }};
  Later menus_{this, [this] { rebuildMenus(); }};
};

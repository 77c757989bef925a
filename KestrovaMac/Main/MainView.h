#pragma once
// The content of a signed-in project window: the central widget of its QMainWindow (or inside the
// one the window has), it adds the toolbar and the menu bar and takes them away again when it goes, keeps the title and subtitle, opens what the model's
// `selection` asks for, accepts dropped project files, copies the menu flags into `menuState`
// (rebuilding the menu bar only when they changed) and presents the sheet that `dialog` names.
// The left columns and the trailing columns are given by their subsystems through setLeading
// and setTrailing; while the inspector is shown, it follows what is picked (InspectorFollow).
#include "Main/Later.h"
#include "Main/MainHooks.h"
#include "Main/MainToolbar.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class DiagramPane;
class QHBoxLayout;
class QMainWindow;

class MainView : public QWidget {
  Q_OBJECT
public:
  // `local`: a project file to open when the view is first shown (instead of reloading lists).
  // `hooks`: filled before the toolbar, the menus and the panes read them.
  MainView(AppModel& model, QMainWindow& window, std::optional<QString> local = std::nullopt, MainHooks hooks = {});
  ~MainView() override;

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
  void resizeEvent(QResizeEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

private:
  void watchFlags();
  void rebuildMenus();
  void refreshTitle();
  void openSelection();
  void presentDialog();
  void refreshFlags();
  // Gives the left columns the room the canvas leaves them: they give way before the canvas does.
  void fitColumns();

  AppModel& model_;
  QMainWindow& window_;
  std::optional<QString> local_;
  DiagramPane* pane_ = nullptr;
  QPointer<MainToolbar> toolbar_;
  QHBoxLayout* row_ = nullptr;
  QWidget* leading_ = nullptr;
  QWidget* trailing_ = nullptr;
  QWidget* doc_ = nullptr;
  bool started_ = false;
  Later flags_{this, [this] { refreshFlags(); }};
  Later menus_{this, [this] { rebuildMenus(); }};
  Later fit_{this, [this] { fitColumns(); }};
};

#pragma once
// The diagram-list column: the open project's diagrams in foldable sections by kind or by model,
// narrowed by a typed filter. The chosen row is the window's diagram both ways; a row with a
// description has a button that shows it beside the diagram; a row's menu opens, describes,
// opens in a new window, renames and deletes. Its own state is only the folded sections and the
// filter text; everything else is read from and written to the window model. The row menu's
// export items come from its maker (the exports live in a folder beside this one).
#include "Window/WindowTarget.h"

#include <QSet>
#include <QWidget>

#include <functional>

class AppModel;
class DiagramSections;
class IconBar;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeView;

class DiagramList : public QWidget {
  Q_OBJECT
public:
  using OpenWindow = std::function<void(const WindowTarget&)>;
  // Fills the row menu's export submenu for one diagram; none leaves it empty.
  using ExportMenu = std::function<void(QMenu& menu, AppModel& model, const QString& diagram)>;
  DiagramList(AppModel& model, OpenWindow openWindow, ExportMenu exportMenu = {}, QWidget* parent = nullptr);

  QTreeView* list() const { return list_; }
  const QSet<QString>& folded() const { return folded_; }

private:
  void fill();
  void follow();
  void placeholder();
  void headerEnabled();
  void docButtons();
  void foldAll();
  void expandAll();
  void menuAt(const QPoint& at);

  AppModel& model_;
  OpenWindow openWindow_;
  ExportMenu exportMenu_;
  QSet<QString> folded_;
  DiagramSections* sections_;
  IconBar* modes_;
  QToolButton* fold_;
  QToolButton* unfold_;
  QStackedWidget* pages_;
  QWidget* empty_ = nullptr;
  QTreeView* list_;
  QLineEdit* filter_;
  QLabel* count_;
  bool filling_ = false;
};

#pragma once
// The projects tab: the window's recent entries in a favourites and a recent section, filtered by
// the field under the list, with the projects menu beside the filter. Choosing a row other than
// the open project reopens it in this window; the open project's row follows the window.
#include "Window/RecentFile.h"
#include "Window/WindowTarget.h"

#include <QWidget>

#include <functional>

class AppModel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class ProjectNavigator : public QWidget {
  Q_OBJECT
public:
  using OpenWindow = std::function<void(const WindowTarget&)>;
  ProjectNavigator(AppModel& model, OpenWindow openWindow, QWidget* parent = nullptr);

  QTreeWidget* list() const { return list_; }
  QLineEdit* filter() const { return filter_; }
  QMenu* projectsMenu() const { return menu_; }
  // The context menu of an entry (the caller owns it).
  QMenu* menuFor(const RecentFile& entry, QWidget* parent);
  // Shows a file in the file manager; replaceable for tests.
  std::function<void(const QString& path)> showFile;

private:
  void fill();
  void follow();
  void chosen(QTreeWidgetItem* item);
  void refreshMenu();
  bool signedIn() const;

  AppModel& model_;
  OpenWindow openWindow_;
  QStackedWidget* pages_;
  QTreeWidget* list_;
  QLineEdit* filter_;
  QMenu* menu_;
  bool following_ = false;
};

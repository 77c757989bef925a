#pragma once
// Folder Navigator/: the navigator column (projects, model tree, find) and the inline edit forms on
// the canvas. It may include Views, Bridge, Canvas, Edit and Window (the window model AppModel),
// Kit and the core; no other subsystem.
//
// The navigator column: a band with the three tabs (projects, model, find) and the fold button,
// and under it the chosen tab, following the window model's `navigator`.
#include "Navigator/ProjectNavigator.h"

#include <QWidget>

class AppModel;
class IconBar;
class QStackedWidget;

class NavigatorColumn : public QWidget {
  Q_OBJECT
public:
  NavigatorColumn(AppModel& model, ProjectNavigator::OpenWindow openWindow, QWidget* parent = nullptr);

  IconBar* tabs() const { return tabs_; }
  QStackedWidget* pages() const { return pages_; }

private:
  AppModel& model_;
  IconBar* tabs_;
  QStackedWidget* pages_;
};

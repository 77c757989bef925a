#pragma once
// A menu item that runs one closure with values captured when its menu was built, so it works
// without the focus chain. Closures of canvas menus hold the canvas weakly and do nothing once it
// is gone.
#include <QAction>

#include <functional>

class ActionItem : public QAction {
  Q_OBJECT
public:
  ActionItem(const QString& title, std::function<void()> run, QObject* parent);

  std::function<void()> run;
};

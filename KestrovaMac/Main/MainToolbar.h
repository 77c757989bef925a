#pragma once
// The project window's toolbar: the left-columns fold and the ribbon's tab selector at the
// leading edge; edit mode, insert, undo, redo, the assistant, diagram colours, theme,
// the badges of the other members present, the notices bell, server status, the account menu and
// the inspector switch at the trailing edge.
#include "Main/MainHooks.h"

#include "Main/Later.h"

#include <QToolBar>
#include <QToolButton>

class AppModel;

class MainToolbar : public QToolBar {
  Q_OBJECT
public:
  MainToolbar(AppModel& model, MainHooks& hooks, QWidget* parent = nullptr);

  // The server's state, as the account's health check reports it.
  void setHealth(const ServerHealth& health);

private:
  void rebuild();
  QToolButton* button(const char* id, const QString& text, const QString& symbol, const QString& tip);

  AppModel& model_;
  MainHooks& hooks_;
  ServerHealth health_;
  Later schedule_{this, [this] { rebuild(); }};
};

#pragma once
// The one-line bar at the foot of the diagram pane: the diagram's kind, name and shape count on
// the left; edit mode, the live state, comments, API document, 3D, fit, 100% and the zoom on the
// right.
#include "Main/Later.h"

#include <QWidget>

class AppModel;
class DiagramCanvas;
class QHBoxLayout;
struct MainHooks;

class DiagramBar : public QWidget {
  Q_OBJECT
public:
  DiagramBar(AppModel& model, MainHooks& hooks, std::function<DiagramCanvas*()> canvas, QWidget* parent = nullptr);
  static constexpr int height = 30;

private:
  void rebuild();

  AppModel& model_;
  MainHooks& hooks_;
  std::function<DiagramCanvas*()> canvas_;
  QHBoxLayout* layout_ = nullptr;
  Later schedule_{this, [this] { rebuild(); }};
};

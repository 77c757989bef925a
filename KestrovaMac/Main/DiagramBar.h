#pragma once
// The one-line bar at the foot of the diagram pane: the diagram's kind, name and shape count on
// the left; edit mode, the live state, comments, API document, 3D, fit, 100% and the zoom on the
// right. A bar too narrow for all of them gives up the less needed controls rather than
// clipping their texts.
#include "Main/Later.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class AppModel;
class DiagramCanvas;
class QHBoxLayout;
struct MainHooks;

class DiagramBar : public QWidget {
  Q_OBJECT
public:
  DiagramBar(AppModel& model, MainHooks& hooks, std::function<DiagramCanvas*()> canvas, QWidget* parent = nullptr);
  static constexpr int height = 30;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void rebuild();
  // Shows every control, then hides them in the order of `spare_` until the rest fits.
  void fitWidth();

  AppModel& model_;
  MainHooks& hooks_;
  std::function<DiagramCanvas*()> canvas_;
  QHBoxLayout* layout_ = nullptr;
  std::vector<QPointer<QWidget>> spare_; // first given up first
  Later schedule_{this, [this] { rebuild(); }};
};

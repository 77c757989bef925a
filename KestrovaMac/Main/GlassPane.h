#pragma once
// The translucent backing of the window's floating panels, bars and pills: the window colour,
// mostly opaque, in a rounded rectangle or a capsule, with a hairline edge. A widget that is a
// glass pane lays its children out inside and draws the backing under them.
#include <QWidget>

class GlassPane : public QWidget {
public:
  // radius < 0: a capsule (half the height).
  explicit GlassPane(qreal radius = -1, QWidget* parent = nullptr);
  void setRadius(qreal radius);

  static void paint(QPainter& p, const QRectF& rect, qreal radius, const QPalette& palette);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  qreal radius_;
};

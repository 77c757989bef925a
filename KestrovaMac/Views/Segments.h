#pragma once
// The look of segmented pickers: the faint capsule track behind a row of segments, the raised
// thumb behind the chosen one, and the glass row that groups panels into one surface.
#include <QWidget>

class QPainter;

// A container that lays its content 3 px inside a faint capsule.
class SegmentTrack : public QWidget {
  Q_OBJECT
public:
  explicit SegmentTrack(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent*) override;
};

namespace SegmentThumb {
// White in light, faint white in dark, with a soft shadow below; nothing when not on.
void paint(QPainter& painter, const QRectF& rect, bool on, bool dark);
} // namespace SegmentThumb

// Without a glass effect on this platform the row shows its content as built, adding no layout.
class GlassRow : public QWidget {
  Q_OBJECT
public:
  GlassRow(double spacing, QWidget* content, QWidget* parent = nullptr);
  double spacing() const { return spacing_; }

private:
  double spacing_;
};

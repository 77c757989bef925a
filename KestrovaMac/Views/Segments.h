#pragma once
// The look of segmented pickers: the faint capsule track behind a row of segments, the raised
// thumb behind the chosen one, and the glass row that groups panels into one surface.
#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

class QPainter;

// A container that lays its content 3 px inside a faint capsule, 2 px apart. The segmented
// controls (SegStrip, IconBar) keep their checkable segments in its exclusive button group, so
// at most one segment is chosen and a press of any segment is reported, the chosen one's too.
class SegmentTrack : public QWidget {
  Q_OBJECT
public:
  explicit SegmentTrack(QWidget* parent = nullptr);

  // Appends a segment standing for id.
  void add(QAbstractButton* segment, const QVariant& id);
  // Removes and deletes every segment.
  void clear();
  // Checks the segment of id; none is checked when no segment stands for it.
  void choose(const QVariant& id);
  QList<QAbstractButton*> segments() const;

signals:
  void pressed(const QVariant& id);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QButtonGroup* group_;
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

#pragma once
// The look of one tag: a small capsule, filled in the accent colour when on, outlined when off.
// The tag bar, the rows (painted) and the tag editor (as buttons) draw tags with it.
#include <QAbstractButton>
#include <QRectF>

class QPainter;

namespace TagChip {
// The chip's size for a label (caption semibold, 7 px at the sides, 1 px above and below).
QSizeF size(const QString& label);
QFont font();
void paint(QPainter& painter, const QRectF& rect, const QString& label, bool on, const QWidget* in);
} // namespace TagChip

// A clickable chip: the tag bar's tags and the editor's suggestions.
class TagChipButton : public QAbstractButton {
  Q_OBJECT
public:
  TagChipButton(QString label, bool on, QWidget* parent = nullptr);
  void setOn(bool on);
  bool on() const { return on_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent*) override;

private:
  bool on_;
};

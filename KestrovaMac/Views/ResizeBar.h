#pragma once
// The mouse strip under a column grip: reports the horizontal distance since the button went
// down (in window coordinates, which stay put while the strip moves with the column edge), the
// end of a drag, a double click and hovering. Every callback may be left empty.
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class ResizeBar : public QWidget {
  Q_OBJECT
public:
  explicit ResizeBar(QWidget* parent = nullptr);

  std::function<void(double)> onDrag;
  std::function<void()> onEnd;
  std::function<void()> onReset;
  std::function<void(bool)> onHover;

  bool dragging() const { return start_.has_value(); }
  QSize sizeHint() const override { return {9, 9}; }

protected:
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void hover(bool on);

  std::optional<QPointF> start_;
};

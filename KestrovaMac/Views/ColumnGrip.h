#pragma once
// The draggable grip at a column's edge: a separator line (hidden at a panel's outer edge), the
// mouse strip and an indicator capsule that lengthens while hovered or dragged. Dragging changes
// the bound width within its range; a double click returns it to the ideal width.
#include <QWidget>

#include <functional>
#include <optional>

class ResizeBar;

class ColumnGrip : public QWidget {
  Q_OBJECT
public:
  struct Range {
    double min, ideal, max;
  };
  struct Binding {
    std::function<double()> get;
    std::function<void(double)> set;
  };

  // what: the column's name for the tooltip; id: the strip's object name. trailing: the column
  // lies on the far side, so dragging towards the leading side widens it. onEnd runs after a drag
  // and after a reset.
  ColumnGrip(Binding width, Range range, const QString& what, const QString& id, bool edge, bool trailing,
             std::function<void()> onEnd, QWidget* parent = nullptr);

  ResizeBar* bar() const { return bar_; }
  bool hovered() const { return hover_; }
  std::optional<double> start() const { return start_; }
  // The width for a drag of dx from a start width, within the range.
  static double dragged(double start, double dx, bool trailing, Range range);
  // A column's width in a narrow window: the chosen width, at most `cap` (none: no cap), never
  // below the least width (or the chosen one, when that is smaller).
  static int capped(int chosen, int least, std::optional<int> cap);

protected:
  void paintEvent(QPaintEvent*) override;

private:
  Binding width_;
  Range range_;
  bool edge_;
  bool trailing_;
  std::function<void()> onEnd_;
  std::optional<double> start_;
  bool hover_ = false;
  ResizeBar* bar_;
};

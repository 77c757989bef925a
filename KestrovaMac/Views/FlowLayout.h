#pragma once
// A layout that places its items left to right at their ideal sizes and wraps onto further lines
// when the width runs out, like words in a paragraph. `spacing` is both the gap between items and
// between lines; an item wider than the line stays alone on it, unshrunk.
#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace FlowRules {
// The size the items need: the given width (or, without one, the widest line) by the lines' height.
QSizeF size(const QList<QSizeF>& items, double spacing, std::optional<double> width);
// Each item's rectangle in the bounds, in order.
QList<QRectF> place(const QList<QSizeF>& items, double spacing, const QRectF& bounds);
} // namespace FlowRules

class FlowLayout : public QLayout {
  Q_OBJECT
public:
  explicit FlowLayout(double spacing, QWidget* parent = nullptr);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

private:
  QList<QSizeF> ideals() const;

  double gap_;
  QList<QLayoutItem*> items_;
};

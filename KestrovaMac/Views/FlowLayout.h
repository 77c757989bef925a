#pragma once
// A layout that places its items left to right at their ideal sizes and wraps onto further lines
// when the width runs out, like words in a paragraph. `spacing` is both the gap between items and
// between lines; an item wider than the line stays alone on it, unshrunk. `WrapRow` is the same
// with its own gap between lines and each item centred vertically in its line.
#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace FlowRules {
struct Gaps {
  double item = 0, line = 0;
  bool centred = false; // items centred vertically in their line, else on its top
};
// The size the items need: the given width (or, without one, the widest line) by the lines' height.
QSizeF size(const QList<QSizeF>& items, Gaps gaps, std::optional<double> width);
// Each item's rectangle in the bounds, in order.
QList<QRectF> place(const QList<QSizeF>& items, Gaps gaps, const QRectF& bounds);
inline QSizeF size(const QList<QSizeF>& items, double spacing, std::optional<double> width) {
  return size(items, Gaps{spacing, spacing}, width);
}
inline QList<QRectF> place(const QList<QSizeF>& items, double spacing, const QRectF& bounds) {
  return place(items, Gaps{spacing, spacing}, bounds);
}
} // namespace FlowRules

class FlowLayout : public QLayout {
  Q_OBJECT
public:
  explicit FlowLayout(double spacing, QWidget* parent = nullptr);
  FlowLayout(FlowRules::Gaps gaps, QWidget* parent = nullptr);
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

  FlowRules::Gaps gaps_;
  QList<QLayoutItem*> items_;
};

class WrapRow : public FlowLayout {
public:
  WrapRow(double spacing, double lineSpacing, QWidget* parent = nullptr)
      : FlowLayout(FlowRules::Gaps{spacing, lineSpacing, true}, parent) {}
};

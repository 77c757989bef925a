#include "Views/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <limits>

namespace FlowRules {

QSizeF size(const QList<QSizeF>& items, double spacing, std::optional<double> width) {
  const double available = width.value_or(std::numeric_limits<double>::infinity());
  double x = 0, y = 0, line = 0, widest = 0;
  for (const QSizeF& item : items) {
    if (x > 0 && x + item.width() > available) {
      y += line + spacing;
      x = 0;
      line = 0;
    }
    line = std::max(line, item.height());
    widest = std::max(widest, x + item.width());
    x += item.width() + spacing;
  }
  return {width.value_or(widest), y + line};
}

QList<QRectF> place(const QList<QSizeF>& items, double spacing, const QRectF& bounds) {
  QList<QRectF> out;
  double x = bounds.left(), y = bounds.top(), line = 0;
  for (const QSizeF& item : items) {
    if (x > bounds.left() && x + item.width() > bounds.right()) {
      x = bounds.left();
      y += line + spacing;
      line = 0;
    }
    out << QRectF(QPointF(x, y), item);
    x += item.width() + spacing;
    line = std::max(line, item.height());
  }
  return out;
}

} // namespace FlowRules

FlowLayout::FlowLayout(double spacing, QWidget* parent) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_ << item; }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

QList<QSizeF> FlowLayout::ideals() const {
  QList<QSizeF> out;
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) out << QSizeF(item->sizeHint());
  return out;
}

int FlowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const double inner = width - m.left() - m.right();
  return int(std::ceil(FlowRules::size(ideals(), gap_, inner).height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  const QSizeF one = FlowRules::size(ideals(), gap_, std::nullopt);
  return QSize(int(std::ceil(one.width())), int(std::ceil(one.height()))).grownBy(m);
}

QSize FlowLayout::minimumSize() const {
  // As narrow as the widest item.
  QSize widest;
  for (const QSizeF& s : ideals()) widest = widest.expandedTo(s.toSize());
  return widest.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRectF inner = QRectF(rect).marginsRemoved(QMarginsF(contentsMargins()));
  const QList<QRectF> placed = FlowRules::place(ideals(), gap_, inner);
  qsizetype i = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    item->setGeometry(placed[i++].toRect());
  }
}

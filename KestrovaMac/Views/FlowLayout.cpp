/*
 * Wraps items onto lines in two layers. FlowRules does the arithmetic on plain sizes, and
 * FlowLayout feeds it the size hints of its items and applies the resulting rectangles. Both
 * size() and place() break lines through the same lines() helper, so the height promised by
 * heightForWidth() fits the placement made in setGeometry() for the same width.
 */
#include "Views/FlowLayout.h"

#include <QWidget>

#include <algorithm>
#include <limits>

namespace FlowRules {
namespace {

// The items broken into lines for the width: each line's first item and its height.
struct Line {
  // A line ends where the next one's `first` begins, or at the end of the items.
  qsizetype first = 0;
  double height = 0;
};
QList<Line> lines(const QList<QSizeF>& items, double spacing, double width) {
  QList<Line> out;
  double x = 0;
  for (qsizetype i = 0; i < items.size(); ++i) {
    // The first item of a line never breaks, however wide it is.
    if (out.isEmpty() || (x > 0 && x + items[i].width() > width)) {
      out.push_back({i, 0});
      x = 0;
    }
    out.back().height = std::max(out.back().height, items[i].height());
    x += items[i].width() + spacing;
  }
  return out;
}

} // namespace

QSizeF size(const QList<QSizeF>& items, Gaps gaps, std::optional<double> width) {
  // No width means an infinite one, which keeps all items on a single line.
  const QList<Line> broken = lines(items, gaps.item, width.value_or(std::numeric_limits<double>::infinity()));
  double height = 0, widest = 0;
  for (qsizetype k = 0; k < broken.size(); ++k) {
    const qsizetype end = k + 1 < broken.size() ? broken[k + 1].first : items.size();
    double w = 0;
    // Gaps count only between items, so no trailing gap widens the line.
    for (qsizetype i = broken[k].first; i < end; ++i) w += items[i].width() + (i > broken[k].first ? gaps.item : 0);
    widest = std::max(widest, w);
    height += broken[k].height + (k > 0 ? gaps.line : 0);
  }
  return {width.value_or(widest), height};
}

QList<QRectF> place(const QList<QSizeF>& items, Gaps gaps, const QRectF& bounds) {
  const QList<Line> broken = lines(items, gaps.item, bounds.width());
  QList<QRectF> out;
  double y = bounds.top();
  for (qsizetype k = 0; k < broken.size(); ++k) {
    const qsizetype end = k + 1 < broken.size() ? broken[k + 1].first : items.size();
    double x = bounds.left();
    for (qsizetype i = broken[k].first; i < end; ++i) {
      // A 10 high item in a 20 high line is moved down by 5 when centred.
      const double top = gaps.centred ? y + (broken[k].height - items[i].height()) / 2 : y;
      out << QRectF(QPointF(x, top), items[i]);
      x += items[i].width() + gaps.item;
    }
    y += broken[k].height + gaps.line;
  }
  return out;
}

} // namespace FlowRules

FlowLayout::FlowLayout(double spacing, QWidget* parent) : FlowLayout(FlowRules::Gaps{spacing, spacing}, parent) {}

FlowLayout::FlowLayout(FlowRules::Gaps gaps, QWidget* parent) : QLayout(parent), gaps_(gaps) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its item objects, so it deletes them here; takeAt(0) returns null once the list
// is empty and ends the loop.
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
  // Empty items, such as those of hidden widgets, take no space or gap. setGeometry() must skip
  // the same ones, or its rectangles would go to the wrong items.
  for (QLayoutItem* item : items_)
    if (!item->isEmpty()) out << QSizeF(item->sizeHint());
  return out;
}

int FlowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const double inner = width - m.left() - m.right();
  // Rounded up so that a fractional height does not cut the last line.
  return int(std::ceil(FlowRules::size(ideals(), gaps_, inner).height())) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  const QSizeF one = FlowRules::size(ideals(), gaps_, std::nullopt);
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
  const QList<QRectF> placed = FlowRules::place(ideals(), gaps_, inner);
  qsizetype i = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // The index moves only for items that are not empty: with the middle of three hidden, the
    // third gets placed[1].
    item->setGeometry(placed[i++].toRect());
  }
}

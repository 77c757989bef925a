/*
 * Lays out a grip and a panel side by side and keeps the panel's fixed width in step with a bound
 * value. The bound width is read afresh in fitWidth(), where the cap and the least width are
 * applied, so the cap never changes the stored choice.
 */
#include "Views/TrailingColumn.h"

#include "Views/Look.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QMargins outside(0, 6, 8, 8);
}

TrailingColumn::TrailingColumn(QWidget* panel, ColumnGrip::Binding width, ColumnGrip::Range range, const QString& what,
                               const QString& id, std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent), panel_(panel), width_(width.get), least_(int(std::lround(range.min))) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(outside);
  row->setSpacing(0);
  // width_ already holds its own copy of the getter, so the binding can be moved away here.
  grip_ = new ColumnGrip(std::move(width), range, what, id, true, true, std::move(onEnd), this);
  row->addWidget(grip_);
  panel_->setParent(this);
  row->addWidget(panel_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  fitWidth();
}

void TrailingColumn::fitWidth() {
  const int chosen = int(std::lround(width_()));
  panel_->setFixedWidth(ColumnGrip::capped(chosen, least_, cap_));
}

// The left margin is 0, so a grip of 10 would give 18.
int TrailingColumn::frame() const { return outside.left() + outside.right() + grip_->minimumWidth(); }

void TrailingColumn::setCap(std::optional<int> cap) {
  if (cap == cap_) return;
  cap_ = cap;
  fitWidth();
}

void TrailingColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::sidePane(p, this, QRectF(rect().marginsRemoved(outside)));
}

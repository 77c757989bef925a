#include "Views/Segments.h"

#include "Views/Look.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

SegmentTrack::SegmentTrack(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  // An empty track is the bare capsule: 3 px around nothing.
  setMinimumSize(6, 6);
}

void SegmentTrack::add(QAbstractButton* segment, const QVariant& id) {
  segment->setParent(this);
  segment->setCheckable(true);
  segment->setProperty("itemId", id);
  group_->addButton(segment);
  connect(segment, &QAbstractButton::clicked, this, [this, id] {
    choose(id);
    emit pressed(id);
  });
  layout()->addWidget(segment);
}

void SegmentTrack::clear() {
  for (QAbstractButton* b : segments()) {
    group_->removeButton(b);
    delete b;
  }
}

void SegmentTrack::choose(const QVariant& id) {
  // An exclusive group keeps its checked button checked; let go of it to check none.
  group_->setExclusive(false);
  for (QAbstractButton* b : segments()) b->setChecked(b->property("itemId") == id);
  group_->setExclusive(true);
}

QList<QAbstractButton*> SegmentTrack::segments() const { return group_->buttons(); }

void SegmentTrack::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::capsule(p, QRectF(rect()), Look::primary(this, 0.07));
}

namespace SegmentThumb {
void paint(QPainter& p, const QRectF& rect, bool on, bool dark) {
  if (!on) return; // a clear capsule with a clear shadow
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double r = rect.height() / 2;
  // the shadow: black at 0.14, 1 px down, softened over 2 px
  for (int i = 2; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, int(255 * 0.14 / (i + 1))));
    p.drawRoundedRect(rect.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5), r + i * 0.5, r + i * 0.5);
  }
  p.setBrush(dark ? QColor(255, 255, 255, int(255 * 0.17)) : QColor(Qt::white));
  p.drawRoundedRect(rect, r, r);
  p.restore();
}
} // namespace SegmentThumb

GlassRow::GlassRow(double spacing, QWidget* content, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (content) layout->addWidget(content);
}

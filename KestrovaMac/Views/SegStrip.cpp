/*
 * Shows a row of exclusive text segments, built as SegStripButtons on a SegmentTrack. SegStrip
 * keeps the items and the chosen id, while the track keeps the buttons, their checked state and
 * their clicks. A click comes back through the track's pressed signal and goes on to
 * selectionChanged and the pick callback; setSelection and setItems change the state without
 * either.
 */
#include "Views/SegStrip.h"

#include "Views/DbMark.h"
#include "Views/Dialects.h"
#include "Views/Look.h"
#include "Views/Segments.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr int markSize = 11;
}

SegStripButton::SegStripButton(const SegStrip::Item& item, QWidget* parent) : QToolButton(parent), mark_(item.mark) {
  setText(item.label);
  setAccessibleName(item.label);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

QFont SegStripButton::labelFont(bool chosen) const {
  QFont f = Look::font(Look::Text::callout, chosen ? QFont::DemiBold : QFont::Normal);
  return f;
}

QSize SegStripButton::sizeHint() const {
  // Room for the chosen weight, so that choosing moves nothing.
  int w = QFontMetrics(labelFont(true)).horizontalAdvance(text()) + 2 * 10;
  // The 11 px mark and its 5 px gap, the same sum paintEvent sets aside when it centres the
  // content.
  if (mark_) w += markSize + 5;
  return {w, QFontMetrics(labelFont(true)).height() + 2 * 4};
}

void SegStripButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  SegmentThumb::paint(p, QRectF(rect()), isChecked(), Look::dark(this));
  const QColor ink = isChecked() ? Look::primary(this) : Look::secondary(this);
  const QFont font = labelFont(isChecked());
  const int textWidth = QFontMetrics(font).horizontalAdvance(text());
  // Mark and text are centred as one group: in a 100 px button with a 40 px text and a mark, x is
  // (100 - 40 - 16) / 2 = 22, and the text starts at 38.
  double x = (width() - textWidth - (mark_ ? markSize + 5 : 0)) / 2.0;
  if (mark_) {
    DbMark::paint(p, QRectF(x, (height() - markSize) / 2.0, markSize * 0.85, markSize), Dialects::color(*mark_, this));
    x += markSize + 5;
  }
  p.setPen(ink);
  p.setFont(font);
  p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

SegStrip::SegStrip(QList<Item> items, QVariant selection, QString prefix, std::function<void(const QVariant&)> pick,
                   QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selection_(std::move(selection)), prefix_(std::move(prefix)),
      pick_(std::move(pick)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  track_ = new SegmentTrack(this);
  layout->addWidget(track_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The selection is written first, so the callback sees the new value.
  connect(track_, &SegmentTrack::pressed, this, [this](const QVariant& id) {
    selection_ = id;
    emit selectionChanged(id);
    if (pick_) pick_(id);
  });
  rebuild();
}

void SegStrip::setSelection(const QVariant& id) {
  selection_ = id;
  track_->choose(id);
}

void SegStrip::setItems(QList<Item> items, QVariant selection) {
  items_ = std::move(items);
  selection_ = std::move(selection);
  rebuild();
}

QList<QAbstractButton*> SegStrip::buttons() const { return track_->segments(); }

void SegStrip::rebuild() {
  // This deletes the old buttons, so pointers taken from buttons() earlier are no longer valid.
  track_->clear();
  for (const Item& item : items_) {
    auto* button = new SegStripButton(item, track_);
    button->setObjectName(prefix_ + QLatin1Char('.') + item.id.toString());
    track_->add(button, item.id);
  }
  // An id that matches no item leaves every segment unchecked, yet selection() still returns it.
  track_->choose(selection_);
}

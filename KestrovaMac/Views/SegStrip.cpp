#include "Views/SegStrip.h"

#include "Views/Look.h"
#include "Views/Segments.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int markSize = 12;
}

SegStripButton::SegStripButton(const SegStrip::Item& item, QWidget* parent) : QAbstractButton(parent), mark_(item.mark) {
  setCheckable(true);
  setText(item.label);
  setAccessibleName(item.label);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

QColor SegStripButton::markColor(const QString& dialect) {
  if (dialect == u"postgresql") return QColor(0x33, 0x67, 0x91);
  if (dialect == u"oracle") return QColor(0xc7, 0x4b, 0x3a);
  if (dialect == u"mysql") return QColor(0x00, 0x75, 0x8f);
  return QColor(0x6e, 0x6e, 0x73);
}

QFont SegStripButton::labelFont(bool chosen) const {
  QFont f = Look::font(Look::Text::callout, chosen ? QFont::DemiBold : QFont::Normal);
  return f;
}

QSize SegStripButton::sizeHint() const {
  // Room for the chosen weight, so that choosing moves nothing.
  int w = QFontMetrics(labelFont(true)).horizontalAdvance(text()) + 2 * 10;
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
  double x = (width() - textWidth - (mark_ ? markSize + 5 : 0)) / 2.0;
  if (mark_) {
    // A database drum: a cylinder with its top ellipse, in the dialect's colour.
    const QColor c = markColor(*mark_);
    const QRectF r(x, (height() - markSize) / 2.0, markSize * 0.85, markSize);
    const double cap = r.height() * 0.28;
    QPainterPath body;
    body.moveTo(r.left(), r.top() + cap / 2);
    body.lineTo(r.left(), r.bottom() - cap / 2);
    body.arcTo(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180, 180);
    body.lineTo(r.right(), r.top() + cap / 2);
    body.arcTo(QRectF(r.left(), r.top(), r.width(), cap), 0, -180);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(body);
    p.setBrush(c.lighter(150));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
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
  rebuild();
}

void SegStrip::setSelection(const QVariant& id) {
  selection_ = id;
  for (QAbstractButton* b : buttons()) b->setChecked(b->property("itemId") == id);
}

void SegStrip::setItems(QList<Item> items, QVariant selection) {
  items_ = std::move(items);
  selection_ = std::move(selection);
  rebuild();
}

QList<QAbstractButton*> SegStrip::buttons() const {
  return track_->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void SegStrip::rebuild() {
  for (QAbstractButton* b : buttons()) delete b;
  auto* row = static_cast<QHBoxLayout*>(track_->layout());
  for (const Item& item : items_) {
    auto* button = new SegStripButton(item, track_);
    button->setObjectName(prefix_ + QLatin1Char('.') + item.id.toString());
    button->setProperty("itemId", item.id);
    button->setChecked(item.id == selection_);
    connect(button, &QAbstractButton::clicked, this, [this, id = item.id] {
      setSelection(id);
      emit selectionChanged(id);
      if (pick_) pick_(id);
    });
    row->addWidget(button);
  }
  track_->setMinimumSize(6, 6);
}

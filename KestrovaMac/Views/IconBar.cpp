/*
 * Builds a row of segment buttons from a list of items and remembers which id is chosen. The bar
 * holds the items and the selection, while the track holds the buttons and reports presses. A
 * press is stored in selection_ before it is passed on as a signal, so a listener that asks the
 * bar already gets the new id.
 */
#include "Views/IconBar.h"

#include "Views/Look.h"
#include "Views/Segments.h"

#include <QHBoxLayout>
#include <QPainter>

IconBarButton::IconBarButton(const IconBar::Item& item, bool titles, QWidget* parent)
    : QToolButton(parent), titles_(titles) {
  setIcon(item.symbol);
  setText(item.title);
  setToolTip(item.title);
  setAccessibleName(item.title);
  setFocusPolicy(Qt::TabFocus);
}

QFont IconBarButton::labelFont() const {
  QFont f;
  f.setPixelSize(12);
  f.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
  return f;
}

// With a title 40 px wide this gives 20 + 5 + 40 + 2 * 10 = 85 by 28; without titles it is 20 + 2
// * 7 = 34 by 28. paintEvent uses the same paddings and sizes, so change them together.
QSize IconBarButton::sizeHint() const {
  const int pad = titles_ ? 10 : 7;
  int w = 20;
  if (titles_) {
    QFont bold = labelFont();
    bold.setWeight(QFont::DemiBold); // room for the chosen weight, so choosing moves nothing
    w += 5 + QFontMetrics(bold).horizontalAdvance(text());
  }
  return {w + 2 * pad, 18 + 2 * 5};
}

void IconBarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  SegmentThumb::paint(p, QRectF(rect()), isChecked(), Look::dark(this));
  // A disabled bar's highlight is grey, which vanishes on the dark thumb; it takes the text tone.
  const QColor ink = isChecked() && isEnabled() ? Look::accent(this) : Look::secondary(this);
  const int pad = titles_ ? 10 : 7;
  const QSize hint = sizeHint();
  // Spare width is split evenly: a 34 px hint in a 54 px button starts the symbol frame at 7 + 10
  // = 17.
  double x = pad + (width() - hint.width()) / 2.0;
  const QRectF frame(x, (height() - 18) / 2.0, 20, 18);
  Look::symbol(p, icon(), QRectF(frame.center().x() - 7, frame.center().y() - 7, 14, 14), ink);
  if (titles_) {
    p.setPen(ink);
    p.setFont(labelFont());
    p.drawText(QRectF(frame.right() + 5, 0, width() - frame.right() - 5 - pad, height()), Qt::AlignVCenter | Qt::AlignLeft,
               text());
  }
}

IconBar::IconBar(QList<Item> items, QVariant selection, bool titles, QString prefix, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), selection_(std::move(selection)), titles_(titles),
      prefix_(std::move(prefix)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  track_ = new SegmentTrack(this);
  layout->addWidget(track_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(track_, &SegmentTrack::pressed, this, [this](const QVariant& id) {
    selection_ = id;
    emit selected(id);
  });
  rebuild();
}

// Does not emit selected; that signal is for presses only.
void IconBar::setSelection(const QVariant& id) {
  selection_ = id;
  track_->choose(id);
}

void IconBar::setItems(QList<Item> items) {
  items_ = std::move(items);
  rebuild();
}

QList<QAbstractButton*> IconBar::buttons() const { return track_->segments(); }

void IconBar::rebuild() {
  track_->clear();
  for (qsizetype n = 0; n < items_.size(); ++n) {
    auto* button = new IconBarButton(items_[n], titles_, track_);
    // Names follow positions, not ids.
    button->setObjectName(prefix_ + QLatin1Char('.') + QString::number(n));
    track_->add(button, items_[n].id);
  }
  // The new buttons know nothing of the earlier choice, so it is applied once they are all in.
  track_->choose(selection_);
}

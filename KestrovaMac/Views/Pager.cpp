/*
 * Builds the pager's row of widgets from an offset, a page size and a total, with the arithmetic
 * left to PagerRules. A click only calls go_ with the offset of the wanted page; the strip itself
 * changes when setPage brings new numbers, and rebuild then replaces the buttons and gaps.
 */
#include "Views/Pager.h"

#include "Views/GlyphLabel.h"
#include "Views/Look.h"
#include "Views/PagerRules.h"

#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

PageNumber::PageNumber(int page, bool on, QWidget* parent) : QAbstractButton(parent), on_(on) {
  setText(QString::number(page));
  setFont(Look::digits(Look::font(Look::Text::callout, on ? QFont::DemiBold : QFont::Normal)));
  setCursor(Qt::PointingHandCursor);
}

// The 4 extra pixels are the 2 px that paintEvent leaves free on each side. A 10 px label gives 28
// in all, a 30 px one 42.
QSize PageNumber::sizeHint() const {
  const int label = fontMetrics().horizontalAdvance(text()) + 8;
  return {std::max(24, label) + 4, 22};
}

void PageNumber::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF box = QRectF(rect()).adjusted(2, 0, -2, 0);
  if (on_) Look::roundBox(p, box, 6, Look::accent(this));
  else if (isDown()) Look::roundBox(p, box, 6, Look::primary(this, 0.12));
  p.setPen(on_ ? palette().color(QPalette::HighlightedText) : Look::primary(this));
  p.setFont(font());
  p.drawText(box, Qt::AlignCenter, text());
}

Pager::Pager(int offset, int limit, int total, QString unit, QString name, std::function<void(int)> go,
             QWidget* parent)
    : QWidget(parent), offset_(offset), limit_(limit), total_(total), unit_(std::move(unit)), name_(std::move(name)),
      go_(std::move(go)) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(14, 8, 14, 8);
  row_->setSpacing(4);
  range_ = new QLabel(this);
  range_->setObjectName(name_ + QStringLiteral(".range"));
  range_->setFont(Look::digits(Look::font(Look::Text::callout)));
  range_->setForegroundRole(QPalette::PlaceholderText);
  rebuild();
}

// The page size stays as constructed; only offset and total change.
void Pager::setPage(int offset, int total) {
  offset_ = offset;
  total_ = total;
  rebuild();
}

QString Pager::rangeText() const { return range_->text(); }

void Pager::rebuild() {
  // Deleting the layout item does not delete its widget, so the two are handled apart. range_ is
  // spared because the member is used again below and by rangeText.
  while (QLayoutItem* item = row_->takeAt(0)) {
    if (QWidget* w = item->widget(); w && w != range_) Look::retire(w);
    delete item;
  }
  if (!PagerRules::usable(limit_)) {
    // No page size, no pages: nothing to show and nothing to divide by.
    range_->clear();
    range_->hide();
    return;
  }
  range_->setText(PagerRules::rangeText(offset_, limit_, total_, unit_));
  range_->show();
  row_->addWidget(range_);
  row_->addStretch(1);
  const int pages = PagerRules::pageCount(total_, limit_);
  // A single page shows the range text alone, without buttons.
  if (pages < 2) return;
  const int current = PagerRules::currentPage(offset_, limit_, total_);
  // The page may lie outside the list, as -1 does for the left arrow on the first page; enabled is
  // false in those cases, so it is not requested by a click.
  auto arrow = [&](Glyph glyph, const QString& suffix, const QString& help, bool enabled, int page) {
    auto* button = new GlyphButton(glyph, 14, QPalette::WindowText, this);
    button->setObjectName(name_ + suffix);
    button->setFixedSize(22, 22);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setEnabled(enabled);
    // page is captured by value because the click comes after rebuild has returned.
    connect(button, &QToolButton::clicked, this, [this, page] {
      if (go_) go_(page * limit_);
    });
    row_->addWidget(button);
  };
  arrow(Glyph::chevronLeft, QStringLiteral(".prev"), L(QStringLiteral("이전 쪽")), current > 0, current - 1);
  for (const int n : PagerRules::numbers(current, pages)) {
    if (n < 0) {
      auto* gap = new QLabel(QStringLiteral("…"), this);
      gap->setForegroundRole(QPalette::PlaceholderText);
      gap->setAlignment(Qt::AlignCenter);
      gap->setFixedWidth(18);
      row_->addWidget(gap);
      continue;
    }
    // Indices count from 0, labels and object names from 1: with a limit of 20, index 2 shows "3"
    // and asks for offset 40.
    auto* number = new PageNumber(n + 1, n == current, this);
    number->setObjectName(name_ + QLatin1Char('.') + QString::number(n + 1));
    connect(number, &PageNumber::clicked, this, [this, n] {
      if (go_) go_(n * limit_);
    });
    row_->addWidget(number);
  }
  arrow(Glyph::chevronRight, QStringLiteral(".next"), L(QStringLiteral("다음 쪽")), current < pages - 1, current + 1);
}

/*
 * Supplies building blocks for sheets: a busy bar, a foot with a close button, scrolling columns
 * with or without a pager, and small pieces such as rules and a symbol disc. pagedList and
 * scrolledColumn hand out the layout that rows go into, and clear empties such a layout again.
 * Widgets returned by the builders have no parent yet and belong to the caller until a layout or
 * parent takes them.
 */
#include "Views/SheetParts.h"

#include "Views/Card.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Views/Pager.h"
#include "Views/SheetFoot.h"

#include "KestrovaServer/Words.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SheetParts {

QProgressBar* spinner(const QString& name) {
  auto* bar = new QProgressBar;
  bar->setObjectName(name);
  // A minimum and maximum of 0 make Qt show a moving busy bar instead of a percentage.
  bar->setRange(0, 0);
  bar->setFixedSize(40, 6);
  bar->setTextVisible(false);
  // Hidden explicitly, so showing the parent does not bring it up; the caller has to show it.
  bar->hide();
  return bar;
}

SheetFoot* closeFoot(QDialog* sheet, const QString& name) {
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  auto* close = new QPushButton(L(QStringLiteral("닫기")));
  close->setObjectName(name);
  // Push buttons in a dialog are auto-default otherwise, and Return could then press this one.
  close->setAutoDefault(false);
  QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject); // Escape rejects too
  row->addStretch(1);
  row->addWidget(close);
  return new SheetFoot(std::nullopt, buttons);
}

// rows is an output, set to the new layout inside the scroll area. The pager sits below that area,
// so it stays in view while the rows scroll.
void pagedList(Card* card, QVBoxLayout*& rows, Pager* pager) {
  auto* content = new QWidget;
  auto* inside = new QVBoxLayout(content);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* column = new QWidget;
  column->setAutoFillBackground(false);
  rows = new QVBoxLayout(column);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  scroll->setWidget(column);
  inside->addWidget(scroll, 1);
  inside->addWidget(Look::divider());
  inside->addWidget(pager);
  // The card's box must have a QVBoxLayout whose last item is the stretch, as static_cast does not
  // check the type and the last item is removed whatever it is. A second call on the same card
  // would take out the first list's item.
  auto* box = static_cast<QVBoxLayout*>(card->box()->layout());
  delete box->takeAt(box->count() - 1); // the card's stretch: the list takes the height
  box->addWidget(content, 1);
}

QVBoxLayout* scrolledColumn(QVBoxLayout* root) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(18);
  scroll->setWidget(content);
  root->addWidget(scroll, 1);
  return column;
}

// With only a vertical flag the content keeps to the top but still fills the width. It must
// already be in the card's layout, or the call has no effect.
void fullWidth(Card* card, QWidget* content) { card->box()->layout()->setAlignment(content, Qt::AlignTop); }

QLabel* emptyLine(const QString& text, const QString& name, int margin) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setForegroundRole(QPalette::PlaceholderText);
  label->setContentsMargins(0, margin, 0, margin);
  return label;
}

QWidget* insetRule(int inset) {
  auto* rule = new QWidget;
  auto* row = new QHBoxLayout(rule);
  row->setContentsMargins(inset, 0, 0, 0);
  row->addWidget(Look::divider());
  return rule;
}

void clear(QVBoxLayout* column) {
  // takeAt hands over only the layout item, so the widget is retired separately; an item without
  // one, such as a stretch, is just deleted.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* w = item->widget()) Look::retire(w);
    delete item;
  }
}

void dim(QWidget* widget, double opacity) {
  // Full opacity needs no effect, and one set earlier is left in place.
  if (opacity >= 1) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(opacity);
  // The widget takes ownership of the effect.
  widget->setGraphicsEffect(effect);
}

SymbolDisc::SymbolDisc(QString symbol, QColor color, double symbolSize, double discOpacity, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), color_(color), size_(symbolSize), opacity_(discOpacity) {
  setFixedSize(32, 32);
}

void SymbolDisc::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Only the disc gets the reduced opacity; the symbol is drawn over it in the unchanged colour. A
  // 16 px symbol in a 32 px disc starts at (32 - 16) / 2 = 8.
  p.setBrush(Look::withAlpha(color_, opacity_));
  p.drawEllipse(QRectF(rect()));
  // Centred in whatever size the disc is given (32 unless the caller sets another).
  Look::symbol(p, symbol(symbol_), QRectF((width() - size_) / 2, (height() - size_) / 2, size_, size_), color_);
}

} // namespace SheetParts

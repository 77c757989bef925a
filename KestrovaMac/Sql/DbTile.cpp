/*
 * Shows one database as a rounded tile with its mark, name and a caption, plus an optional control
 * at the end. The tile paints the frame itself, while an invisible button on top takes the clicks
 * and runs the given action. The owner changes the caption and selection through setSub() and
 * setSelected().
 */
#include "Sql/DbTile.h"

#include "Views/DbMark.h"
#include "Views/Dialects.h"
#include "Views/Look.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The tile's pressable part: everything but the trailing slot.
class TileButton : public QAbstractButton {
public:
  explicit TileButton(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
  // The button has no text or icon of its own to measure, so its size comes from the layout of
  // mark and labels.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
  // QAbstractButton requires this override. Left empty, it lets the tile's frame show through.
  void paintEvent(QPaintEvent*) override {}
};

} // namespace

DbTile::DbTile(const QString& dialect, std::function<void()> action, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  // The right margin is here and the left one is inside the button, so the tile has 14 on both
  // sides and the left edge is clickable too.
  row->setContentsMargins(0, 0, 14, 0);
  row->setSpacing(4);
  auto* button = new TileButton(this);
  button->setObjectName(QStringLiteral("dbtile.") + dialect);
  button->setAccessibleName(Dialects::label(dialect));
  auto* label = new QHBoxLayout(button);
  label->setContentsMargins(14, 11, 0, 11);
  label->setSpacing(10);
  label->addWidget(new DbMark(dialect, 22), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  auto* name = new QLabel(Dialects::label(dialect));
  name->setFont(Look::font(Look::Text::body, QFont::DemiBold));
  sub_ = new QLabel;
  sub_->setFont(Look::font(Look::Text::caption));
  sub_->setTextFormat(Qt::PlainText);
  // One line, cut by the width the tile leaves it.
  sub_->setMinimumWidth(10);
  // Ignored keeps a long caption from widening the tile and pushing its neighbours in the row.
  sub_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  names->addWidget(name);
  names->addWidget(sub_);
  label->addLayout(names, 1);
  label->addSpacing(4);
  // Presses on the texts go to the button beneath them.
  for (QLabel* l : {name, sub_}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(button, 1);
  // A sibling of the button, not its child, so clicking the control does not run the tile's
  // action. The layout makes it a child of the tile, which then deletes it.
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DbTile::setSub(const QString& text, const QColor& color) {
  sub_->setText(text);
  QPalette pal = sub_->palette();
  pal.setColor(QPalette::WindowText, color);
  sub_->setPalette(pal);
}

QString DbTile::sub() const { return sub_->text(); }

void DbTile::setSelected(bool selected) {
  selected_ = selected;
  update();
}

void DbTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = Look::accent(this);
  const QColor fill = selected_ ? Look::withAlpha(accent, 0.09) : Look::primary(this, 0.045);
  const QColor edge = selected_ ? accent : Look::primary(this, 0.1);
  const double w = selected_ ? 1.5 : 1.0;
  // Insets by half the pen width so the stroke stays inside the widget: at 1.5 each side loses
  // 0.75, and a 100 pixel tile draws a 98.5 wide outline.
  const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, 11, 11);
  p.setPen(QPen(edge, w));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, 11, 11);
}

/*
 * Lays out a head row above a box that paints its own background. The layouts give the accessory
 * and the content a parent inside the card, so Qt deletes them with it. Growth is settled in the
 * constructor, while the count can change later through setCount().
 */
#include "Views/Card.h"

#include "Views/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

void CardBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  Look::roundBox(p, QRectF(rect()), 14, Look::primary(this, 0.045), Look::primary(this, 0.06));
}

Card::Card(const QString& title, std::optional<int> count, bool grows, QWidget* accessory, QWidget* content,
           QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("card.title"));
  titleLabel->setFont(Look::font(Look::Text::headline));
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("card.count"));
  count_->setFont(Look::digits(Look::font(Look::Text::callout)));
  count_->setForegroundRole(QPalette::PlaceholderText);
  head->addWidget(titleLabel);
  head->addWidget(count_);
  head->addStretch(1);
  if (accessory) head->addWidget(accessory);
  column->addLayout(head);
  setCount(count);

  box_ = new CardBox(this);
  box_->setObjectName(QStringLiteral("card.box"));
  auto* inside = new QVBoxLayout(box_);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(0);
  // The alignment keeps the content at its own size in the top left corner; the stretch below
  // takes the spare height of a growing box.
  if (content) inside->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
  inside->addStretch(1);
  // Without growing, the card is only as high as its content.
  box_->setSizePolicy(QSizePolicy::Expanding, grows ? QSizePolicy::Expanding : QSizePolicy::Maximum);
  column->addWidget(box_, grows ? 1 : 0);
  // Matches the box's policy, or a parent layout could give a card that does not grow height its
  // box will not use.
  setSizePolicy(QSizePolicy::Preferred, grows ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

void Card::setCount(std::optional<int> count) {
  count_->setText(count ? QString::number(*count) : QString());
  // A count of 0 is still shown; only a missing one hides the label.
  count_->setVisible(count.has_value());
}

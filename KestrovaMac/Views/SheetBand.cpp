/*
 * Draws the band at the top of a sheet: SheetBand lays out a gradient tile, two stacked text lines
 * and an optional trailing widget, and BandTile paints the tile. The texts take the spare width,
 * which pushes the trailing widget to the right. Of the contents only the summary has a setter,
 * and its label is hidden while the text is empty.
 */
#include "Views/SheetBand.h"

#include "Views/ClampedLabel.h"
#include "Views/Look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

BandTile::BandTile(QIcon icon, QList<QColor> tone, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), tone_(std::move(tone)) {
  setFixedSize(38, 38);
}

void BandTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, height());
  // The stops are spread evenly, so three colours land at 0, 0.5 and 1. A single colour goes to 0
  // directly, since the division would be 0 / 0.
  for (qsizetype i = 0; i < tone_.size(); ++i)
    gradient.setColorAt(tone_.size() == 1 ? 0 : double(i) / double(tone_.size() - 1), tone_[i]);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(QRectF(rect()), 10, 10);
  Look::symbol(p, icon_, QRectF((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20), Qt::white);
}

SheetBand::SheetBand(QIcon icon, QList<QColor> tone, const QString& title, const QString& summary, QWidget* trailing,
                     QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 14, 20, 14);
  row->setSpacing(12);
  row->addWidget(new BandTile(std::move(icon), std::move(tone), this), 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("band.title"));
  title_->setFont(Look::font(Look::Text::title3, QFont::DemiBold));
  summary_ = new ClampedLabel(summary, 1, this);
  summary_->setObjectName(QStringLiteral("band.summary"));
  summary_->setFont(Look::digits(Look::font(Look::Text::callout)));
  summary_->setForegroundRole(QPalette::PlaceholderText);
  summary_->setVisible(!summary.isEmpty());
  texts->addWidget(title_);
  texts->addWidget(summary_);
  row->addLayout(texts, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void SheetBand::setSummary(const QString& summary) {
  summary_->setText(summary);
  summary_->setVisible(!summary.isEmpty());
}

/*
 * Shows warnings as wrapped text in a scroll area that grows with the text up to a line limit and
 * scrolls beyond it. setWarnings() replaces the text and has the layout measure again. Both size
 * hints take their height from heightForWidth(), so they agree with it for the same width.
 */
#include "Sql/ImportDdlWarnings.h"

#include "Views/Look.h"

#include <QLabel>
#include <QScrollBar>

ImportDdlWarnings::ImportDdlWarnings(const QColor& color, int maxLines, QWidget* parent)
    : QScrollArea(parent), maxLines_(std::max(1, maxLines)) {
  setObjectName(QStringLiteral("ddl.warnings"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(true);
  // The summary box's shade shows through.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  text_ = new QLabel;
  text_->setObjectName(QStringLiteral("ddl.warnings.text"));
  text_->setFont(Look::font(Look::Text::caption));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::WindowText, color);
  text_->setPalette(palette);
  setWidget(text_);
  // setWidget fills the widget's background; the box's shade is to show through it.
  text_->setAutoFillBackground(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Without this flag the layout would not ask heightForWidth(), and a narrower box would not get
  // the extra height its wrapped lines need.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ImportDdlWarnings::setWarnings(const QStringList& warnings) {
  text_->setText(warnings.join(u'\n'));
  verticalScrollBar()->setValue(0);
  updateGeometry();
}

QString ImportDdlWarnings::text() const { return text_->text(); }

int ImportDdlWarnings::heightForWidth(int width) const {
  // With 5 lines at a spacing of 14 the cap is 70: two lines take 28, while ten would need 140 and
  // scroll within 70.
  const int cap = maxLines_ * text_->fontMetrics().lineSpacing();
  const int whole = text_->heightForWidth(width);
  return std::min(whole > 0 ? whole : text_->sizeHint().height(), cap);
}

QSize ImportDdlWarnings::sizeHint() const {
  // The width of the summary box it stands in, whatever the text's one-line width would be.
  const int width = std::max(1, this->width());
  return {width, heightForWidth(width)};
}

QSize ImportDdlWarnings::minimumSizeHint() const { return {0, heightForWidth(std::max(1, width()))}; }

/*
 * Wraps and paints a text by hand within a limit of lines. layoutLines() does the wrapping for
 * painting and for the height alike, so the two agree at a given width. Nothing is cached: a new
 * text only asks for a new layout and a repaint.
 */
#include "Views/ClampedLabel.h"

#include <QPainter>
#include <QTextLayout>

// At least one line is kept, since layoutLines() looks for the last allowed line at index lines_ -
// 1.
ClampedLabel::ClampedLabel(QString text, int lines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), lines_(std::max(1, lines)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ClampedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

QStringList ClampedLabel::layoutLines(int width) const {
  QStringList out;
  if (width <= 0) return out;
  QTextLayout layout(text_, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // With lines_ at 2, the first line is stored as wrapped and the second gets all the remaining
    // text; elidedText leaves it whole if it fits.
    if (out.size() == lines_ - 1) {
      // the last allowed line takes the rest, cut with an ellipsis
      const QString rest = text_.mid(line.textStart()).simplified();
      out << fontMetrics().elidedText(rest, Qt::ElideRight, width);
      break;
    }
    out << text_.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out;
}

QStringList ClampedLabel::shownLines() const { return layoutLines(width()); }

int ClampedLabel::heightForWidth(int width) const {
  // An empty result, as for a width of 0, still counts as one line.
  const int n = std::max<qsizetype>(1, layoutLines(width).size());
  return n * fontMetrics().lineSpacing();
}

QSize ClampedLabel::sizeHint() const {
  const int natural = fontMetrics().horizontalAdvance(text_) + 1;
  return {natural, heightForWidth(natural)};
}

QSize ClampedLabel::minimumSizeHint() const { return {0, fontMetrics().lineSpacing()}; }

void ClampedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.setFont(font());
  // drawText places the baseline, so the first line starts one ascent down.
  int y = fontMetrics().ascent();
  for (const QString& line : shownLines()) {
    p.drawText(QPointF(0, y), line);
    y += fontMetrics().lineSpacing();
  }
}

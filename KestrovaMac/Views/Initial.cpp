/*
 * Draws a round avatar from a name and a seed: the name gives the letter, the seed gives the
 * colour. The rules are free functions that depend on their argument alone, and the widget calls
 * them again at each paint.
 */
#include "Views/Initial.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace InitialRules {

QString letter(const QString& name) {
  // Spaces and tabs are trimmed, line breaks are not.
  qsizetype start = 0, end = name.size();
  // A tab is a control character, not a space separator, so it has to be named here.
  auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
  while (start < end && blank(name[start])) ++start;
  while (end > start && blank(name[end - 1])) --end;
  if (start == end) return QStringLiteral("?");
  const QString trimmed = name.mid(start, end - start);
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
  const qsizetype next = graphemes.toNextBoundary();
  return trimmed.left(next > 0 ? next : trimmed.size()).toUpper();
}

quint32 hash(const QString& seed) {
  quint32 h = 5381;
  // The cast keeps bytes from 0x80 up positive where char is signed. For "a" the result is 5381 *
  // 33 + 97 = 177670, which hue turns into 190 / 360.
  for (const char byte : seed.toUtf8()) h = h * 33u + quint32(static_cast<unsigned char>(byte));
  return h;
}

double hue(const QString& seed) {
  // The formula would give the same, as 5381 mod 360 is 341.
  if (seed.isEmpty()) return 341.0 / 360.0;
  return double(hash(seed) % 360u) / 360.0;
}

QColor color(const QString& seed) { return QColor::fromHsvF(float(hue(seed)), 0.5f, 0.78f, 1.0f); }

} // namespace InitialRules

Initial::Initial(QString name, QString seed, double size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), seed_(std::move(seed)), size_(size) {
  setFixedSize(sizeHint());
}

QSize Initial::sizeHint() const {
  const int side = int(std::ceil(size_));
  return {side, side};
}

void Initial::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor full = color();
  QColor top = full;
  top.setAlphaF(0.85f);
  QLinearGradient gradient(0, 0, 0, size_);
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, full);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  const QRectF circle(0, 0, size_, size_);
  p.drawEllipse(circle);
  QFont f = font();
  // Qt rejects pixel sizes below 1, hence the floor; a diameter of 32 gives 14.08, so 14.
  f.setPixelSize(std::max(1, int(std::lround(letterSize()))));
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(circle, Qt::AlignCenter, letter());
}

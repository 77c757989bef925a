/*
 * Paints table cards and floor labels into transparent images. card() takes its measures from
 * size() and its image from bitmap(), then paints from the back forward: body, header, texts,
 * column lines and, for glass, the rim. label() does the same for a single line. Drawing is in
 * points under a painter scaled by the density; bitmap() may lower that density through its
 * reference, so it has to run before the scaling. Both cut long text with fit().
 */
#include "Space/SpaceCardArt.h"

#include "KestrovaServer/Words.h"
#include "KestrovaRender/SceneFont.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextBoundaryFinder>

#include <cmath>

namespace SpaceCardArt {
namespace {

// All in points. A card's height is its lines times kLine plus kBase, and lines start at
// kFirstLine, so 4 points stay free below the last one: three lines end at 44 + 51 = 95 in a card
// 99 high.
constexpr double kWidth = 220, kHeader = 40, kLine = 17, kBase = 48, kFirstLine = 44;
constexpr double kMinW = 120, kMinH = 48;

struct Inks {
  QColor title, second, third;
};

Inks inks(bool dark) {
  if (dark) return {QColor(0xee, 0xf4, 0xf8), QColor(0xbc, 0xca, 0xd6), QColor(0xa9, 0xb8, 0xc6)};
  return {QColor(0x1f, 0x27, 0x33), QColor(0x5b, 0x64, 0x72), QColor(0x6b, 0x74, 0x82)};
}

QColor alpha(QColor c, double a) {
  c.setAlphaF(float(a));
  return c;
}

// A transparent picture of w × h points at the density, drawn in points; density lowered so that
// no side passes kMaxSide.
std::optional<QImage> bitmap(double w, double h, double& density) {
  // One density serves both sides, which keeps the proportions. A side of 2000 points at density 3
  // would need 6000 pixels, so the density drops to 4096 / 2000 = 2.048. The lower bound of 1
  // avoids a division by zero.
  density = std::min({density, kMaxSide / std::max(w, 1.0), kMaxSide / std::max(h, 1.0)});
  const int pw = std::max(1, int(std::ceil(w * density))), ph = std::max(1, int(std::ceil(h * density)));
  QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  image.fill(Qt::transparent);
  // 72 dpi: a font's point size is then its size in the picture's points.
  image.setDotsPerMeterX(2835);
  // Qt takes dots per metre: 72 / 0.0254 is 2834.6, rounded to 2835.
  image.setDotsPerMeterY(2835);
  return image;
}

// Bound to a 72 dpi device, as the pictures are: measured widths then match the drawn ones.
QFont face(double size, bool bold) { return SceneFont::makeForScene(size, bold, false); }

} // namespace

// Without a box the height follows from the lines; with one, the lines follow from the height.
// When columns are left over, one line is given up for the overflow text: 10 columns with rows at
// 6 show 5 columns and that text, (5 + 1) * 17 + 48 = 150 points high.
Size size(int columns, int rows, std::optional<QSizeF> box) {
  Size s;
  if (!box) {
    if (columns <= rows) {
      s.rows = columns;
    } else {
      s.rows = std::max(rows - 1, 0);
      s.overflow = true;
    }
    s.w = kWidth;
    s.h = (s.rows + (s.overflow ? 1 : 0)) * kLine + kBase;
    return s;
  }
  // The number of whole lines that fit. A box 120 high gives 72 / 17, so 4: four columns are all
  // shown, while five show three and the overflow text. A box lower than kBase gives a negative
  // number and no column lines.
  const int g = int(std::floor((box->height() - kBase) / kLine));
  if (g < 0) {
    s.overflow = columns > 0;
  } else if (g >= columns) {
    s.rows = columns;
  } else {
    s.rows = std::max(g - 1, 0);
    s.overflow = true;
  }
  s.w = std::max(box->width(), kMinW);
  s.h = box->height() < kMinH ? kMinH : box->height();
  return s;
}

// Takes characters off the end until the text with its dots fits. "abcd" is tried as "abcd…",
// "abc…" and "ab…"; "a…" is returned unmeasured, so the result can be wider than the width asked
// for.
QString fit(const QString& text, const QFont& font, double width) {
  const QFontMetricsF fm(font);
  if (fm.horizontalAdvance(text) <= width) return text;
  QString t = text;
  const QString dots = QStringLiteral("…");
  // Counts graphemes rather than QChars, as the cut below does, so a surrogate pair or a letter
  // with combining marks is not split.
  const auto chars = [](const QString& s) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (f.toNextBoundary() != -1) ++n;
    return n;
  };
  while (chars(t) > 1) {
    if (fm.horizontalAdvance(t + dots) <= width) return t + dots;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, t);
    f.toEnd();
    t.truncate(f.toPreviousBoundary());
  }
  return t + dots;
}

std::optional<QImage> card(const Space::Card& c, int rows, const Look& look, std::optional<QSizeF> box, double density) {
  // A box larger than a picture may be is clamped to it.
  if (box) box = QSizeF(std::min(box->width(), double(kMaxSide)), std::min(box->height(), double(kMaxSide)));
  const Size s = size(int(c.columns.size()), rows, box);
  auto made = bitmap(s.w, s.h, density);
  if (!made) return std::nullopt;
  QImage& image = *made;
  const QColor accent = Space::cssColor(look.accent).value_or(QColor(0, 122, 255));
  const bool dark = look.glass && look.dark;
  const Inks ink = inks(dark);
  const double w = s.w, h = s.h;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(density, density);
  if (!look.glass) {
    QPainterPath body;
    body.addRoundedRect(QRectF(1, 1, w - 2, h - 2), 8, 8);
    p.fillPath(body, c.view ? QColor(0xf4, 0xf2, 0xff) : QColor(Qt::white));
    p.setPen(QPen(accent, 2));
    p.drawPath(body);
  }
  // The header band: only its top corners rounded.
  QPainterPath header;
  header.moveTo(1, 1 + kHeader);
  header.lineTo(1, 1 + 8);
  // Qt measures angles anticlockwise from three o'clock, so 180 with a sweep of -90 runs from the
  // left edge up to the top, and the second arc from the top to the right edge.
  header.arcTo(QRectF(1, 1, 16, 16), 180, -90);
  header.lineTo(w - 1 - 8, 1);
  header.arcTo(QRectF(w - 1 - 16, 1, 16, 16), 90, -90);
  header.lineTo(w - 1, 1 + kHeader);
  header.closeSubpath();
  p.save();
  // The clip must end with the restore below, or the column lines under the header would be cut
  // away.
  p.setClipPath(header);
  p.fillRect(QRectF(0, 0, w, 41), alpha(accent, look.glass ? 0.22 : 0.16));
  p.restore();
  const auto centred = [&](const QString& text, const QFont& font, const QColor& color, double baseline) {
    const QString t = fit(text, font, w - 16);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(w / 2 - QFontMetricsF(font).horizontalAdvance(t) / 2, baseline), t);
  };
  centred(c.title, face(13, true), ink.title, 17);
  if (!c.sub.isEmpty()) centred(c.sub, face(11, false), ink.second, 32);
  QColor rule = QColor(0xc8, 0xce, 0xd8);
  if (look.glass) rule = dark ? alpha(QColor(0xdc, 0xf0, 0xf5), 0.35) : alpha(QColor(0x28, 0x5a, 0x64), 0.28);
  p.setPen(QPen(rule, 1));
  p.drawLine(QPointF(1, 40.5), QPointF(w - 1, 40.5));
  // Types start at 60 percent of the width but not before 100: a width of 220 gives 132, while 120
  // gives 72, raised to 100, which leaves 12 points for the type.
  const double X = std::max(double(std::lround(0.6 * w)), 100.0);
  const QFont bold = face(11.5, true), regular = face(11.5, false), small = face(11, false);
  for (int i = 0; i < s.rows; ++i) {
    // size() does not return more rows than there are columns, so the index stays in range.
    const Space::Column& col = c.columns[i];
    const double top = kFirstLine + kLine * i;
    // For a column that is both keys the primary key decides: its dot colour, the bold face and no
    // slant.
    if (col.pk || col.fk) {
      p.setPen(Qt::NoPen);
      p.setBrush(col.pk ? QColor(0xe2, 0xb2, 0x3c) : QColor(0x3f, 0xa4, 0x5a));
      p.drawEllipse(QRectF(8.4, top + 3.9, 7.2, 7.2));
      p.setBrush(Qt::NoBrush);
    }
    const QFont& lf = col.pk ? bold : regular;
    const QString label = fit(col.label, lf, X - 30);
    p.setFont(lf);
    p.setPen(ink.title);
    if (col.fk && !col.pk) {
      // A foreign key alone: the regular face slanted by 0.2.
      p.save();
      p.translate(22, top + 12);
      // The true combines the shear with the current transform, keeping the density scale. The
      // origin was moved to the baseline first, so the letters lean right from there instead of
      // the whole text shifting sideways.
      p.setTransform(QTransform(1, 0, -0.2, 1, 0, 0), true);
      p.drawText(QPointF(0, 0), label);
      p.restore();
    } else {
      p.drawText(QPointF(22, top + 12), label);
    }
    p.setFont(small);
    p.setPen(ink.third);
    p.drawText(QPointF(X, top + 12), fit(col.type, small, w - X - 8));
  }
  if (s.overflow) {
    // The text takes the place of the next column line and counts those not drawn: 12 columns with
    // 5 drawn give 7.
    p.setFont(small);
    p.setPen(ink.third);
    p.drawText(QPointF(22, kFirstLine + kLine * s.rows + 12),
               L(QStringLiteral("… {0}개 더"), int(c.columns.size()) - s.rows));
  }
  if (look.glass) {
    QPainterPath rim;
    rim.addRoundedRect(QRectF(2, 2, w - 4, h - 4), 8, 8);
    // Turning the outline into a shape lets the gradient fill it. At 3 points wide around an inset
    // of 2, the rim lies between 0.5 and 3.5 points from the edge.
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    QLinearGradient g(0, 0, w, h);
    if (dark) {
      g.setColorAt(0, alpha(QColor(0xbe, 0xf0, 0xec), 0.75));
      g.setColorAt(0.5, alpha(QColor(0x6e, 0xbe, 0xba), 0.45));
      g.setColorAt(1, alpha(QColor(0x96, 0xe1, 0xdc), 0.7));
    } else {
      g.setColorAt(0, alpha(Qt::white, 0.95));
      g.setColorAt(0.5, alpha(QColor(0xaa, 0xe4, 0xe0), 0.7));
      g.setColorAt(1, alpha(QColor(0x78, 0xcd, 0xc8), 0.9));
    }
    p.fillPath(stroker.createStroke(rim), g);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(5, 5, w - 10, h - 10), 5, 5);
    p.setPen(QPen(dark ? alpha(QColor(0xc8, 0xf5, 0xf0), 0.18) : alpha(Qt::white, 0.55), 1));
    p.drawPath(inner);
  }
  // Painting ends before the image is copied into the result, so no painter is active on it then.
  p.end();
  return image;
}

std::optional<std::pair<QImage, QSizeF>> label(const QString& text, const QColor& color, double density) {
  const QFont font = face(28, true);
  // A label wider than a picture may be is fitted to it.
  const QString shown = fit(text, font, kMaxSide - 32);
  const QFontMetricsF fm(font);
  // 16 points of margin on each side; the text was fitted to kMaxSide less the same 32.
  const double W = std::ceil(fm.horizontalAdvance(shown) + 32);
  auto made = bitmap(W, 48, density);
  if (!made) return std::nullopt;
  QPainter p(&*made);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(density, density);
  QPainterPath plate;
  plate.addRoundedRect(QRectF(0, 0, W, 48), 10, 10);
  p.fillPath(plate, alpha(Qt::white, 0.85));
  p.setFont(font);
  p.setPen(color);
  // The plate's middle is at 24; half of ascent less descent centres the text there, and 25 sets
  // it one point lower. An ascent of 26 and a descent of 7 put the baseline at 34.5.
  p.drawText(QPointF(16, (fm.ascent() - fm.descent()) / 2 + 25), shown);
  p.end();
  // The size is in points and stays the same when bitmap() has lowered the density.
  return std::make_pair(*made, QSizeF(W, 48));
}

} // namespace SpaceCardArt

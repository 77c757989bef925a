/*
 * Draws two boxes, the line between them, the end marks and the phrases, from the names given once
 * and the fields last set. setFields() stores a copy and asks for a repaint; paintEvent() places
 * everything by the current width and has marks() turn a multiplicity into distances from its box.
 */
#include "Forms/RelationshipPreview.h"

#include <QPainter>
#include <QPainterPath>

// 1..* gives a foot and a bar at 13, 0..* a foot and a circle at 15, 0..1 a bar at 7 and a circle
// at 14, and 1 a bar at 7 alone.
RelationshipPreview::Marks RelationshipPreview::marks(const QString& m) {
  Marks out;
  out.foot = m == QStringLiteral("0..*") || m == QStringLiteral("1..*");
  const bool one = m == QStringLiteral("1") || m == QStringLiteral("1..*") || m == QStringLiteral("0..1");
  if (one) out.bar = out.foot ? 13 : 7;
  if (m.startsWith(QLatin1Char('0'))) out.circle = out.foot ? 15 : 14;
  return out;
}

RelationshipPreview::RelationshipPreview(QString parent, QString child, QWidget* owner)
    : QWidget(owner), parent_(std::move(parent)), child_(std::move(child)) {
  setObjectName(QStringLiteral("preview"));
  setFixedHeight(74);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RelationshipPreview::setFields(const CoreEngine::FkSpec::Fields& fields) {
  fields_ = fields;
  update();
}

void RelationshipPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width();
  const QColor ink = palette().color(QPalette::WindowText);
  const QColor ground = palette().color(QPalette::Window);
  QPen pen(ink, 1.5);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(2, 12, 185, 50), 10, 10);
  p.drawRoundedRect(QRectF(w - 187, 12, 185, 50), 10, 10);

  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  const auto centred = [&](const QString& text, QPointF at) {
    const QRectF box(at.x() - 500, at.y() - 50, 1000, 100);
    p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
  };
  centred(parent_, {94.5, 37});
  centred(child_, {w - 94.5, 37});

  QPen line(ink, 1.5, fields_.identifying ? Qt::SolidLine : Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  line.setMiterLimit(10);
  if (!fields_.identifying) line.setDashPattern({4 / 1.5, 3 / 1.5}); // Qt counts dashes in pen widths
  p.setPen(line);
  p.drawLine(QPointF(187, 37), QPointF(w - 187, 37));

  const auto end = [&](const QString& m, double x0, double direction) {
    // Distances count away from the box, so one drawing serves both ends: a bar at 7 lands on 187
    // + 7 = 194 at the left and on w - 194 at the right.
    const auto x = [&](double d) { return x0 + direction * d; };
    const Marks k = marks(m);
    QPainterPath path;
    if (k.foot) {
      path.moveTo(x0, 31);
      path.lineTo(x(10), 37);
      path.lineTo(x0, 43);
    }
    if (k.bar) {
      path.moveTo(x(*k.bar), 32);
      path.lineTo(x(*k.bar), 42);
    }
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    if (k.circle) {
      p.setPen(QPen(ink, 1.2));
      // Filled with the window colour to hide the line under the circle, so it must be drawn after
      // that line.
      p.setBrush(ground);
      p.drawEllipse(QPointF(x(*k.circle), 37), 3.5, 3.5);
    }
  };
  end(fields_.fromMultiplicity, 187, 1);
  end(fields_.toMultiplicity, w - 187, -1);

  QFont phrase = font();
  phrase.setItalic(true);
  phrase.setPointSizeF(phrase.pointSizeF() * 0.85);
  p.setFont(phrase);
  p.setPen(ink);
  // The boxes, 100 high, centre this phrase on y 24, above the line at 37, and the other on y 54,
  // below it.
  if (!fields_.fromPhrase.isEmpty())
    p.drawText(QRectF(193, 24 - 50, 10000, 100), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, fields_.fromPhrase);
  if (!fields_.toPhrase.isEmpty())
    p.drawText(QRectF(w - 193 - 10000, 54 - 50, 10000, 100), Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, fields_.toPhrase);
}

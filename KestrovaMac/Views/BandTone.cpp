/*
 * Supplies fixed pairs of colours for gradients. Each list is built on the first call of its
 * function and returned by reference, so callers share one object that lives until the program
 * ends.
 */
#include "Views/BandTone.h"

namespace BandTone {
namespace {
// Components run from 0 to 1, the first three for the top stop.
QList<QColor> tone(float r1, float g1, float b1, float r2, float g2, float b2) {
  return {QColor::fromRgbF(r1, g1, b1), QColor::fromRgbF(r2, g2, b2)};
}
} // namespace

const QList<QColor>& blue() {
  static const QList<QColor> t = tone(0.33f, 0.56f, 0.98f, 0.16f, 0.38f, 0.86f);
  return t;
}
const QList<QColor>& indigo() {
  static const QList<QColor> t = tone(0.44f, 0.49f, 0.96f, 0.29f, 0.33f, 0.83f);
  return t;
}
const QList<QColor>& purple() {
  static const QList<QColor> t = tone(0.65f, 0.49f, 0.97f, 0.49f, 0.30f, 0.86f);
  return t;
}
const QList<QColor>& teal() {
  static const QList<QColor> t = tone(0.18f, 0.72f, 0.65f, 0.08f, 0.53f, 0.48f);
  return t;
}
const QList<QColor>& green() {
  static const QList<QColor> t = tone(0.30f, 0.75f, 0.45f, 0.16f, 0.57f, 0.32f);
  return t;
}
} // namespace BandTone

#pragma once
// The five colour tones of the sheets' band icons: the top and bottom stop of the tile's gradient.
#include <QColor>
#include <QList>

namespace BandTone {
const QList<QColor>& blue();
const QList<QColor>& indigo();
const QList<QColor>& purple();
const QList<QColor>& teal();
const QList<QColor>& green();
} // namespace BandTone

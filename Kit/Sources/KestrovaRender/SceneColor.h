#pragma once
// Colour strings of scenes: "#RRGGBB" or "#RRGGBBAA" in sRGB, read leniently the way the core
// has always had them read, so that every string gives some colour and none fails a scene.
#include <QColor>
#include <QStringView>

namespace SceneColor {

// Drops the first character (a grapheme cluster, whatever it is), reads the rest as a hexadecimal
// number (leading white space skipped, optional "0x", stops at the first non-digit, 0 when there
// is no digit). A string of exactly nine characters is RRGGBBAA; any other is RRGGBB from the low
// 24 bits of the number, opaque.
QColor read(QStringView text);

} // namespace SceneColor

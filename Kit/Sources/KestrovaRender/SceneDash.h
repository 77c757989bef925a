#pragma once
// Dash patterns applied to a path once, at preparation, rather than by the paint engine: lengths
// stay in scene units whatever the pen's width (also 0, the thinnest line) and the device.
#include <QPainterPath>

#include <vector>

namespace SceneDash {

// The pieces of path that the pattern draws, as open subpaths: lengths of dashes and gaps starting
// with a dash at phase 0, started again at every subpath; an odd count repeats once more, negative
// lengths count 0. A subpath that the first dash covers whole is kept as it is (its corners keep
// their joins). The path itself when no length is positive, or when the pattern would cut it into
// more than pieceLimit pieces.
QPainterPath apply(const QPainterPath& path, const std::vector<double>& lengths);

inline constexpr double pieceLimit = 200000;

} // namespace SceneDash

#pragma once
// The pictures laid on the 3D view's cards and floor labels: a table card (coloured header,
// title and second line, one line per column with key dots and types, a frame) in the paper,
// glass or dark-glass look, and a floor label (a rounded plate with one bold line). Pictures are
// premultiplied ARGB at `density` pixels per point (3 normally), never more than 4,096 px a side.
#include "Space/SpaceRecords.h"

#include <QImage>
#include <QSizeF>

#include <optional>

namespace SpaceCardArt {

inline constexpr int kMaxSide = 4096;

struct Look {
  QString accent; // "#rrggbb"; anything else draws the platform blue
  bool glass = false;
  bool dark = false; // counts only with glass
};

struct Size {
  double w = 0, h = 0;
  int rows = 0; // column lines drawn
  bool overflow = false;
};

// The card's size in points and how many column lines it shows.
Size size(int columns, int rows, std::optional<QSizeF> box);
// The card picture; none when no bitmap could be made.
std::optional<QImage> card(const Space::Card& card, int rows, const Look& look, std::optional<QSizeF> box, double density = 3);
// A floor label picture and its size in points.
std::optional<std::pair<QImage, QSizeF>> label(const QString& text, const QColor& color, double density = 3);

// The text cut with "…" to the width in the font (at least its first character and "…").
QString fit(const QString& text, const class QFont& font, double width);

} // namespace SpaceCardArt

#pragma once
// A window's frame (its title bar and borders included) fitted to the free area of its screen: no
// larger than the area, and moved in so that none of it lies outside. A frame that already fits
// comes back as it was.
#include <QRect>

QRect fittedFrame(const QRect& frame, const QRect& free);

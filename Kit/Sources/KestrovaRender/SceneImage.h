#pragma once
// Pictures of a whole prepared scene, drawn through Renderer with the scene's box as the visible
// rectangle. Bitmaps are 8-bit premultiplied ARGB in sRGB. Any thread may make them.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

class PreparedScene;

namespace SceneImage {

// PNG bytes of the scene on its paper: ceil(box × scale) pixels on each axis (at least 1), the
// box's top-left corner at the picture's top-left, tagged 72 × scale dots per inch. None beyond
// pixelLimit pixels, for sizes that are not finite, or when encoding fails.
std::optional<QByteArray> png(const PreparedScene& scene, double scale);
// The PNG's size in pixels for a box and scale, none when png() would not make one for its size.
std::optional<QSize> pngSize(const QRectF& box, double scale);

// A palette icon: size × scale pixels square (cut to a whole number), transparent, the box scaled
// uniformly to fit its longer side and anchored top-left. The image's device pixel ratio makes it
// size × size points, and it is marked as a template (isTemplate): only its alpha is meant to be
// shown, tinted by the caller. A null image when the bitmap cannot be made.
QImage icon(const PreparedScene& scene, double size, double scale);
bool isTemplate(const QImage& image);

// The scene on its paper scaled down (never up) to fit `fitting` points, at scale pixels per
// point; sizes are cut to whole pixels, at least 1. None when the bitmap cannot be made.
std::optional<QImage> thumbnail(const PreparedScene& scene, QSizeF fitting, double scale);

// Draws the scene into image scaled by k, the box's top-left corner at the image's top-left; no
// paper. What the three pictures above draw with. Runs on a thread of the global thread pool when
// one is free: Qt's raster engine hands each larger fill to that pool and waits for it, unless it
// already runs there, and for thousands of small shapes the hand-overs cost more than the fills.
void paint(const PreparedScene& scene, QImage& image, double k);

inline constexpr double pixelLimit = 40000000;

} // namespace SceneImage

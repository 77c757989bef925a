#pragma once
// PNG bytes of a picture: 8-bit RGBA (colour type 6), sRGB, the image's dots per meter. Qt's own
// writer tries every row filter on every row and deflates on one thread, which for a large
// diagram costs seconds; this one gives each row the Sub filter (a diagram is mostly runs of
// one colour, and the file comes out about as small as Qt's) and deflates bands of rows on
// several threads into one zlib stream.
#include <QByteArray>
#include <QImage>

#include <optional>

namespace PngWriter {

// None for a null image or when zlib fails.
std::optional<QByteArray> encode(const QImage& image);

} // namespace PngWriter

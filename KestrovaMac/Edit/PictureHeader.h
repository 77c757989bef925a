#pragma once
// What a picture file is, read from its header alone: a file from disk or from the desktop is not
// trusted, so it is never decoded whole just to learn its size, and files past the caps are
// refused before they are read or sent.
#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace PictureHeader {

// The file as it is sent (compressed and Base64-encoded) must stay under the core's limit.
inline constexpr qint64 maxFileBytes = qint64(16) * 1024 * 1024;
// As many pixels as the renderer draws at most.
inline constexpr qint64 maxPixels = 40'000'000;
// The longer side of a placed picture, in diagram points.
inline constexpr double placedSide = 400;

// PNG, JPEG, GIF or BMP with a sound header: its pixel size. None for anything else.
std::optional<QSize> pixelSize(const QByteArray& bytes);
bool tooLarge(qint64 fileBytes, const QSize& pixels);
// Shrunk so that the longer side is at most placedSide, never enlarged; rounded half away from zero.
QSize placedSize(const QSize& pixels);

} // namespace PictureHeader

/*
 * Probes a picture's format and pixel size, then derives the size at which it is placed. The three
 * functions share no state; the size from pixelSize feeds the other two.
 */
#include "Edit/PictureHeader.h"

#include "Edit/RoundAway.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace PictureHeader {

std::optional<QSize> pixelSize(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  // The buffer has no file name, so the format has to come from the bytes.
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  static const QList<QByteArray> accepted{"png", "jpeg", "jpg", "gif", "bmp"};
  if (!accepted.contains(format)) return std::nullopt;
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::nullopt;
  return size;
}

bool tooLarge(qint64 fileBytes, const QSize& pixels) {
  // The sides are widened before multiplying: 50000 x 50000 is 2,500,000,000, which overflows a
  // 32-bit int.
  return fileBytes > maxFileBytes || qint64(pixels.width()) * qint64(pixels.height()) > maxPixels;
}

QSize placedSize(const QSize& pixels) {
  double scale = 1;
  // 800 x 600 gives scale 0.5 and so 400 x 300; 2000 x 1 gives 0.2, and the height of 0.2 is
  // lifted to 1.
  if (pixels.width() >= 2) scale = std::min(scale, placedSide / pixels.width());
  if (pixels.height() >= 2) scale = std::min(scale, placedSide / pixels.height());
  // A one-pixel side of a long, thin picture would round to nothing, which the core refuses.
  return {std::max(1, int(EditRules::roundAway(pixels.width() * scale))),
          std::max(1, int(EditRules::roundAway(pixels.height() * scale)))};
}

} // namespace PictureHeader

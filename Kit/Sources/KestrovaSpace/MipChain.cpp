/*
 * Builds a picture's mipmap levels by repeated halving, with integer arithmetic on whole 32-bit
 * pixels. mipChain() converts the picture first, because halved() and mean() read its rows as
 * premultiplied 32-bit words.
 */
#include "KestrovaSpace/MipChain.h"

#include <algorithm>

namespace KestrovaSpace {

namespace {

// The mean of four premultiplied pixels, two channels a lane: four bytes add up to ten bits.
quint32 mean(quint32 a, quint32 b, quint32 c, quint32 d) {
  constexpr quint32 lanes = 0x00ff00ff;
  // Adding 2 to each lane rounds the quarter to nearest: 1 + 2 + 2 + 2 = 7 gives 9 >> 2 = 2. Bits
  // that the shift pushes from the upper lane into the lower are masked off below.
  const quint32 even = ((a & lanes) + (b & lanes) + (c & lanes) + (d & lanes) + 0x00020002) >> 2;
  const quint32 odd = (((a >> 8) & lanes) + ((b >> 8) & lanes) + ((c >> 8) & lanes) + ((d >> 8) & lanes) + 0x00020002) >> 2;
  return (even & lanes) | ((odd & lanes) << 8);
}

QImage halved(const QImage& above) {
  const int W = above.width(), H = above.height();
  const int w = std::max(1, W / 2), h = std::max(1, H / 2);
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return out;
  for (int y = 0; y < h; ++y) {
    // The clamp only matters for a side of 1, where the single row is used twice.
    const auto* r0 = reinterpret_cast<const quint32*>(above.constScanLine(std::min(2 * y, H - 1)));
    const auto* r1 = reinterpret_cast<const quint32*>(above.constScanLine(std::min(2 * y + 1, H - 1)));
    auto* o = reinterpret_cast<quint32*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int x0 = std::min(2 * x, W - 1), x1 = std::min(2 * x + 1, W - 1);
      o[x] = mean(r0[x0], r0[x1], r1[x0], r1[x1]);
    }
  }
  return out;
}

} // namespace

std::vector<QImage> mipChain(const QImage& picture) {
  std::vector<QImage> levels;
  if (picture.isNull()) return levels;
  levels.push_back(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  // A 300 × 100 picture gives 150 × 50, 75 × 25, 37 × 12, 18 × 6, 9 × 3, 4 × 1, 2 × 1 and 1 × 1.
  while (levels.back().width() > 1 || levels.back().height() > 1) {
    QImage next = halved(levels.back());
    if (next.isNull()) break;
    levels.push_back(std::move(next));
  }
  return levels;
}

} // namespace KestrovaSpace

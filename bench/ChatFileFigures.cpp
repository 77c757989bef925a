// kestrova-bench window: an assistant attachment made of a large photo.
//   window.chatfile_reduce_ms  a 24-megapixel JPEG (6,000 × 4,000, with a photo's grain) taken as a picture
//                              attachment: reduced to 1,600 pixels, encoded, previewed (median of 5)
#include "BenchSupport.h"

#include "Assistant/ChatFile.h"

#include <QBuffer>
#include <QImage>

namespace {

// A photo-like picture: soft gradients with fine detail, so the JPEG is of a photo's size.
QByteArray largePhoto() {
  QImage image(6000, 4000, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int grain = int(seed >> 28);
      const int r = (x * 200 / 6000 + grain) & 0xff, g = (y * 180 / 4000 + grain) & 0xff, b = ((x + y) * 120 / 10000 + 60) & 0xff;
      line[x] = 0xff000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 92);
  return bytes;
}

} // namespace

int chatFileFigures() {
  const QByteArray photo = largePhoto();
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto begin = Bench::Clock::now();
    const ChatFile f = ChatFile::picture(photo, QStringLiteral("photo.jpg"));
    times.push_back(Bench::msSince(begin));
    if (f.mime != QStringLiteral("image/jpeg") || !f.data) return 1;
  }
  Bench::print("window.chatfile_reduce_ms", Bench::median(times));
  return 0;
}

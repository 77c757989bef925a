// The PNG writer: what it writes reads back as the picture it was given, whatever its size and
// however its rows fall into the bands deflated apart.
#include "KestrovaRender/PngWriter.h"
#include "RenderTestSupport.h"

#include <QColorSpace>

#include <gtest/gtest.h>

namespace {

// Colours that change along both axes, so that neither the filter nor the deflate has it easy;
// `alpha` 255 for an opaque picture.
QImage pattern(int width, int height, int alpha) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int a = alpha == 255 ? 255 : (alpha + x + y) % 256;
      image.setPixel(x, y, qPremultiply(qRgba((x * 7 + y) % 256, (y * 13) % 256, (x ^ y) % 256, a)));
    }
  image.setDotsPerMeterX(5669);
  image.setDotsPerMeterY(2835);
  return image;
}

} // namespace

TEST(PngWriter, ReadsBackAsThePicture) {
  const struct {
    int width, height, alpha;
    int tolerance; // unpremultiplying rounds a translucent pixel's channels
  } cases[] = {
      {1, 1, 255, 0},
      {5, 3, 255, 0},
      {37, 256, 255, 0},  // one band exactly
      {37, 257, 255, 0},  // a second band of one row
      {300, 1100, 255, 0}, // several bands
      {64, 600, 0, 1},     // every alpha
  };
  for (const auto& c : cases) {
    const QImage image = pattern(c.width, c.height, c.alpha);
    const auto png = PngWriter::encode(image);
    ASSERT_TRUE(png) << c.width << "x" << c.height;
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    const QImage read = QImage::fromData(*png, "PNG");
    ASSERT_FALSE(read.isNull()) << c.width << "x" << c.height;
    EXPECT_EQ(read.size(), image.size());
    EXPECT_TRUE(read.hasAlphaChannel());
    EXPECT_EQ(read.dotsPerMeterX(), 5669);
    EXPECT_EQ(read.dotsPerMeterY(), 2835);
    EXPECT_EQ(read.colorSpace(), QColorSpace(QColorSpace::SRgb));
    const auto difference = RenderTest::compare(read.convertToFormat(QImage::Format_ARGB32_Premultiplied), image, c.tolerance);
    EXPECT_EQ(difference.pixels, 0) << c.width << "x" << c.height << ", largest " << difference.largest;
  }
}

TEST(PngWriter, OtherFormatsAndNone) {
  QImage rgb(20, 10, QImage::Format_RGB32);
  rgb.fill(QColor(10, 200, 30));
  const auto png = PngWriter::encode(rgb);
  ASSERT_TRUE(png);
  EXPECT_EQ(RenderTest::pixel(QImage::fromData(*png, "PNG"), 19, 9), QColor(10, 200, 30));
  EXPECT_FALSE(PngWriter::encode(QImage()));
}

// Pictures of scenes: PNG size, resolution, cap and paper; icons; thumbnails.
#include "KestrovaRender/SceneImage.h"
#include "RenderTestSupport.h"

#include <QImageReader>
#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

using RenderTest::pixel;

namespace {

// A box with a black rectangle over all of it, on the given paper.
PreparedScene filled(double x, double y, double w, double h, const char* paper = "#FFFFFF") {
  // std::to_string writes six decimals, so filled(5, 5, 40, 20) gives the box "5.000000, 5.000000,
  // 40.000000, 20.000000". The same four numbers go into the item, so the black rectangle covers
  // the box exactly.
  const std::string box = std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h);
  return PreparedScene::fromJson(QByteArray::fromStdString(
      R"({"name": "t", "paper": ")" + std::string(paper) + R"(", "viewBox": [)" + box +
      R"(], "font": "", "gradients": {}, "clips": [], "items": [{"t": "rect", "x": )" + std::to_string(x) +
      ", \"y\": " + std::to_string(y) + ", \"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) +
      R"(, "f": "#000000", "w": 0}]})"));
}

} // namespace

TEST(SceneImage, PngSizeResolutionAndPaper) {
  // Pixels are the box times the scale, rounded up, with one pixel as the least: 100.2 x 2 = 200.4
  // gives 201, and 0 gives 1. Resolution is 72 dpi times the scale in dots per metre: 72 / 0.0254
  // = 2834.6, so 2835, and scale 0.5 gives 1417.
  const struct {
    double w, h, scale;
    QSize pixels;
    int dotsPerMeter;
  } cases[] = {
      {100.2, 50, 2, {201, 100}, 5669}, // 144 dpi
      {100.2, 50, 1, {101, 50}, 2835},  // 72 dpi
      {0, 0, 1, {1, 1}, 2835},
      {10, 4, 0.5, {5, 2}, 1417},
  };
  for (const auto& c : cases) {
    const auto png = SceneImage::png(filled(0, 0, c.w, c.h), c.scale);
    ASSERT_TRUE(png) << c.w << "x" << c.h;
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    const QImage image = QImage::fromData(*png, "PNG");
    EXPECT_EQ(image.size(), c.pixels) << c.w << "x" << c.h << " at " << c.scale;
    EXPECT_EQ(image.dotsPerMeterX(), c.dotsPerMeter);
    EXPECT_EQ(image.dotsPerMeterY(), c.dotsPerMeter);
    // The alpha channel is there even though the paper in these cases is opaque white.
    EXPECT_TRUE(image.hasAlphaChannel());
  }

  // Paper under everything, the box's top-left at the picture's; a 0 x 0 box is one pixel of paper.
  const auto paper = [](const QByteArray& png, int x, int y) { return pixel(QImage::fromData(png, "PNG"), x, y); };
  // The box starts at -10, -10 and the red rectangle covers only its left half. At scale 1 that is
  // pixel columns 0 to 9, so columns 10 to 19 show bare paper. The last two digits of the paper
  // colour are its alpha, 0x80.
  const PreparedScene half = PreparedScene::fromJson(QByteArray(R"({"name": "t", "paper": "#20406080",
      "viewBox": [-10, -10, 20, 10], "font": "", "gradients": {}, "clips": [],
      "items": [{"t": "rect", "x": -10, "y": -10, "width": 10, "height": 10, "f": "#FF0000", "w": 0}]})"));
  const QByteArray png = *SceneImage::png(half, 1);
  // Pixel 15, 5 is scene point 5, -5, right of the rectangle. Colour channels may be off by 2,
  // since premultiplying by half alpha can round them, but alpha has to be exact.
  const QColor p = paper(png, 15, 5);
  EXPECT_NEAR(p.red(), 0x20, 2);
  EXPECT_NEAR(p.green(), 0x40, 2);
  EXPECT_NEAR(p.blue(), 0x60, 2);
  EXPECT_EQ(p.alpha(), 0x80);
  EXPECT_EQ(paper(png, 5, 5), QColor(Qt::red));
  EXPECT_EQ(paper(*SceneImage::png(filled(0, 0, 0, 0, "#00FF00"), 3), 0, 0), QColor(Qt::green));
}

TEST(SceneImage, PngLimits) {
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, 10000, 5000), 1), std::nullopt); // fifty million pixels
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, 8000, 5000), 1), QSize(8000, 5000)); // forty million
  // Scaled by 2 this is 8000 x 5001, or 40,008,000 pixels. With the case above it holds the cap at
  // forty million: exactly that many pass, one more row does not.
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, 4000, 2500.5), 2), std::nullopt);
  // A negative width counts like an empty one and becomes one pixel; the height is kept.
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, -5, 3), 1), QSize(1, 3));
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, 10, 10), nan), std::nullopt);
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, 10, 10), inf), std::nullopt);
  // Finite, but far outside what an int can hold, so it has to be turned down before the size is
  // converted.
  EXPECT_EQ(SceneImage::pngSize(QRectF(0, 0, 1e300, 1e300), 1), std::nullopt);

  // png answers with no value for a size over the cap or an unusable scale, so callers must test
  // the result before they dereference it.
  EXPECT_FALSE(SceneImage::png(filled(0, 0, 10000, 5000), 1));
  EXPECT_FALSE(SceneImage::png(filled(0, 0, 10, 10), nan));
  EXPECT_FALSE(SceneImage::png(filled(0, 0, 10, 10), -1)); // no negative resolution
}

TEST(SceneImage, Icon) {
  // The longer side decides the fit: 16 / 40 = 0.4 points per unit, times 2 pixels per point is
  // 0.8. The 40 x 20 box becomes 32 x 16 pixels, which fills rows 0 to 15 of the 32 x 32 picture.
  // Its offset of 5, 5 must not shift the drawing.
  const QImage icon = SceneImage::icon(filled(5, 5, 40, 20), 16, 2);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(16, 16));
  EXPECT_TRUE(SceneImage::isTemplate(icon));
  // Scaled by 0.8 into the upper half; the lower half stays transparent.
  EXPECT_EQ(pixel(icon, 16, 8), QColor(Qt::black));
  // The last pixel the rectangle covers; the two checks after it look below that edge, where not
  // even paper is drawn.
  EXPECT_EQ(pixel(icon, 31, 15), QColor(Qt::black));
  EXPECT_EQ(qAlpha(icon.pixel(16, 17)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(0, 31)), 0);

  EXPECT_EQ(SceneImage::icon(filled(0, 0, 0.5, 0.25), 10, 1).pixel(9, 9) >> 24, 0u); // a small box is not enlarged
  // The picture keeps the size asked for, even when the drawing covers only part of its first
  // pixel.
  EXPECT_EQ(SceneImage::icon(filled(0, 0, 0.5, 0.25), 10, 1).size(), QSize(10, 10));
  EXPECT_EQ(SceneImage::icon(filled(0, 0, 4, 4), 10.9, 1).size(), QSize(10, 10)); // cut, not rounded
  // A side of zero or an infinite scale gives a null image, so callers test isNull() here and not
  // an optional.
  EXPECT_TRUE(SceneImage::icon(filled(0, 0, 4, 4), 0, 2).isNull());
  EXPECT_TRUE(SceneImage::icon(filled(0, 0, 4, 4), 16, std::numeric_limits<double>::infinity()).isNull());
  EXPECT_FALSE(SceneImage::isTemplate(QImage(2, 2, QImage::Format_ARGB32)));
}

TEST(SceneImage, Thumbnail) {
  // The box is fitted first and then multiplied by the scale: 400 x 100 into 200 x 100 fits at
  // 0.5, and 2 pixels per point bring it back to 400 x 100. The fit stops at 1, so 50 x 20 stays
  // as it is where 200 x 200 would allow 4.
  const struct {
    double w, h;
    QSizeF fitting;
    double scale;
    QSize pixels;
  } cases[] = {
      {400, 100, {200, 100}, 2, {400, 100}}, // scaled by 0.5
      {50, 20, {200, 200}, 1, {50, 20}},     // never enlarged
      {99.9, 10, {1000, 1000}, 1, {99, 10}}, // cut, not rounded up
      {0, 0, {10, 10}, 1, {1, 1}},
  };
  for (const auto& c : cases) {
    const auto image = SceneImage::thumbnail(filled(0, 0, c.w, c.h, "#0000FF"), c.fitting, c.scale);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), c.pixels) << c.w << "x" << c.h;
  }
  // Fit 0.5 times scale 2 is one pixel per unit, so red ends at column 199 and blue paper starts
  // at 200. The item names no x or y and is drawn from 0, 0.
  const auto half = SceneImage::thumbnail(PreparedScene::fromJson(QByteArray(R"({"name": "t", "paper": "#0000FF",
      "viewBox": [0, 0, 400, 100], "font": "", "gradients": {}, "clips": [],
      "items": [{"t": "rect", "width": 200, "height": 100, "f": "#FF0000", "w": 0}]})")), {200, 100}, 2);
  EXPECT_EQ(pixel(*half, 100, 50), QColor(Qt::red));
  EXPECT_EQ(pixel(*half, 300, 50), QColor(Qt::blue));
  EXPECT_FALSE(SceneImage::thumbnail(filled(0, 0, 4, 4), {10, 10}, std::numeric_limits<double>::quiet_NaN()));
}

TEST(SceneImage, AnyThreadMakesTheSamePicture) {
  const PreparedScene scene = PreparedScene::fromJson(RenderTest::sceneDocument("text"));
  const auto here = SceneImage::png(scene, 1);
  std::optional<QByteArray> there;
  // The join comes before `there` is read, so the two threads do not touch it at the same time.
  std::thread([&] { there = SceneImage::png(scene, 1); }).join();
  ASSERT_TRUE(here && there);
  EXPECT_EQ(RenderTest::compare(QImage::fromData(*here), QImage::fromData(*there), 0).pixels, 0);
}

/*
 * Turns a prepared scene into raster pictures: an encoded PNG, a square icon and a thumbnail. Each
 * path first rejects unusable numbers and sizes over the pixel limit, then allocates an sRGB
 * bitmap, lays its background and hands it to paint(), which maps the scene's box onto the pixels.
 * Failure comes back as an empty optional or a null image.
 */
#include "KestrovaRender/SceneImage.h"

#include "KestrovaRender/Parallel.h"
#include "KestrovaRender/PngWriter.h"
#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"

#include <QColorSpace>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char* const templateKey = "kestrova.template";

// Every picture is held to this many pixels, so that nothing absurd is ever allocated.
bool reasonable(double width, double height) {
  return std::isfinite(width) && std::isfinite(height) && width * height <= SceneImage::pixelLimit;
}

// Checked before any clamping, because std::max(1.0, NaN) yields 1.0 and would let a broken box
// pass as one pixel.
bool finite(const QRectF& box, double scale) {
  return std::isfinite(box.x()) && std::isfinite(box.y()) && std::isfinite(box.width()) &&
         std::isfinite(box.height()) && std::isfinite(scale);
}

// A new picture's first writes cost a page fault every few pixels; for a large picture, spread
// over threads, the paper goes down several times faster than QImage::fill lays it.
void lay(QImage& image, const QColor& paper) {
  QImage one(1, 1, image.format());
  one.setColorSpace(image.colorSpace());
  one.fill(paper); // the pixel exactly as QImage::fill makes it
  const QRgb pixel = reinterpret_cast<const QRgb*>(one.constBits())[0];
  // Fetched once before the threads start, since bits() may detach the image.
  uchar* const bits = image.bits();
  const qsizetype stride = image.bytesPerLine();
  const int width = image.width(), height = image.height();
  const int threads = Parallel::parts(height / 64);
  Parallel::run(threads, [&](int part) {
    // Parts meet without gap or overlap: 100 rows in 3 parts are 0-33, 33-66 and 66-100, each end
    // exclusive.
    for (int y = int(qint64(height) * part / threads), end = int(qint64(height) * (part + 1) / threads); y < end; ++y) {
      auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
      std::fill(row, row + width, pixel);
    }
  });
}

QImage bitmap(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (!image.isNull()) image.setColorSpace(QColorSpace::SRgb);
  return image;
}

} // namespace

namespace SceneImage {

// Draws on a pool thread while the caller waits, or directly if the caller is a pool thread or
// none is free. The wait keeps the captured references alive, and the painter is closed before the
// semaphore is released.
void paint(const PreparedScene& scene, QImage& image, double k) {
  const auto draw = [&] {
    QPainter painter(&image);
    painter.scale(k, k);
    painter.translate(-scene.box.left(), -scene.box.top());
    Renderer::draw(scene, painter, scene.box, 1);
  };
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool->contains(QThread::currentThread())) return draw();
  QSemaphore done;
  if (!pool->tryStart([&] {
        draw();
        done.release();
      })) {
    return draw();
  }
  done.acquire();
}

std::optional<QSize> pngSize(const QRectF& box, double scale) {
  if (!finite(box, scale)) return std::nullopt;
  // Rounded up so that no partial pixel is cut off: 100.2 units at scale 2 give 201 pixels.
  const double w = std::max(1.0, std::ceil(box.width() * scale));
  const double h = std::max(1.0, std::ceil(box.height() * scale));
  if (!reasonable(w, h)) return std::nullopt;
  return QSize(int(w), int(h));
}

std::optional<QByteArray> png(const PreparedScene& scene, double scale) {
  const auto size = pngSize(scene.box, scale);
  if (!size) return std::nullopt;
  // Scale 2 means 144 dpi, 5669 dots per metre. The negated test below also refuses NaN.
  const double dotsPerMeter = std::round(72 * scale / 0.0254);
  if (!(dotsPerMeter >= 0 && dotsPerMeter <= std::numeric_limits<int>::max())) return std::nullopt;

  QImage image = bitmap(size->width(), size->height());
  if (image.isNull()) return std::nullopt;
  lay(image, scene.paper);
  paint(scene, image, scale);
  // Set only after painting, since it changes the logical dpi a QPainter on this image would see.
  image.setDotsPerMeterX(int(dotsPerMeter));
  image.setDotsPerMeterY(int(dotsPerMeter));

  return PngWriter::encode(image);
}

QImage icon(const PreparedScene& scene, double size, double scale) {
  if (!finite(scene.box, scale)) return {};
  const double n = std::trunc(size * scale);
  if (!(n >= 1) || !reasonable(n, n)) return {};
  QImage image = bitmap(int(n), int(n));
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  // The longer side fills the square: a 200 by 100 box at n = 36 covers 36 by 18 pixels from the
  // top left.
  paint(scene, image, n / std::max(1.0, std::max(scene.box.width(), scene.box.height())));
  // Uses the truncated n, so the logical side stays exactly size. Set after painting, or the
  // painter would apply the ratio on top of k.
  image.setDevicePixelRatio(n / size);
  image.setText(templateKey, QStringLiteral("true"));
  return image;
}

bool isTemplate(const QImage& image) { return image.text(templateKey) == u"true"; }

std::optional<QImage> thumbnail(const PreparedScene& scene, QSizeF fitting, double scale) {
  if (!finite(scene.box, scale)) return std::nullopt;
  // Capped at 1, so a small scene is not enlarged to fit. An 800 by 400 box fitting 200 by 200
  // gives k = 0.25, and at scale 2 a picture of 400 by 200 pixels.
  const double k = std::min({1.0, fitting.width() / std::max(1.0, scene.box.width()),
                             fitting.height() / std::max(1.0, scene.box.height())});
  if (!std::isfinite(k)) return std::nullopt;
  const double w = std::max(1.0, std::trunc(scene.box.width() * k * scale));
  const double h = std::max(1.0, std::trunc(scene.box.height() * k * scale));
  if (!reasonable(w, h)) return std::nullopt;
  QImage image = bitmap(int(w), int(h));
  if (image.isNull()) return std::nullopt;
  image.fill(scene.paper);
  paint(scene, image, scale * k);
  return image;
}

} // namespace SceneImage

/*
 * Turns scene text into something a test can measure. A document read from the scenes folder or a
 * literal becomes a PreparedScene, draw paints it into a bitmap, and pixel or compare then
 * examines that bitmap. The functions keep no state, so tests may call them in any order and from
 * several threads.
 */
#include "RenderTestSupport.h"

#include "KestrovaRender/Renderer.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace RenderTest {

QString sourceDir() { return QStringLiteral(KESTROVA_RENDER_TEST_DIR); }

QByteArray sceneDocument(const QString& name) {
  QFile file(sourceDir() + QStringLiteral("/scenes/") + name + QStringLiteral(".json"));
  // A missing or unreadable scene gives an empty byte array and no message here, so a wrong name
  // shows up only in what the caller does with it.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

PreparedScene scene(const char* json) { return PreparedScene::fromJson(QByteArray(json)); }

QImage draw(const PreparedScene& scene, QSize size, double k) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(k, k);
  // Applied to points before the scale: with k 2 and a box starting at (5, 6), scene point (6, 8)
  // lands on pixel (2, 4).
  painter.translate(-scene.box.topLeft());
  Renderer::draw(scene, painter, scene.box, 1);
  return image;
}

QColor pixel(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

Difference compare(const QImage& a, const QImage& b, int tolerance) {
  Difference out;
  // One more than the pixel count, so a size mismatch exceeds every limit: 10 x 10 gives 101.
  if (a.size() != b.size()) return {a.width() * a.height() + 1, 255};
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
      out.largest = std::max(out.largest, d);
      if (d > tolerance) ++out.pixels;
    }
  }
  return out;
}

} // namespace RenderTest

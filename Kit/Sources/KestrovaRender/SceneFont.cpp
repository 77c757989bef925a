/*
 * Builds the fonts for scene text from one family and a clamped point size, and binds them to a
 * per-thread one-pixel image that fixes their resolution.
 */
#include "KestrovaRender/SceneFont.h"

#include <QGuiApplication>
#include <QImage>

namespace SceneFont {

QString family() { return QStringLiteral("Noto Sans CJK KR"); }

QFont make(double size, bool bold, bool italic) {
  QFont font(family());
  // setPointSizeF accepts only sizes above 0, so anything else takes the application font's size.
  font.setPointSizeF(size > 0 ? size : QGuiApplication::font().pointSizeF());
  font.setBold(bold);
  font.setItalic(italic);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QPaintDevice* device() {
  // One per thread: preparation and picture making run on worker threads too.
  thread_local QImage image = [] {
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.setDotsPerMeterX(2835); // 72 dpi
    one.setDotsPerMeterY(2835);
    return one;
  }();
  return &image;
}

QFont makeForScene(double size, bool bold, bool italic) { return QFont(make(size, bold, italic), device()); }

} // namespace SceneFont

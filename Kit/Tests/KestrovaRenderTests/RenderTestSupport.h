#pragma once
// Shared helpers of the renderer's tests: scene documents from text and from the scenes folder,
// pictures drawn the way the picture makers draw, and a pixel comparison with a tolerance.
#include "KestrovaRender/PreparedScene.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name(QColor::HexArgb).toStdString(); }

namespace RenderTest {

QString sourceDir();
QByteArray sceneDocument(const QString& name); // scenes/<name>.json
PreparedScene scene(const char* json);

// A transparent ARGB32 premultiplied bitmap with the scene drawn scaled by k (box at top-left).
QImage draw(const PreparedScene& scene, QSize size, double k);
// The colour of one pixel, unpremultiplied.
QColor pixel(const QImage& image, int x, int y);

struct Difference {
  qsizetype pixels = 0; // pixels whose largest channel difference exceeds the tolerance
  int largest = 0;      // largest channel difference of all
};
Difference compare(const QImage& a, const QImage& b, int tolerance);

} // namespace RenderTest

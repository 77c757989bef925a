/*
 * Draws a prepared scene's items in their stored order, so later items cover earlier ones. draw()
 * works out the tiles and, for each one in view, shifts the painter and moves the visible
 * rectangle into the scene's own coordinates. drawOne() then filters the items, keeps the current
 * clip and passes each remaining item to the paint() overload for its kind. One Faces object
 * serves all tiles of a call, so a font loaded for the first tile is reused by the next.
 */
#include "KestrovaRender/Renderer.h"

#include "KestrovaRender/PreparedScene.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <optional>

namespace {

// The scene's faces loaded on the drawing thread, each the first time a visible text needs it.
class Faces {
public:
  explicit Faces(const std::vector<SceneFace>& faces) : faces_(faces), raws_(faces.size()) {}

  // The index must lie within the scene's faces. The returned reference stays good while this
  // object lives, because raws_ gets its full size at construction and never grows.
  const QRawFont& at(int face) {
    auto& raw = raws_[std::size_t(face)];
    if (!raw) raw = QRawFont::fromFont(faces_[std::size_t(face)].font());
    return *raw;
  }

private:
  const std::vector<SceneFace>& faces_;
  std::vector<std::optional<QRawFont>> raws_;
};

QPen shapePen(const QColor& color, double width) {
  // Width 0 is Qt's cosmetic pen: the thinnest line the device can show.
  QPen pen(color, std::max(width, 0.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  return pen;
}

void paint(QPainter& p, const PreparedShape& shape) {
  // Filling first leaves the inner half of the stroke visible on top.
  if (shape.fill) p.fillPath(shape.path, *shape.fill);
  if (shape.stroke) p.strokePath(shape.strokePath, shapePen(*shape.stroke, shape.width));
}

void paint(QPainter& p, const PreparedText& text, Faces& faces) {
  if (text.turn) {
    p.save();
    // The origin is moved to the centre and not moved back, so a turned text's origin, halo and
    // outlines are relative to that centre.
    p.translate(text.turn->centre);
    p.rotate(text.turn->degrees);
  }
  if (text.strokeFirst && text.stroke) {
    p.strokePath(text.halo, QPen(*text.stroke, std::max(text.strokeWidth, 0.0), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  }
  if (text.fill) {
    p.setPen(*text.fill);
    const bool scaled = text.scale != 1;
    // Glyph positions are scaled about the text's origin, which is why the runs are then drawn at
    // (0, 0). With scale 0.5 a glyph at x = 10 lands 5 units right of the origin.
    if (scaled) {
      p.save();
      p.translate(text.origin);
      p.scale(text.scale, text.scale);
    }
    for (const SceneLine::Run& run : text.line->runs) {
      QGlyphRun glyphs;
      glyphs.setRawFont(faces.at(run.face));
      glyphs.setGlyphIndexes(run.glyphs);
      glyphs.setPositions(run.positions);
      p.drawGlyphRun(scaled ? QPointF() : text.origin, glyphs);
    }
    if (scaled) p.restore();
    // The outlines come after the restore because they are not subject to text.scale.
    if (!text.outlines.isEmpty()) p.fillPath(text.outlines, *text.fill);
  }
  if (text.turn) p.restore();
}

void paint(QPainter& p, const PreparedImage& image, const PreparedScene& scene) {
  const auto picture = scene.images.constFind(image.ref);
  if (picture == scene.images.constEnd() || picture->isNull()) return;
  p.drawImage(image.frame, *picture);
}

void drawOne(const PreparedScene& scene, QPainter& p, const QRectF& visible, const QSet<qint64>& skipping,
             Faces& faces, double minTextHeight) {
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  const auto& clips = scene.clips();
  std::optional<std::int64_t> active;
  for (const Prepared& item : scene.items()) {
    if (!Renderer::meets(item.bounds, visible)) continue;
    if (!skipping.isEmpty() && item.owner && skipping.contains(*item.owner)) continue;
    if (minTextHeight > 0 && std::holds_alternative<PreparedText>(item.kind) && item.bounds.height() < minTextHeight)
      continue;

    // A clip that names no clip path leaves the item unclipped. Consecutive items with the same
    // clip share one save, clip and restore.
    std::optional<std::int64_t> clip = item.clip;
    if (clip && (*clip < 0 || std::uint64_t(*clip) >= clips.size())) clip.reset();
    if (clip != active) {
      // An intersected clip can only be widened again by restoring, so the old one is popped
      // before the next is set; otherwise the clips would add up.
      if (active) p.restore();
      active.reset();
      if (clip) {
        p.save();
        p.setClipPath(clips[std::size_t(*clip)], Qt::IntersectClip);
        active = clip;
      }
    }

    std::visit(
        [&](const auto& kind) {
          using Kind = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<Kind, PreparedShape>) {
            paint(p, kind);
          } else if constexpr (std::is_same_v<Kind, PreparedText>) {
            paint(p, kind, faces);
          } else {
            paint(p, kind, scene);
          }
        },
        item.kind);
  }
  // The last clip's save is still open when the items run out.
  if (active) p.restore();
}

} // namespace

namespace Renderer {

// Touching counts, so a flat line's bounds of zero height can still meet, where QRectF::intersects
// would say no.
bool meets(const QRectF& a, const QRectF& b) {
  const QRectF n = a.normalized(), m = b.normalized();
  return n.left() <= m.right() && m.left() <= n.right() && n.top() <= m.bottom() && m.top() <= n.bottom();
}

void draw(const PreparedScene& scene, QPainter& painter, const QRectF& visible, int copies,
          const QSet<qint64>& skipping, double minTextPixels) {
  if (copies <= 0) return;
  Faces faces(scene.faces());
  // The device's pixels per scene unit, for the smallest text still drawn.
  const double k = std::sqrt(std::abs(painter.worldTransform().determinant()));
  // With k = 0.1 and a minimum of 2 pixels, lines lower than 20 scene units are dropped.
  const double minTextHeight = minTextPixels > 0 && k > 0 ? minTextPixels / k : 0;
  const QRectF& box = scene.box;
  for (int row = 0; row < copies; ++row) {
    for (int column = 0; column < copies; ++column) {
      const double dx = box.width() * column, dy = box.height() * row;
      const QRectF tile = visible.translated(-dx, -dy);
      if (!meets(tile, box)) continue;
      painter.save();
      painter.translate(dx, dy);
      drawOne(scene, painter, tile, skipping, faces, minTextHeight);
      painter.restore();
    }
  }
}

} // namespace Renderer

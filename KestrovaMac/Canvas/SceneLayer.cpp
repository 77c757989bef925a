#include "Canvas/SceneLayer.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <vector>

namespace {

// Tiles kept beyond what the view shows, so that a pan does not render at its first step.
constexpr int spareTiles = 1;

// Text lower than this many device pixels is a speck nobody can read; the layer leaves it out.
constexpr double minTextPixels = 3;

} // namespace

void SceneLayer::clear() {
  full_.clear();
  skipped_.clear();
  skipSet_.clear();
  scale_ = 0;
}

QRectF SceneLayer::tileScene(QPoint key) const {
  const double side = tilePixels / dpr_ / scale_;
  return {scene_->box.left() + key.x() * side, scene_->box.top() + key.y() * side, side, side};
}

QImage SceneLayer::render(QPoint key, const QSet<qint64>& skipping) const {
  QImage tile(tilePixels, tilePixels, QImage::Format_ARGB32_Premultiplied);
  tile.fill(scene_->paper);
  QPainter p(&tile);
  const QRectF area = tileScene(key);
  p.scale(dpr_ * scale_, dpr_ * scale_);
  p.translate(-area.topLeft());
  Renderer::draw(*scene_, p, area, 1, skipping, minTextPixels);
  return tile;
}

void SceneLayer::rebase(const PreparedScene& scene, const std::vector<QRectF>& changed) {
  scene_ = &scene;
  skipped_.clear();
  skipSet_.clear();
  if (full_.isEmpty() || changed.empty()) return;
  // Each tile paints again the whole device pixels its changed areas touch, grown for
  // antialiasing.
  const double k = dpr_ * scale_;
  const double grow = 2 / k;
  for (auto it = full_.begin(); it != full_.end(); ++it) {
    const QRectF area = tileScene(it.key());
    QRegion region;
    for (const QRectF& r : changed) {
      const QRectF spot = r.normalized().adjusted(-grow, -grow, grow, grow) & area;
      if (spot.isEmpty()) continue;
      const QRectF pixels((spot.left() - area.left()) * k, (spot.top() - area.top()) * k, spot.width() * k,
                          spot.height() * k);
      region += pixels.toAlignedRect() & QRect(0, 0, tilePixels, tilePixels);
    }
    if (region.isEmpty()) continue;
    // The items that meet those pixels drawn on a whole tile, as render() draws them (thin lines
    // are cut at the edges of the device, and a clip of their own would shift their shading),
    // then only those pixels copied over.
    const QRect bounds = region.boundingRect();
    QImage scratch(tilePixels, tilePixels, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(scene_->paper);
    {
      QPainter p(&scratch);
      p.scale(k, k);
      p.translate(-area.topLeft());
      const QRectF visible(area.left() + (bounds.left() - 2) / k, area.top() + (bounds.top() - 2) / k,
                           (bounds.width() + 4) / k, (bounds.height() + 4) / k);
      Renderer::draw(*scene_, p, visible, 1, {}, minTextPixels);
    }
    QPainter p(&it.value());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& pixels : region) p.drawImage(pixels.topLeft(), scratch, pixels);
  }
}

QImage SceneLayer::patched(const QImage& full, QPoint key, const QSet<qint64>& skipping) const {
  // Only the areas of the hidden items are painted again; the rest of the tile stays as it was.
  QImage tile = full.copy();
  const QRectF area = tileScene(key);
  QPainter p(&tile);
  p.scale(dpr_ * scale_, dpr_ * scale_);
  p.translate(-area.topLeft());
  const double grow = 2 / scale_;
  for (const Prepared& item : scene_->items()) {
    if (!item.owner || !skipping.contains(*item.owner)) continue;
    const QRectF spot = item.bounds.normalized().adjusted(-grow, -grow, grow, grow) & area;
    if (spot.isEmpty()) continue;
    p.save();
    p.setClipRect(spot);
    p.fillRect(spot, scene_->paper);
    Renderer::draw(*scene_, p, spot, 1, skipping, minTextPixels);
    p.restore();
  }
  return tile;
}

void SceneLayer::paint(QPainter& p, const Viewport& v, const QRectF& area, qreal dpr, const QSet<qint64>& skipping) {
  if (v.scale != scale_ || dpr != dpr_) {
    clear();
    scale_ = v.scale;
    dpr_ = dpr;
  }
  if (skipping != skipSet_) {
    skipped_.clear();
    skipSet_ = skipping;
  }
  at_ = v;
  const double side = tilePixels / dpr_; // view points per tile
  const int i0 = int(std::floor((area.left() - v.tx) / side)), i1 = int(std::floor((area.right() - v.tx) / side));
  const int j0 = int(std::floor((area.top() - v.ty) / side)), j1 = int(std::floor((area.bottom() - v.ty) / side));
  const double ox = std::round(v.tx), oy = std::round(v.ty);
  // Missing tiles are rendered one after another on this thread: the scene's paths keep lazily
  // made caches (bounds, the paint engine's vector form) that two threads drawing one path at once
  // would both write, which left a tile's stroke spinning.
  std::vector<QPoint> missing;
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i)
      if (!full_.contains(QPoint(i, j))) missing.emplace_back(i, j);
  std::vector<QImage> made(missing.size());
  for (size_t n = 0; n < missing.size(); ++n) made[n] = render(missing[n], {});
  for (size_t n = 0; n < missing.size(); ++n) full_.insert(missing[n], std::move(made[n]));
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      const QPoint key(i, j);
      const auto full = full_.constFind(key);
      const QImage* tile = &*full;
      if (!skipping.isEmpty()) {
        auto skipped = skipped_.find(key);
        if (skipped == skipped_.end()) skipped = skipped_.insert(key, patched(*full, key, skipping));
        tile = &*skipped;
      }
      p.drawImage(QRectF(ox + i * side, oy + j * side, side, side), *tile);
    }
  }
  // Tiles far from the view are let go, so that a long pan keeps memory bounded.
  const auto far = [&](const QPoint& k) {
    return k.x() < i0 - spareTiles - 2 || k.x() > i1 + spareTiles + 2 || k.y() < j0 - spareTiles - 2 ||
           k.y() > j1 + spareTiles + 2;
  };
  for (auto it = full_.begin(); it != full_.end();) it = far(it.key()) ? full_.erase(it) : std::next(it);
  for (auto it = skipped_.begin(); it != skipped_.end();) it = far(it.key()) ? skipped_.erase(it) : std::next(it);
}

bool SceneLayer::paintStale(QPainter& p, const Viewport& v, const QRectF& area) {
  if (full_.isEmpty() || scale_ <= 0) return false;
  p.save();
  p.setClipRect(area);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The old view mapped onto the new one: the box corner moves from (at_.tx, at_.ty) to (v.tx, v.ty)
  // and every length grows by v.scale / scale_.
  p.translate(v.tx, v.ty);
  p.scale(v.scale / scale_, v.scale / scale_);
  const double side = tilePixels / dpr_;
  const auto& tiles = skipSet_.isEmpty() ? full_ : skipped_;
  for (auto it = tiles.begin(); it != tiles.end(); ++it)
    p.drawImage(QRectF(it.key().x() * side, it.key().y() * side, side, side), it.value());
  p.restore();
  return true;
}

#pragma once
// The canvas's cached drawing of its scene: tiles of 512 device pixels rendered at one scale, so
// that panning only blits and only a zoom that has settled or a new skip set renders again. Tiles
// are anchored at the view box's top-left corner, so a pan by whole points reuses every tile.
//
// A scene merged from the one drawn (PreparedScene::merged) takes the tiles over: only the areas
// where the two differ are painted again.
//
// While a preview hides some shapes the layer keeps a second set of tiles without them: each is
// copied from the full tile and only the hidden items' areas are painted again.
#include "Canvas/CanvasViewport.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSet>

#include <vector>

class PreparedScene;
class QPainter;

class SceneLayer {
public:
  explicit SceneLayer(const PreparedScene& scene) : scene_(&scene) {}

  // Draws `scene` from now on, keeping the tiles: the scene rectangles `changed` are painted
  // again where tiles cover them. The scene must have the box and the paper of the one before.
  void rebase(const PreparedScene& scene, const std::vector<QRectF>& changed);

  // Paints the scene over the view rectangle `area` at viewport v, leaving out the shapes at the
  // positions in `skipping`. Tiles at another scale are dropped first.
  void paint(QPainter& p, const Viewport& v, const QRectF& area, qreal dpr, const QSet<qint64>& skipping);
  // Paints the tiles kept for the scale they were made at, mapped to viewport v: the quick frame
  // of a zoom that has not settled. False when there is nothing to show that way.
  bool paintStale(QPainter& p, const Viewport& v, const QRectF& area);

  double scale() const { return scale_; }
  bool empty() const { return full_.isEmpty(); }
  void clear();

  static constexpr int tilePixels = 512;

private:
  using Tiles = QHash<QPoint, QImage>;
  QImage render(QPoint key, const QSet<qint64>& skipping) const;
  QImage patched(const QImage& full, QPoint key, const QSet<qint64>& skipping) const;
  QRectF tileScene(QPoint key) const; // the scene rectangle a tile covers

  const PreparedScene* scene_;
  double scale_ = 0;
  qreal dpr_ = 1;
  Viewport at_; // the viewport the tiles were last painted at (for stale frames)
  Tiles full_;
  Tiles skipped_;
  QSet<qint64> skipSet_;
};

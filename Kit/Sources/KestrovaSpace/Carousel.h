#pragma once
// The table carousel of one prepared ER diagram scene: the most referenced table in the middle,
// the tables that hang off it on a ring around it, the tables it hangs off in a row above. Each
// table is a card carrying its picture cut from the 2D scene. Scene points are y-down; the 3D
// layout is in metres, y up, 400 points a metre.
#include "KestrovaSpace/SpaceNode.h"

#include "KestrovaRender/SceneShape.h"

#include <QHash>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

class PreparedScene;

namespace Carousel {

struct Graph {
  SceneShape center;
  std::vector<SceneShape> children; // at the second end of the foreign keys that start on the centre
  std::vector<SceneShape> parents;  // at the first end of those that end on it
};

struct Built {
  std::unique_ptr<KestrovaSpace::Node> root; // centre card, ring, parent cards and their lines
  KestrovaSpace::Node* ring = nullptr;       // child cards and their lines; the view turns it
  int cards = 0;
  QHash<QString, QImage> pictures; // the cards' pictures by texture key
};

// None when the scene holds no table.
std::optional<Graph> graph(const PreparedScene& scene);
// The scene inside the rectangle grown by 2 points, on white, `scale` pixels a point.
std::optional<QImage> picture(const PreparedScene& scene, const QRectF& rect, double scale);
// The card of a table: its picture (kept in `pictures`) framed in the role's colour, always
// facing the camera.
std::unique_ptr<KestrovaSpace::Node> card(const PreparedScene& scene, const SceneShape& table, const QColor& role,
                                          QHash<QString, QImage>& pictures);
// A thin grey bar between two points.
std::unique_ptr<KestrovaSpace::Node> line(QVector3D from, QVector3D to);
std::optional<Built> build(const PreparedScene& scene);

// The role colours of the card frames.
QColor centreColor();
QColor childColor();
QColor parentColor();

} // namespace Carousel

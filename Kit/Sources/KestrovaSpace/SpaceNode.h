#pragma once
// The small scene graph the 3D views draw: nodes with a name, an enabled flag, a transform, an
// opacity, a mesh with its material and an optional box collider, in a tree. Rules that both the
// carousel and the space view use live here too: a node's world transform, whether it shows, and
// a ray against an oriented box.
#include <QColor>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QString>
#include <QVector3D>

#include <memory>
#include <optional>
#include <vector>

namespace KestrovaSpace {

// Unit meshes, scaled to `size`: a quad in the xy plane facing +z, a box about the origin.
enum class MeshKind { quad, box };

struct Mesh {
  MeshKind kind = MeshKind::quad;
  QVector3D size{1, 1, 1};
};

enum class Cull { none, back, front };

struct Material {
  enum class Kind { unlit, glass };
  Kind kind = Kind::unlit;
  QColor color = Qt::white;  // multiplies the texture; alpha ignored (see opacity)
  QString texture;           // a key of the renderer's texture source; empty for none
  float opacity = 1;
  Cull cull = Cull::none;
  bool writesDepth = true;
  bool readsDepth = true;
};

struct Node {
  QString name;
  bool enabled = true;
  QVector3D position;
  QQuaternion orientation;
  float opacity = 1; // multiplies the opacity of the node's material and its children's
  bool billboard = false; // takes the camera's orientation in the world
  std::optional<Mesh> mesh;
  Material material;
  std::optional<QVector3D> box; // half extents of the collider, about the node's origin
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  Node* add(std::unique_ptr<Node> child);
  Node* add(QString childName);
  // Enabled, and every ancestor too.
  bool shown() const;
};

// The distance along the ray (origin o, direction d, both in the box's frame) to the box of half
// extents h about the origin; none when it misses or lies behind.
std::optional<float> rayBox(QVector3D o, QVector3D d, QVector3D h);

// The quaternion that turns +y onto the direction (the shortest turn).
QQuaternion turnUpTo(QVector3D direction);

} // namespace KestrovaSpace

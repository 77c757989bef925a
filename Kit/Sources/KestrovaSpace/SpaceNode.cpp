/*
 * Keeps parent links in step with ownership, so visibility is found by climbing to the root, and
 * adds stand-alone ray and rotation arithmetic.
 */
#include "KestrovaSpace/SpaceNode.h"

#include <algorithm>
#include <cmath>

namespace KestrovaSpace {

Node* Node::add(std::unique_ptr<Node> child) {
  child->parent = this;
  children.push_back(std::move(child));
  // The node sits on the heap, so this pointer survives growth of the vector.
  return children.back().get();
}

Node* Node::add(QString childName) {
  auto child = std::make_unique<Node>();
  child->name = std::move(childName);
  return add(std::move(child));
}

bool Node::shown() const {
  for (const Node* n = this; n; n = n->parent)
    if (!n->enabled) return false;
  return true;
}

std::optional<float> rayBox(QVector3D o, QVector3D d, QVector3D h) {
  float near = -1e30f, far = 1e30f;
  // Narrows one interval axis by axis: o (0,0,5), d (0,0,-1), h (1,1,1) leaves 4 to 6 and returns
  // 4.
  for (int k = 0; k < 3; ++k) {
    if (std::abs(d[k]) < 1e-12f) {
      if (o[k] < -h[k] || o[k] > h[k]) return std::nullopt;
      continue;
    }
    float t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    near = std::max(near, t1);
    far = std::min(far, t2);
    if (near > far) return std::nullopt;
  }
  if (far < 0) return std::nullopt;
  // An origin inside the box gives 0.
  return std::max(near, 0.0f);
}

QQuaternion turnUpTo(QVector3D direction) {
  if (direction.lengthSquared() <= 0) return {};
  return QQuaternion::rotationTo(QVector3D(0, 1, 0), direction.normalized());
}

} // namespace KestrovaSpace

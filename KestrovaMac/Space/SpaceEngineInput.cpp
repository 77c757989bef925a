// Picking and pointer input of the 3D view: a ray through a view point against the oriented
// collision boxes of named nodes, button drags that rotate and pan, the wheel and pinch that
// zoom or fly, clicks and double clicks reported to the controller.
#include "Space/SpaceEngine.h"

#include "KestrovaSpace/SpaceNode.h"

#include <algorithm>
#include <cmath>

namespace {

// Each side counts as at least 1, so an empty size gives a ratio of 1 instead of a division by
// zero.
float aspectOf(QSizeF size) { return float(std::max(size.width(), 1.0) / std::max(size.height(), 1.0)); }

} // namespace

// The point is scaled to -1..1 with y upwards, then spread over the plane one unit ahead of the
// eye. In an 800 x 600 view (800, 300) gives nx = 1 and ny = 0, a lean to the right of kTanHalfFov
// * 4/3; the centre gives b.f itself.
std::pair<QVector3D, QVector3D> SpaceEngine::ray(QPointF p) const {
  const float nx = float(p.x() / std::max(viewSize.width(), 1.0)) * 2 - 1;
  const float ny = 1 - float(p.y() / std::max(viewSize.height(), 1.0)) * 2;
  const Basis b = basis(position, target);
  const QVector3D d = (b.f + b.r * (nx * kTanHalfFov * aspectOf(viewSize)) + b.u * (ny * kTanHalfFov)).normalized();
  return {position, d};
}

std::optional<SpaceEngine::Hit> SpaceEngine::pick(QPointF p) const {
  const auto [origin, direction] = ray(p);
  struct Found {
    float distance;
    QString name;
  };
  std::vector<Found> hits;
  for (const auto& node : nodes_) {
    if (!node->box || !node->shown()) continue;
    // Names come from the node or its nearest named ancestor.
    QString name;
    for (const Node* n = node.get(); n; n = n->parent)
      if (n->name.startsWith(u"card:") || n->name.startsWith(u"floor:")) {
        name = n->name;
        break;
      }
    if (name.isEmpty()) continue;
    // The conjugate undoes a unit rotation. It brings the ray into the box's own axes and keeps
    // its length, so distances to differently turned nodes can be compared.
    const QQuaternion inv = node->orientation.conjugated();
    const auto t = KestrovaSpace::rayBox(inv.rotatedVector(origin - node->position), inv.rotatedVector(direction), *node->box);
    if (t && *t <= 100000) hits.push_back({*t, name});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Found& a, const Found& b) { return a.distance < b.distance; });
  // While names are shown, the nearest floor name wins even over a card in front of it. If its
  // number fits no floor, the break leads on to the cards.
  if (namesShown_) {
    for (const Found& f : hits) {
      if (!f.name.startsWith(u"floor:")) continue;
      bool ok = false;
      const int n = f.name.mid(6).toInt(&ok);
      if (ok && n >= 0 && n < int(floors_.size())) return Hit{std::nullopt, floors_[size_t(n)]->diagram, n};
      break;
    }
  }
  // In the layer scene the node name carries the card key, so the hit reads like a@1; in the
  // carousel it is the bare id.
  for (const Found& f : hits)
    if (f.name.startsWith(u"card:")) return Hit{f.name.mid(5), std::nullopt, std::nullopt};
  return std::nullopt;
}

void SpaceEngine::press(Qt::MouseButton button, QPointF p, double) {
  glide.reset();
  lastPoint_ = p;
  if (button == Qt::LeftButton) {
    downAt_ = p;
    dragging_ = Drag::rotate;
  } else {
    dragging_ = Drag::pan;
  }
}

void SpaceEngine::drag(QPointF p) {
  if (!dragging_) return;
  if (*dragging_ == Drag::rotate) {
    const float h = float(std::max(1.0, viewSize.height()));
    // A drag over the full view height is one whole turn: 150 points in a view 600 high change the
    // angle by about 1.571, a quarter turn.
    thetaDelta -= float(p.x() - lastPoint_.x()) * 6.283185f / h;
    phiDelta -= float(p.y() - lastPoint_.y()) * 6.283185f / h;
  } else {
    pan(float(p.x() - lastPoint_.x()), float(p.y() - lastPoint_.y()));
  }
  lastPoint_ = p;
}

void SpaceEngine::release(Qt::MouseButton button, QPointF p, int clickCount, double now) {
  dragging_.reset();
  if (button != Qt::LeftButton) return;
  if (downAt_ && std::hypot(p.x() - downAt_->x(), p.y() - downAt_->y()) <= 4) {
    // A double click reports what the first click hit, without a new pick, so a scene that moved
    // in between does not change the answer. Clearing lastClick_ makes a third click count as a
    // single one.
    if (clickCount >= 2 && lastClick_ && now - lastClick_->at < 0.7) {
      const std::optional<Hit> hit = lastClick_->hit;
      lastClick_.reset();
      if (onDouble) onDouble(hit);
    } else {
      const std::optional<Hit> hit = pick(p);
      lastClick_ = LastClick{hit, now};
      if (onClick) onClick(hit);
    }
  }
  downAt_.reset();
}

// 2 * s is the height seen at the target's distance, so a drag over h points shifts by just that
// much and what lies there follows the pointer.
void SpaceEngine::pan(float dx, float dy) {
  const float s = (position - target).length() * kTanHalfFov;
  const float h = float(std::max(1.0, viewSize.height()));
  const Basis b = basis(position, target);
  panOffset += b.r * (-2 * dx * s / h) + b.u * (2 * dy * s / h);
}

void SpaceEngine::wheel(float d, QPointF p, double now) {
  glide.reset();
  if (d == 0) return;
  if (flyZoom) {
    fly(d, p, now);
    return;
  }
  const float f = std::pow(0.95f, std::abs(d) * 0.01f);
  scale = d < 0 ? scale * f : scale / f;
}

void SpaceEngine::pinch(float m, QPointF p, double now) {
  glide.reset();
  if (flyZoom) fly(m * -400, p, now);
  else scale = scale / (1 + m);
}

void SpaceEngine::fly(float d, QPointF p, double now) {
  // A pause of more than 0.22 s starts a new streak. Within a streak the boost climbs from 1 to 5
  // over 1.2 s; after 0.6 s it is 3.
  if (now - wheelAt_ > 0.22) wheelSince_ = now;
  wheelAt_ = now;
  const float boost = float(std::min((now - wheelSince_) / 1.2, 1.0)) * 4 + 1;
  const float dist = (position - target).length();
  const QVector3D direction = ray(p).second;
  const QVector3D forward = (target - position).normalized();
  const float t = std::pow(0.95f, 0.01f * std::abs(d));
  float step = d < 0 ? (1 - t) * dist : (1 / t - 1) * dist;
  // Close to the target the share of the distance shrinks towards nothing, so a floor applies: d =
  // -100 at distance 1000 gives 50, raised to 80.
  step = std::max(step, 0.8f * std::abs(d));
  const float move = step * boost;
  QVector3D next = d < 0 ? position + direction * move : position - direction * move;
  if (next.length() > 30000) next = next.normalized() * 30000;
  position = next;
  // The target stays within the far plane's reach: flying on backwards at the world's edge would
  // otherwise push it out until the numbers overflow.
  const float td = std::min(floorAhead(next, forward).value_or(d < 0 ? std::max(dist - move, 120.0f) : std::max(dist + move, 120.0f)),
                            40000.0f);
  // The old forward direction is kept, so the view does not turn and points on the pointer's ray
  // stay under it. td is at least 120, which keeps the direction from eye to target defined.
  target = next + forward * td;
  thetaDelta = phiDelta = 0;
}

std::optional<float> SpaceEngine::floorAhead(QVector3D e, QVector3D v) const {
  // Level or rising views have no floor ahead, and the limit also keeps the division by v.y() away
  // from zero. From height 1000 with v.y() = -0.5, a floor at 400 is 1200 away; one above the eye
  // comes out negative and is dropped.
  if (v.y() > -0.05f || floors_.empty()) return std::nullopt;
  std::optional<float> best;
  for (const auto& f : floors_) {
    if (!f->plate->enabled) continue;
    const float g = (f->y - e.y()) / v.y();
    if (g < 120 || std::abs(e.x() + v.x() * g) > f->w / 2 + 200 || std::abs(e.z() + v.z() * g) > f->d / 2 + 200) continue;
    if (!best || g < *best) best = g;
  }
  return best;
}

SpaceEngine::Cursor SpaceEngine::hover(QPointF p) {
  if (dragging_) return Cursor::openHand;
  const auto hit = pick(p);
  if (onHover) onHover(hit, p);
  return hit ? Cursor::pointingHand : Cursor::openHand;
}

void SpaceEngine::left() {
  if (onHover) onHover(std::nullopt, QPointF(0, 0));
}

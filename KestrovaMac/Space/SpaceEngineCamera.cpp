// The orbit camera of the 3D view: its frame and projection, the damped orbit step, glides, the
// per-frame step and the framings of the carousel, all floors and one floor.
#include "Space/SpaceEngine.h"

#include <QMatrix4x4>

#include <cmath>
#include <set>
#include <tuple>

namespace {

// A zero vector comes back unchanged instead of being divided by its zero length.
QVector3D normalised(QVector3D v) { return v.length() > 0 ? v / v.length() : v; }

// Sides below 1 count as 1, so a view without a size yet can't cause a division by zero.
float aspectOf(QSizeF size) { return float(std::max(size.width(), 1.0) / std::max(size.height(), 1.0)); }

// Starts fast and ends slowly: half the time gives 0.875 of the way. Late frames are held at 1, as
// the formula alone would give 2 for t = 2.
double cubicOut(double t) { return t < 1 ? 1 - std::pow(1 - t, 3) : 1; }

} // namespace

SpaceEngine::Basis SpaceEngine::basis(QVector3D eye, QVector3D at) {
  const QVector3D f = normalised(at - eye);
  QVector3D r = QVector3D::crossProduct(f, QVector3D(0, 1, 0));
  // Looking straight up or down leaves no sideways direction in the cross product, so the x axis
  // stands in.
  if (r.length() < 1e-5f) r = QVector3D(1, 0, 0);
  r = normalised(r);
  return {f, r, QVector3D::crossProduct(r, f)};
}

// The view's edges lie at -1 and 1. At depth 1000 half the height is about 414 units, so a point
// 207 above the axis gets y = 0.5. Behind the eye the depth is negative and x and y are mirrored,
// so callers must look at the depth too.
QVector3D SpaceEngine::project(QVector3D point, QVector3D eye, QVector3D at) const {
  const Basis b = basis(eye, at);
  const QVector3D v = point - eye;
  const float depth = QVector3D::dotProduct(b.f, v);
  const float t = kTanHalfFov * depth;
  return {QVector3D::dotProduct(b.r, v) / (aspectOf(viewSize) * t), QVector3D::dotProduct(b.u, v) / t, depth};
}

std::optional<QPointF> SpaceEngine::toView(QVector3D point) const {
  const QVector3D p = project(point);
  if (p.z() <= 10) return std::nullopt;
  // The y axis is flipped: a projected y of 1 is the top edge, 0 in view points.
  return QPointF((double(p.x()) + 1) / 2 * viewSize.width(), (1 - double(p.y())) / 2 * viewSize.height());
}

QVector3D SpaceEngine::viewDirection() const {
  const QVector3D d = position - target;
  return d.length() < 1e-6f ? QVector3D(0, 0.42f, 1) : d;
}

// World units covered by one view point at this distance, the factor being twice kTanHalfFov: 1000
// units away in a view 600 high it is about 1.38.
float SpaceEngine::perPoint(float distance) const {
  return distance * 0.8284271f / float(std::max(1.0, viewSize.height()));
}

// Finds a pose that looks from direction D and holds all the points. Each round searches the
// nearest fitting distance for the present target, then moves the target towards the middle of the
// projected points, which changes the distance needed; hence up to five rounds. With upright the
// target moves only vertically and stays on the carousel's axis; otherwise it slides along its
// level.
SpaceEngine::Pose SpaceEngine::fitView(QVector3D T, QVector3D D, const std::vector<QVector3D>& points, bool upright) const {
  const QVector3D dir = normalised(D);
  const auto fits = [&](float s) {
    const QVector3D eye = T + dir * s;
    for (const QVector3D& p : points) {
      // Written as a negated test so that NaN from a zero depth counts as not fitting. The limits
      // below 1 leave a margin at the edges.
      const QVector3D q = project(p, eye, T);
      if (!(std::abs(q.x()) < 0.9f && std::abs(q.y()) < 0.88f && q.z() > 10 && q.z() < 40000)) return false;
    }
    return true;
  };
  float hi = 400;
  for (int iteration = 0; iteration < 5; ++iteration) {
    // The distance doubles (400, 800, 1600) until the points fit; the upper limit ends the loop
    // when they never do.
    float s = 400;
    while (!fits(s) && s < 1e6f) s *= 2;
    float lo = 50;
    hi = s;
    // Bisection: once a fit has been found, hi always holds a distance that fits and lo closes in
    // from below.
    for (int i = 0; i < 24; ++i) {
      const float mid = (lo + hi) / 2;
      if (fits(mid)) hi = mid;
      else lo = mid;
    }
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool first = true;
    for (const QVector3D& p : points) {
      const QVector3D q = project(p, T + dir * hi, T);
      if (first) {
        xmin = xmax = q.x();
        ymin = ymax = q.y();
        first = false;
      }
      xmin = std::min(xmin, q.x());
      xmax = std::max(xmax, q.x());
      ymin = std::min(ymin, q.y());
      ymax = std::max(ymax, q.y());
    }
    const float xmid = (xmin + xmax) / 2, ymid = (ymin + ymax) / 2;
    if (std::abs(ymid) < 0.01f && (upright || std::abs(xmid) < 0.01f)) break;
    // Half the view's height in world units at the target, which turns projected offsets into
    // distances.
    const float h = hi * kTanHalfFov;
    if (upright) {
      // Seen from above, a vertical shift looks shorter, so it is divided by the horizontal part
      // of the direction. The lower bound of 0.2 prevents huge jumps in a nearly vertical view.
      T.setY(T.y() + h * ymid / std::max(std::hypot(dir.x(), dir.z()), 0.2f));
    } else {
      QVector3D rh = basis(T + dir * hi, T).r;
      rh.setY(0);
      rh = normalised(rh);
      const QVector3D fh = normalised(QVector3D(-dir.x(), 0, -dir.z()));
      // Along the ground the height part of the direction does the shortening, with the same bound
      // for low views.
      T += rh * (aspectOf(viewSize) * h * xmid) + fh * (h * ymid / std::max(dir.y(), 0.2f));
    }
  }
  return {T + dir * hi, T};
}

// Frames the rings that the cards sweep, not just where they stand, so the pose holds for a whole
// turn. It uses the cards' targets, so it is right even while they still slide.
SpaceEngine::Pose SpaceEngine::carouselView(QVector3D D) const {
  QVector3D dir(D.x(), 0, D.z());
  if (dir.length() < 1e-6f) dir = QVector3D(0, 0, 1);
  dir = normalised(dir);
  std::vector<QVector3D> points;
  std::set<std::tuple<long, long, long, long>> classes;
  for (const auto& [key, card] : cards_) {
    const float R = std::hypot(card.target.x(), card.target.z());
    const float hw = float(card.size.width()) / 2, hh = float(card.size.height()) / 2;
    const auto cls = std::make_tuple(std::lround(R / 10), std::lround(card.target.y() / 10),
                                     std::lround(card.size.width() / 10), std::lround(card.size.height() / 10));
    // Cards whose radius, height and size agree to about ten units give nearly the same points, so
    // one of them is enough.
    if (!classes.insert(cls).second) continue;
    // A card on the axis stays in place; others are sampled at eight angles, 45 degrees apart,
    // beginning on the viewer's side.
    const int n = R > 1 ? 8 : 1;
    const float y = card.target.y();
    for (int j = 0; j < n; ++j) {
      const float a = float(j) * float(M_PI) / 4;
      const float cx = R * (std::sin(a) * dir.z() + std::cos(a) * dir.x());
      const float cz = R * (std::cos(a) * dir.z() - std::sin(a) * dir.x());
      points.emplace_back(cx + dir.z() * hw, y + hh, cz - dir.x() * hw);
      points.emplace_back(cx + dir.z() * hw, y - hh, cz - dir.x() * hw);
      points.emplace_back(cx - dir.z() * hw, y + hh, cz + dir.x() * hw);
      points.emplace_back(cx - dir.z() * hw, y - hh, cz + dir.x() * hw);
    }
  }
  // Without cards one point remains, so that front() below is valid.
  if (points.empty()) points.emplace_back(0, 0, 0);
  float lo = points.front().y(), hi = lo;
  for (const QVector3D& p : points) {
    lo = std::min(lo, p.y());
    hi = std::max(hi, p.y());
  }
  return fitView(QVector3D(0, (hi + lo) / 2, 0), D, points, true);
}

std::vector<QVector3D> SpaceEngine::floorPoints(const Floor& f) const {
  std::vector<QVector3D> out = {{-f.w / 2, f.y, -f.d / 2}, {f.w / 2, f.y, -f.d / 2}, {-f.w / 2, f.y, f.d / 2}, {f.w / 2, f.y, f.d / 2}};
  if (namesShown_ && f.label) {
    const QVector3D L = f.label->position;
    const float lw = float(f.labelSize.width()) / 2, lh = float(f.labelSize.height()) / 2;
    out.emplace_back(L.x() - lw, L.y() + lh, L.z());
    out.emplace_back(L.x() + lw, L.y() + lh, L.z());
  }
  return out;
}

SpaceEngine::Pose SpaceEngine::overview(QVector3D D) const {
  // Only a starting height for the target, as fitView() moves it.
  const float topY = floors_.empty() ? 0 : floors_.back()->y;
  std::vector<QVector3D> points;
  for (const auto& f : floors_) {
    const auto p = floorPoints(*f);
    points.insert(points.end(), p.begin(), p.end());
  }
  return fitView(QVector3D(0, topY / 2, 0), D, points, false);
}

SpaceEngine::Pose SpaceEngine::floorView(int index, QVector3D D) const {
  const Floor& f = *floors_[size_t(std::clamp(index, 0, int(floors_.size()) - 1))];
  return fitView(QVector3D(0, f.y, 0), D, floorPoints(f), false);
}

float SpaceEngine::reachOf(const QList<Space::Placed>& placed) {
  // Never under 600, and 260 beyond the farthest card centre: a card at x 300, z 400 gives 760.
  float r = 600;
  for (const Space::Placed& p : placed) r = std::max(r, float(std::hypot(p.x, p.z)) + 260);
  return r;
}

void SpaceEngine::glideTo(const Pose& pose, double now) {
  // Leftover motion is dropped, or orbit() would take it up again when the glide ends.
  thetaDelta = phiDelta = 0;
  panOffset = QVector3D();
  glide = Glide{position, target, pose.position, pose.target, now};
}

void SpaceEngine::poseAt(const Pose& pose) {
  // A running glide would overwrite this pose on the next tick.
  glide.reset();
  position = pose.position;
  target = pose.target;
  thetaDelta = phiDelta = 0;
  panOffset = QVector3D();
  scale = 1;
}

void SpaceEngine::orbit(float dt) {
  // The damped steps settle at this rate, about one turn in 55 seconds.
  if (autoRotate && !dragging_) thetaDelta += -0.11519173f * dt;
  QVector3D offset = position - target;
  float r = offset.length();
  if (r < 1e-4f) {
    r = 1;
    offset = QVector3D(0, 0, 1);
  }
  // Damping follows time, not frames: a frame of 1/60 second keeps 0.95 of the pending motion, one
  // of 1/30 keeps 0.9025. Each frame applies the share it takes away, so a pending turn is carried
  // out in full over time.
  const float decay = std::pow(0.95f, std::max(dt, 1.0f / 240) * 60);
  const float k = 1 - decay;
  float theta = std::atan2(offset.x(), offset.z());
  float phi = std::acos(std::clamp(offset.y() / r, -1.0f, 1.0f));
  target += panOffset * k;
  theta += k * thetaDelta;
  // Kept just off the poles, where the heading would be lost.
  phi = std::clamp(phi + k * phiDelta, 1e-4f, 3.1414926f);
  const float radius = scale * r;
  position = target + radius * QVector3D(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
  thetaDelta *= decay;
  phiDelta *= decay;
  panOffset *= decay;
  scale = 1;
}

bool SpaceEngine::tick(double now, double dt) {
  now_ = now;
  const double t = (now - animStart_) / 0.7;
  const double e = cubicOut(t);
  const bool moving = t < 1;
  // dirty_ stays set through the last moving frame, which gives one more pass with e = 1 and puts
  // the cards exactly on their targets.
  if (moving || dirty_) {
    for (auto& [key, card] : cards_)
      if (card.face != Face::flat) card.node->position = card.from + (card.target - card.from) * float(e);
    updateLinks();
    dirty_ = moving;
  }
  if (!glide) {
    orbit(float(dt));
  } else {
    // Capped at 1, so the last frame lands on the end pose before the glide is cleared.
    const double u = std::min((now - glide->start) / 0.65, 1.0);
    const float g = float(cubicOut(u));
    position = glide->p0 + (glide->p1 - glide->p0) * g;
    target = glide->t0 + (glide->t1 - glide->t0) * g;
    if (u >= 1) glide.reset();
  }
  // The camera's orientation, for sprites and labels.
  QMatrix4x4 look;
  look.lookAt(position, target, QVector3D(0, 1, 0));
  // The inverse of the view matrix holds the camera's own rotation, which sets sprites and labels
  // parallel to the screen.
  const QQuaternion q = QQuaternion::fromRotationMatrix(look.inverted().toGenericMatrix<3, 3>());
  const auto per = [this](float d) { return perPoint(d); };
  for (auto& [key, card] : cards_) {
    if (card.face == Face::sprite) {
      card.node->orientation = q;
    } else if (card.face == Face::upright) {
      // Upright cards turn only about the vertical axis; the quaternion takes half the angle.
      const float a = std::atan2(position.x() - card.node->position.x(), position.z() - card.node->position.z());
      card.node->orientation = QQuaternion(std::cos(a / 2), 0, std::sin(a / 2), 0);
    }
    // A glass slab's rim faces the camera as seen from the slab.
    if (card.node->rim)
      card.node->rim->update(card.node->orientation.conjugated().rotatedVector(position - card.node->position), per, false);
  }
  for (auto& f : floors_) {
    f->label->orientation = q;
    f->edge->update(position, per, false);
  }
  for (auto& [kind, set] : linkSets_) set->update(position, per, false);
  for (SpaceLineSet* set : {sameLines_.get(), routeLines_.get(), routeLitLines_.get()}) set->update(position, per, false);
  // Damped motion never quite reaches zero, so these thresholds let the view come to rest.
  const bool orbiting = std::abs(thetaDelta) > 1e-5f || std::abs(phiDelta) > 1e-5f || panOffset.length() > 1e-3f;
  return moving || dirty_ || glide.has_value() || (autoRotate && !cards_.empty()) || orbiting;
}

/*
 * Turns line segments into quads whose width is given in screen points and is worked out anew for
 * each camera position. setSegments forgets the last build, so the next update rewrites the
 * vertices; otherwise update does so only when the camera, widths or count differ from the
 * remembered build, or when forced. The index list depends on capacity alone, so the mesh version
 * moves only when the buffers grow, while the vertex version moves at each rebuild. spaceDashes
 * and spaceEndMarks stand apart and hold no state: they cut a line or an end mark into plain
 * segments.
 */
#include "Space/SpaceLineSet.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

SpaceLineSet::SpaceLineSet(Plane plane, QColor color, float opacity, float pixels) : pixels(pixels), plane_(plane) {
  static std::atomic<quint64> made{0};
  serial_ = ++made;
  style(color, opacity);
}

void SpaceLineSet::setSegments(std::vector<SpaceSegment> segments) {
  segments_ = std::move(segments);
  madeFor_.reset();
}

void SpaceLineSet::style(QColor color, float opacity) {
  color_ = color;
  opacity_ = opacity;
}

bool SpaceLineSet::update(QVector3D c, const std::function<float(float)>& perPoint, bool force) {
  if (segments_.empty()) return false;
  const size_t n = segments_.size();
  // pixels and minWorld are public fields without setters, so a change to them is noticed only
  // through this key: 2 and 0.5 give 2000.5.
  const float key = pixels * 1000.0f + minWorld;
  // A camera shift under 0.001 counts as rest.
  if (!force && madeFor_ && (madeFor_->camera - c).length() < 0.001f && madeFor_->key == key && madeFor_->count == n)
    return false;
  madeFor_ = MadeFor{c, key, n};
  if (capacity_ < int(n)) {
    // Up to 43 segments get 64 quads, 44 get 66 and 100 get 150, so a slowly growing set does not
    // remake its buffers each time.
    const int cap = 3 * n < 129 ? 64 : int(3 * n / 2);
    vertices_.assign(size_t(cap) * 4, QVector3D());
    indices_.resize(size_t(cap) * 6);
    for (int i = 0; i < cap; ++i) {
      const quint32 b = quint32(4 * i);
      // Corners 0 and 1 lie at the first end, 2 and 3 at the second; the two triangles share the
      // edge 1–2 and wind the same way.
      const quint32 quad[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
      std::copy(quad, quad + 6, indices_.begin() + 6 * i);
    }
    capacity_ = cap;
    ++meshVersion_;
  }
  constexpr float inf = std::numeric_limits<float>::infinity();
  QVector3D lo(inf, inf, inf), hi(-inf, -inf, -inf);
  const auto gather = [&](QVector3D p) {
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(p[k])) continue;
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  };
  // Lengths by a plain square root: QVector3D's guard against overflow (hypot) costs several
  // times as much, and these run for every segment of every frame the camera moves.
  const auto length = [](QVector3D s) { return std::sqrt(QVector3D::dotProduct(s, s)); };
  const auto side = [&length](QVector3D s) {
    const float l = length(s);
    // The cross product vanishes when the line points at the camera, or straight up in the floor
    // plane; a fixed axis avoids dividing by zero.
    return l <= 1e-6f ? QVector3D(0, 0, 1) : s / l;
  };
  for (size_t i = 0; i < n; ++i) {
    const auto& [v, w] = segments_[i];
    const float len = length(w - v);
    const QVector3D d = len > 0 ? (w - v) / len : QVector3D(1, 0, 0);
    // Each end takes its width from its own distance, so a line running away from the camera is
    // wider in world units at its far end. With pixels 2 and 0.5 per point, the half width is 0.5.
    const float hv = 0.5f * std::max(minWorld, perPoint(length(c - v)) * pixels);
    const float hw = 0.5f * std::max(minWorld, perPoint(length(c - w)) * pixels);
    QVector3D sv, sw;
    // A face line turns its flat side to the camera at both ends; a floor line lies level wherever
    // the camera is.
    if (plane_ == Plane::face) {
      sv = side(QVector3D::crossProduct(d, c - v));
      sw = side(QVector3D::crossProduct(d, c - w));
    } else {
      sv = sw = side(QVector3D::crossProduct(d, QVector3D(0, 1, 0)));
    }
    QVector3D* out = vertices_.data() + 4 * i;
    out[0] = v + hv * sv;
    out[1] = v - hv * sv;
    out[2] = w + hw * sw;
    out[3] = w - hw * sw;
    gather(v);
    gather(w);
  }
  // Vertices past this count may be left from a longer list, so only these indices may be drawn.
  drawn_ = int(6 * n);
  bounds_ = {lo - QVector3D(50, 50, 50), hi + QVector3D(50, 50, 50)};
  ++vertexVersion_;
  return true;
}

std::vector<SpaceSegment> spaceDashes(QVector3D a, QVector3D b, float on, float off) {
  std::vector<SpaceSegment> out;
  const float L = (b - a).length();
  // Written as a negation so that a NaN length also yields no dashes.
  if (!(L > 0)) return out;
  const QVector3D step = b - a;
  float t = 0;
  // Length 12 with on 3 and off 2 gives 0–3, 5–8 and 10–12. When on + off is not positive, t could
  // never reach the end, so the loop stops after one piece.
  do {
    out.emplace_back(a + step * (t / L), a + step * (std::min(t + on, L) / L));
    t += on + off;
  } while (t < L && on + off > 0);
  return out;
}

std::vector<SpaceSegment2> spaceEndMarks(const QString& name, QVector2D p, QVector2D q) {
  // u points out of the route at p, so the marks are set back from p along the line. For p (100,
  // 0) and q (0, 0), bar(7) runs from (93, -5) to (93, 5). If p equals q, u is zero and the marks
  // shrink to p.
  const QVector2D u = (p - q) / std::max((p - q).length(), 1e-6f);
  const QVector2D n(u.y(), -u.x());
  std::vector<SpaceSegment2> out;
  const auto bar = [&](float at) { out.emplace_back(p - at * u + 5 * n, p - at * u - 5 * n); };
  const auto crow = [&] {
    out.emplace_back(p - 10 * u, p + 6 * n);
    out.emplace_back(p - 10 * u, p - 6 * n);
  };
  const auto ring = [&](float at) {
    const QVector2D c = p - at * u;
    const QVector2D perp(-u.y(), u.x());
    const auto point = [&](int k) {
      const double th = 2 * M_PI * k / 10;
      return c - 3.5f * float(std::cos(th)) * u + 3.5f * float(std::sin(th)) * perp;
    };
    // Ten chords make the circle; point(10) falls on point(0) and closes it.
    for (int k = 0; k < 10; ++k) out.emplace_back(point(k), point(k + 1));
  };
  if (name == u"erd-one") {
    bar(7);
  } else if (name == u"erd-zero-one") {
    bar(6);
    ring(14);
  } else if (name == u"erd-one-many") {
    crow();
    bar(13);
  } else if (name == u"erd-zero-many") {
    crow();
    ring(15);
  } else {
    // An unknown name still gets the crow's foot, without a bar or ring.
    crow();
  }
  return out;
}

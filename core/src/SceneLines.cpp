/*
 * Turns the laid-out routes of a diagram's lines into JSON and works out the alternative routes a
 * line's menu can offer. The entry points ask a DiagramLayout for the shapes they need and read
 * route and caption from the result. squareBend, squareRoute and elbowRoute are plain geometry on
 * points and boxes, so lineMenu can try them and keep only what differs from the present route.
 * Coordinates are rounded to two decimals on the way out.
 */
#include "SceneLines.h"

#include "SceneLayout.h"

#include <cmath>

namespace kestrova::scene {
namespace {

// Scene numbers carry two decimals; the canvas gets the same values the scene shows.
double tidy(double v) { return std::round(v * 100) / 100; }

Json pointsJson(const std::vector<Pt>& points) {
  Json out = Json::array();
  for (const Pt& p : points) out.push_back({tidy(p.x), tidy(p.y)});
  return out;
}

std::vector<Pt> tidied(std::vector<Pt> points) {
  for (Pt& p : points) p = {tidy(p.x), tidy(p.y)};
  return points;
}

std::vector<Pt> withoutRepeats(const std::vector<Pt>& points) {
  std::vector<Pt> out;
  for (const Pt& p : points)
    if (out.empty() || out.back() != p) out.push_back(p);
  return out;
}

bool level(Pt a, Pt b) { return a.y == b.y; }
bool upright(Pt a, Pt b) { return a.x == b.x; }

} // namespace

// Two corners would square both segments: level out of the previous point (a) or upright out of it
// (b). The one nearer the present bend wins, a on a tie. With neighbours (0,0) and (10,6) and the
// bend at (8,1), a is (10,0) and b is (0,6), so the bend moves to (10,0).
std::vector<Pt> squareBend(const std::vector<Pt>& points, size_t k) {
  if (k == 0 || k + 1 >= points.size()) return points;
  const Pt before = points[k - 1], after = points[k + 1], at = points[k];
  const Pt a{after.x, before.y}, b{before.x, after.y};
  std::vector<Pt> out = points;
  out[k] = length(a - at) <= length(b - at) ? a : b;
  return out;
}

// Each inner point is snapped to the axis it is already closer to, measured from the previous
// point after its own snap. (0,0), (10,2), (12,20), (30,30) becomes (0,0), (10,0), (10,20), then
// the extra corner (30,20) and the unmoved end (30,30).
std::vector<Pt> squareRoute(const std::vector<Pt>& points) {
  if (points.size() < 2) return points;
  std::vector<Pt> out = {points.front()};
  bool lastUpright = false;
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const Pt prev = out.back();
    Pt p = points[i];
    lastUpright = std::abs(p.x - prev.x) <= std::abs(p.y - prev.y);
    if (lastUpright) p.x = prev.x;
    else p.y = prev.y;
    out.push_back(p);
  }
  const Pt prev = out.back(), last = points.back();
  if (!level(prev, last) && !upright(prev, last)) {
    // Turn once more, crossing over to the other axis than the segment before.
    const bool first = out.size() == 1;
    // After an upright segment the extra corner goes level, and the other way round, so it does
    // not double back over that segment. With no segment yet, the longer distance goes first.
    const bool goLevel = first ? std::abs(last.x - prev.x) >= std::abs(last.y - prev.y) : lastUpright;
    out.push_back(goLevel ? Pt{last.x, prev.y} : Pt{prev.x, last.y});
  }
  out.push_back(last);
  return withoutRepeats(out);
}

std::optional<std::vector<Pt>> elbowRoute(const Box& a, const Box& b) {
  // Strict comparison: boxes whose ranges merely touch do not face each other.
  const bool facingX = std::max(a.x, b.x) < std::min(a.right(), b.right());
  const bool facingY = std::max(a.y, b.y) < std::min(a.bottom(), b.bottom());
  const Pt ca = a.center(), cb = b.center();
  if (!facingX && !facingY) {
    // The corner is level with a's centre and in line with b's: centres (50,20) and (200,120) give
    // (200,20).
    const Pt corner{std::round(cb.x), std::round(ca.y)};
    return std::vector<Pt>{attach(a, corner), corner, attach(b, corner)};
  }
  if (facingX && !facingY) {
    const bool down = ca.y < cb.y;
    const double y0 = down ? a.bottom() : a.y, y1 = down ? b.y : b.bottom();
    // The crossing runs halfway between the facing edges: edges at 40 and 100 put it at 70.
    const double mid = std::round((y0 + y1) / 2), x0 = std::round(ca.x), x1 = std::round(cb.x);
    // Centres on the same rounded x would give a straight line, so there is no elbow to offer.
    if (x0 == x1) return std::nullopt;
    return std::vector<Pt>{{x0, y0}, {x0, mid}, {x1, mid}, {x1, y1}};
  }
  if (facingY && !facingX) {
    const bool right = ca.x < cb.x;
    const double x0 = right ? a.right() : a.x, x1 = right ? b.x : b.right();
    const double mid = std::round((x0 + x1) / 2), y0 = std::round(ca.y), y1 = std::round(cb.y);
    if (y0 == y1) return std::nullopt;
    return std::vector<Pt>{{x0, y0}, {mid, y0}, {mid, y1}, {x1, y1}};
  }
  return std::nullopt;
}

Json diagramLines(const Model& model, const std::string& diagramId, const Json& view, const Measure& measure) {
  const SceneModel m(model);
  TextMetrics metrics(measure);
  // The layout keeps references to m and metrics, so both must be declared before it and outlive
  // it.
  DiagramLayout layout(m, diagramId, metrics, viewOptions(view));
  return linesOf(layout);
}

Json linesOf(DiagramLayout& layout) {
  Json out = Json::object();
  for (const Json* s : layout.shapes()) {
    if (!isLineShape(*s)) continue;
    const Laid* l = layout.get(field(*s, "id"));
    if (!l) continue;
    Json line = {{"points", pointsJson(l->route)}};
    if (l->hasCaption)
      line["caption"] = {{"x", tidy(l->caption.x)}, {"y", tidy(l->caption.y)}, {"w", tidy(l->caption.w)}, {"h", tidy(l->caption.h)}};
    out[l->id] = std::move(line);
  }
  return out;
}

Json lineMenu(const Model& model, const std::string& diagramId, const std::string& shapeId, std::optional<long long> bend,
              const Json& view, const Measure& measure) {
  const SceneModel m(model);
  TextMetrics metrics(measure);
  DiagramLayout layout(m, diagramId, metrics, viewOptions(view));
  const Laid* l = layout.get(shapeId);
  if (!l || !l->line) return nullptr;
  const Laid* a = layout.get(l->fromShape);
  const Laid* b = layout.get(l->toShape);
  // Compared in rounded form, so a proposal that differs only beyond the second decimal does not
  // count as a change.
  const std::vector<Pt> points = tidied(l->route);
  const size_t n = points.size();
  Json out = {{"bends", static_cast<long long>(n) - 2}};
  const auto offer = [&](const char* key, const std::vector<Pt>& proposal) {
    const std::vector<Pt> p = tidied(proposal);
    if (p.size() >= 2 && p != points) out[key] = pointsJson(p);
  };
  // The index counts the ends too: of four points only 1 and 2 are bends. Testing for at least 1
  // before the cast keeps a negative index from wrapping to a huge one.
  if (bend && *bend >= 1 && static_cast<size_t>(*bend) + 1 < n) {
    const auto k = static_cast<size_t>(*bend);
    offer("squareOne", squareBend(points, k));
    std::vector<Pt> without = points;
    without.erase(without.begin() + static_cast<long>(k));
    offer("deleteBend", without);
  }
  if (n > 2) {
    offer("squareAll", squareRoute(points));
    // A line from a shape to itself has no second box to run straight to, so it gets no such
    // offer.
    if (l->fromShape != l->toShape) offer("straighten", layout.straightRoute(*l, a->frame, b->frame));
  } else if (auto elbow = elbowRoute(a->frame, b->frame)) {
    offer("elbow", *elbow);
  }
  return out;
}

} // namespace kestrova::scene

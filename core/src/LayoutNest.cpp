// Areas that hold boxes (boundaries, groups, nodes): each area's contents placed on their own and
// the area fitted around them, from the innermost areas out.
#include "Layout.h"

#include <algorithm>
#include <functional>
#include <map>

namespace kestrova::layout {
namespace {

// Room inside an area around what it holds; the top leaves space for the area's name.
constexpr double kSide = 30, kTop = 50, kFoot = 30;

} // namespace

std::vector<Box> nested(const std::vector<Box>& boxes, const std::vector<std::optional<size_t>>& parent,
                        const std::vector<Link>& links, Style style, std::optional<size_t> hub) {
  const size_t n = boxes.size();
  std::vector<std::vector<size_t>> children(n + 1); // n: the top level
  for (size_t i = 0; i < n; ++i) children[parent[i] && *parent[i] < n ? *parent[i] : n].push_back(i);
  // Which child of `area` holds box v (v itself when it is one), or none.
  const auto childOf = [&](size_t area, size_t v) -> std::optional<size_t> {
    size_t at = v;
    for (size_t guard = 0; guard <= n; ++guard) {
      const size_t up = parent[at] && *parent[at] < n ? *parent[at] : n;
      if (up == area) return at;
      if (up == n) return std::nullopt;
      at = up;
    }
    return std::nullopt;
  };

  std::vector<Box> size = boxes; // areas get their fitted size
  std::vector<Box> local(n);     // places relative to the area's top-left
  std::vector<bool> done(n + 1, false);
  std::function<void(size_t)> lay = [&](size_t area) {
    if (done[area]) return;
    done[area] = true;
    const auto& kids = children[area];
    for (size_t k : kids) lay(k);
    if (kids.empty()) return;
    std::vector<Box> sub;
    std::map<size_t, size_t> index;
    for (size_t k : kids) {
      index[k] = sub.size();
      sub.push_back(size[k]);
    }
    std::vector<Link> subLinks;
    for (const Link& l : links) {
      const auto a = childOf(area, l.from), b = childOf(area, l.to);
      if (a && b && *a != *b) subLinks.push_back({index[*a], index[*b]});
    }
    std::optional<size_t> middle;
    if (hub)
      if (const auto h = childOf(area, *hub)) middle = index[*h];
    const std::vector<Box> placed = place(sub, subLinks, style, middle);
    const double padX = area == n ? 0 : kSide, padY = area == n ? 0 : kTop;
    for (size_t k = 0; k < kids.size(); ++k) local[kids[k]] = shifted({placed[k]}, {padX, padY})[0];
    if (area < n) {
      const Box b = boundsOf(placed);
      size[area].w = std::max(120.0, b.w + 2 * kSide);
      size[area].h = std::max(80.0, b.h + kTop + kFoot);
    }
  };
  lay(n);
  for (size_t i = 0; i < n; ++i) lay(i);

  std::vector<Box> out = size;
  std::function<void(size_t, Pt)> put = [&](size_t area, Pt origin) {
    for (size_t k : children[area]) {
      out[k].x = local[k].x + origin.x;
      out[k].y = local[k].y + origin.y;
      put(k, {out[k].x, out[k].y});
    }
  };
  put(n, {0, 0});
  const Box b = boundsOf(out);
  return shifted(out, {-b.x, -b.y});
}

} // namespace kestrova::layout

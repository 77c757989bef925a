// Placing boxes: layers along the links, rings around a hub, grid rows, and the loose parts packed.
#include "Layout.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>

namespace kestrova::layout {
namespace {

// Works out new corners for boxes and keeps their sizes. place and aroundCentre split the boxes
// into linked parts; byParts hands a part to a layout function in local indices, moves the result
// to (0, 0) and sets it where pack says. Layered styles take layer numbers, from layersOf or from
// steps around a centre, and layered turns them into rows. Radial ones run radial and then
// separate, which pushes apart what still overlaps. Results keep the order of the input, since
// callers match boxes by position.
constexpr double kPi = 3.14159265358979323846;

// Neighbours without self-links or repeats, in index order.
struct Adjacency {
  std::vector<std::vector<size_t>> down, up; // down: to the link's `to`, up: to its `from`
  explicit Adjacency(size_t n, const std::vector<Link>& links) : down(n), up(n) {
    for (const Link& l : links) {
      // Links to boxes outside the list are dropped here, so the walks over down and up need no
      // range checks of their own.
      if (l.from == l.to || l.from >= n || l.to >= n) continue;
      down[l.from].push_back(l.to);
      up[l.to].push_back(l.from);
    }
    for (auto* side : {&down, &up})
      for (auto& list : *side) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
      }
  }
  // A box linked both ways stands in down and in up, so the merged list is made unique again and
  // its size counts that neighbour once.
  std::vector<size_t> both(size_t i) const {
    std::vector<size_t> out = down[i];
    out.insert(out.end(), up[i].begin(), up[i].end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }
};

double whole(double v) { return std::round(v); }

// Longest-path layers with the cycles broken: links that close a cycle (found by a depth-first walk
// in index order) count the other way round. Sources then move down next to their first child.
std::vector<int> layersOf(size_t n, const std::vector<Link>& links) {
  std::vector<std::vector<size_t>> down(n), up(n);
  {
    const Adjacency adj(n, links);
    std::vector<int> state(n, 0); // 0 unseen, 1 on the walk, 2 done
    for (size_t root = 0; root < n; ++root) {
      if (state[root]) continue;
      std::vector<std::pair<size_t, size_t>> stack{{root, 0}};
      state[root] = 1;
      while (!stack.empty()) {
        // Both names refer into the stack's top entry, so next++ is remembered until the walk
        // comes back to v. The push below may move the entries, so neither name may be used after
        // it.
        auto& [v, next] = stack.back();
        if (next < adj.down[v].size()) {
          const size_t w = adj.down[v][next++];
          // A neighbour still on the walk is an ancestor of v, so storing the link from w to v
          // leaves no cycle. With links 0 to 1 and 1 to 0 the second is turned, and down[0] holds
          // 1 twice; up[1] holds 0 twice as well, so the indegree below still counts down to zero.
          if (state[w] == 1) { // closes a cycle: reversed
            down[w].push_back(v);
            up[v].push_back(w);
          } else {
            down[v].push_back(w);
            up[w].push_back(v);
            if (state[w] == 0) {
              state[w] = 1;
              stack.push_back({w, 0});
            }
          }
        } else {
          state[v] = 2;
          stack.pop_back();
        }
      }
    }
  }
  // Kahn's order, smallest index first.
  std::vector<size_t> indegree(n);
  for (size_t i = 0; i < n; ++i) indegree[i] = up[i].size();
  std::vector<size_t> ready, order;
  // Filled from the highest index down, so the smallest ready box is at the back, where it is
  // taken; the reverse sort below keeps it so.
  for (size_t i = n; i-- > 0;)
    if (!indegree[i]) ready.push_back(i);
  while (!ready.empty()) {
    const size_t v = ready.back();
    ready.pop_back();
    order.push_back(v);
    for (size_t w : down[v])
      if (--indegree[w] == 0) {
        ready.push_back(w);
        std::sort(ready.rbegin(), ready.rend());
      }
  }
  std::vector<int> layer(n, 0);
  // The order is topological, so layer[v] is final before it is passed on. Links 0 to 1, 1 to 2
  // and 0 to 2 put box 2 on layer 2, not 1.
  for (size_t v : order)
    for (size_t w : down[v]) layer[w] = std::max(layer[w], layer[v] + 1);
  // With links 0 to 1, 1 to 2 and 3 to 2, box 3 starts on layer 0 and moves to 2 - 1 = 1. Boxes
  // with a parent stay, so the children's layers read here don't change during the loop.
  for (size_t v : order) {
    if (!up[v].empty() || down[v].empty()) continue;
    int lowest = 1 << 30;
    for (size_t w : down[v]) lowest = std::min(lowest, layer[w]);
    layer[v] = std::max(layer[v], lowest - 1);
  }
  return layer;
}

// Boxes in rows by layer (a layer wider than `rowWidth` wraps onto more rows), ordered in each layer
// against crossings by barycentre sweeps, each box then put under the middle of what links to it.
std::vector<Box> layered(const std::vector<Box>& boxes, const std::vector<Link>& links, const std::vector<int>& layer) {
  const size_t n = boxes.size();
  const Adjacency adj(n, links);
  // Layers may be negative, as aroundCentre numbers parents from -1 down, so the lowest is taken
  // as 0. The check on n keeps the iterator of an empty list from being read.
  const int low = n ? *std::min_element(layer.begin(), layer.end()) : 0;
  std::map<int, std::vector<size_t>> byLayer;
  for (size_t i = 0; i < n; ++i) byLayer[layer[i] - low].push_back(i);
  std::vector<std::vector<size_t>> rows;
  for (auto& [l, list] : byLayer) rows.push_back(list);

  // Position of each box in its layer, as a fraction, for comparing layers of different sizes.
  std::vector<double> at(n, 0);
  // Two boxes stand at 0.25 and 0.75, a single one at 0.5, so a lone box lines up with the middle
  // of a longer row.
  const auto number = [&] {
    for (const auto& row : rows)
      for (size_t k = 0; k < row.size(); ++k) at[row[k]] = (static_cast<double>(k) + 0.5) / static_cast<double>(row.size());
  };
  number();
  // Even sweeps go down and order by parents, odd ones go up and order by children.
  for (int sweep = 0; sweep < 12; ++sweep) {
    const bool downward = sweep % 2 == 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      auto& row = rows[downward ? r : rows.size() - 1 - r];
      std::vector<std::pair<double, size_t>> keyed;
      for (size_t k = 0; k < row.size(); ++k) {
        const size_t v = row[k];
        const auto& near = downward ? adj.up[v] : adj.down[v];
        double sum = 0;
        for (size_t w : near) sum += at[w];
        // Parents at 0.25 and 0.75 give the key 0.5; a box with no neighbour on that side keeps
        // its own position as key.
        keyed.push_back({near.empty() ? at[v] : sum / static_cast<double>(near.size()), k});
      }
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<size_t> next;
      for (const auto& [key, k] : keyed) next.push_back(row[k]);
      row = next;
      // Renumbered at once, because the next row of this sweep reads these positions.
      for (size_t k = 0; k < row.size(); ++k) at[row[k]] = (static_cast<double>(k) + 0.5) / static_cast<double>(row.size());
    }
  }

  double area = 0, widest = 0;
  for (const Box& b : boxes) {
    area += (b.w + kGap) * (b.h + kGap);
    widest = std::max(widest, b.w);
  }
  const double rowWidth = std::max({2400.0, std::sqrt(area) * 1.6, widest});
  std::vector<Box> out = boxes;
  std::vector<bool> placed(n, false);
  double y = 0;
  for (const auto& layerRow : rows) {
    // Wrap the layer into rows no wider than rowWidth.
    std::vector<std::vector<size_t>> lines(1);
    double width = 0;
    for (size_t v : layerRow) {
      // The width already holds the gap after the last box. At a rowWidth of 2400, boxes 300 wide
      // take 360 each: the sixth ends at 2100, the seventh would end at 2460 and starts a new
      // line.
      if (!lines.back().empty() && width + boxes[v].w > rowWidth) {
        lines.emplace_back();
        width = 0;
      }
      lines.back().push_back(v);
      width += boxes[v].w + kGap;
    }
    for (const auto& line : lines) {
      double height = 0;
      std::vector<double> want(line.size());
      for (size_t k = 0; k < line.size(); ++k) {
        const size_t v = line[k];
        height = std::max(height, boxes[v].h);
        double sum = 0;
        int count = 0;
        // Only boxes on lines already set have a final place to align to. NaN marks a box without
        // such a neighbour, since any number could be a real wish.
        for (size_t w : adj.both(v))
          if (placed[w]) {
            sum += out[w].x + out[w].w / 2;
            ++count;
          }
        want[k] = count ? sum / count - boxes[v].w / 2 : std::nan("");
      }
      // Left to right, each as near its wish as the one before lets it; the row then moves as a
      // whole by the mean of what was given up.
      double x = 0, given = 0;
      int wishes = 0;
      std::vector<double> xs(line.size());
      for (size_t k = 0; k < line.size(); ++k) {
        const double floor = k ? xs[k - 1] + boxes[line[k - 1]].w + kGap : -1e18;
        const double wish = std::isnan(want[k]) ? (k ? floor : 0) : want[k];
        xs[k] = std::max(wish, floor);
        if (!std::isnan(want[k])) {
          given += xs[k] - wish;
          ++wishes;
        }
        x = xs[k];
      }
      (void)x;
      // Two boxes 100 wide that both wish for x = 50 get 50 and 210, so 160 was given up over two
      // wishes. Moving both by 80 puts them at -30 and 130, centred on the wished middle of 100
      // with the gap between them kept.
      const double shift = wishes ? given / wishes : 0;
      for (size_t k = 0; k < line.size(); ++k) {
        const size_t v = line[k];
        out[v].x = whole(xs[k] - shift);
        out[v].y = whole(y);
        placed[v] = true;
      }
      y += height + kLayerGap;
    }
  }
  return out;
}

std::vector<Box> transposed(std::vector<Box> boxes) {
  for (Box& b : boxes) b = {b.y, b.x, b.h, b.w};
  return boxes;
}

std::vector<Box> layeredStyle(const std::vector<Box>& boxes, const std::vector<Link>& links, Style style,
                              const std::vector<int>& layer) {
  // Swapping the axes is its own inverse, so doing it before and after turns the rows of layered
  // into columns.
  if (style == Style::Right) return transposed(layered(transposed(boxes), links, layer));
  return layered(boxes, links, layer);
}

std::vector<Box> grid(const std::vector<Box>& boxes) {
  const size_t n = boxes.size();
  const size_t cols = std::max<size_t>(1, static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(n)))));
  double cw = 0, ch = 0;
  for (const Box& b : boxes) {
    cw = std::max(cw, b.w);
    ch = std::max(ch, b.h);
  }
  std::vector<Box> out = boxes;
  for (size_t i = 0; i < n; ++i) {
    const double cx = static_cast<double>(i % cols) * (cw + kGap), cy = static_cast<double>(i / cols) * (ch + kGap);
    // The cells share the largest width and height, so a smaller box is centred and the gap
    // between cells stays free.
    out[i].x = whole(cx + (cw - boxes[i].w) / 2);
    out[i].y = whole(cy + (ch - boxes[i].h) / 2);
  }
  return out;
}

// A box's extent in any direction is at most its diagonal, so radial can use this as its size at
// whatever angle it sits.
double diagonal(const Box& b) { return std::hypot(b.w, b.h); }

// The box with the most links; the first such.
size_t mostLinked(size_t n, const std::vector<Link>& links) {
  const Adjacency adj(n, links);
  size_t best = 0;
  for (size_t i = 1; i < n; ++i)
    if (adj.both(i).size() > adj.both(best).size()) best = i;
  return best;
}

// Rings by link distance from the hub, which sits centred on (0, 0); each ring far enough out that
// its boxes fit around it, ordered after the boxes that brought them in.
std::vector<Box> radial(const std::vector<Box>& boxes, const std::vector<Link>& links, size_t hub) {
  const size_t n = boxes.size();
  const Adjacency adj(n, links);
  std::vector<int> ring(n, -1);
  // The hub is the default, so a box the walk does not reach still has a valid index for the angle
  // lookup.
  std::vector<size_t> via(n, hub);
  std::vector<std::vector<size_t>> rings{{hub}};
  ring[hub] = 0;
  std::deque<size_t> queue{hub};
  while (!queue.empty()) {
    const size_t v = queue.front();
    queue.pop_front();
    for (size_t w : adj.both(v)) {
      if (ring[w] >= 0) continue;
      ring[w] = ring[v] + 1;
      via[w] = v;
      if (rings.size() <= static_cast<size_t>(ring[w])) rings.emplace_back();
      rings[ring[w]].push_back(w);
      queue.push_back(w);
    }
  }
  // Whatever the walk did not reach goes on one more ring.
  std::vector<size_t> rest;
  for (size_t i = 0; i < n; ++i)
    if (ring[i] < 0) rest.push_back(i);
  if (!rest.empty()) rings.push_back(rest);

  std::vector<Box> out = boxes;
  std::vector<double> angle(n, -kPi / 2);
  out[hub].x = whole(-boxes[hub].w / 2);
  out[hub].y = whole(-boxes[hub].h / 2);
  double radius = 0, lastBig = diagonal(boxes[hub]);
  for (size_t r = 1; r < rings.size(); ++r) {
    auto& list = rings[r];
    // The angles of the ring inside are set by now. Boxes with the same parent stay together, in
    // the order the walk found them.
    std::stable_sort(list.begin(), list.end(), [&](size_t a, size_t b) { return angle[via[a]] < angle[via[b]]; });
    double around = 0, big = 0;
    for (size_t v : list) {
      around += diagonal(boxes[v]) + kGap;
      big = std::max(big, diagonal(boxes[v]));
    }
    // The first term clears the ring inside, the second gives the boxes room along the circle. A
    // hub and eight boxes, all with diagonal 50, give 0 + 50 + 60 = 110 and 1.6 * 880 / (2 * pi),
    // about 224, so the radius is 224.
    radius = std::max(radius + (lastBig + big) / 2 + kGap, 1.6 * around / (2 * kPi));
    lastBig = big;
    const double start = r == 1 ? -kPi / 2 : angle[via[list.front()]] - kPi / static_cast<double>(list.size());
    double walked = 0;
    for (size_t v : list) {
      const double slice = diagonal(boxes[v]) + kGap;
      // The slices add up to `around`, so the ring fills one full turn and a larger box gets a
      // larger share. The box sits at the middle of its slice.
      const double a = start + 2 * kPi * (walked + slice / 2) / around;
      walked += slice;
      angle[v] = a;
      out[v].x = whole(radius * std::cos(a) - boxes[v].w / 2);
      out[v].y = whole(radius * std::sin(a) - boxes[v].h / 2);
    }
  }
  return out;
}

// Pushes boxes right until none overlaps another; `fixed` never moves.
void separate(std::vector<Box>& boxes, std::optional<size_t> fixed) {
  const size_t n = boxes.size();
  // The bound on the rounds ends the loop even if pushes keep setting off new overlaps.
  for (size_t round = 0; round < 4 * n + 4; ++round) {
    bool moved = false;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = i + 1; j < n; ++j) {
        if (!overlap(boxes[i], boxes[j], kGap / 2)) continue;
        // The later box of a pair gives way, unless it is the fixed one; then the earlier box
        // does.
        const size_t m = fixed == j ? i : j;
        const size_t o = m == i ? j : i;
        // The extra 1 keeps rounding from landing the box back within the gap that counts as an
        // overlap.
        boxes[m].x = whole(boxes[o].right() + kGap / 2 + 1);
        moved = true;
      }
    if (!moved) return;
  }
}

// The parts laid side by side in rows about as wide as they are tall together.
std::vector<Pt> pack(const std::vector<Box>& sizes) {
  double area = 0, widest = 0;
  for (const Box& b : sizes) {
    area += (b.w + kGap) * (b.h + kGap);
    widest = std::max(widest, b.w);
  }
  const double rowWidth = std::max(widest, std::sqrt(area) * 1.3);
  std::vector<Pt> at;
  double x = 0, y = 0, height = 0;
  for (const Box& b : sizes) {
    // Four sizes of 100 by 100 give a row width of 320 * 1.3 = 416: the third would end at 420 and
    // starts a new row. The check on x lets the first of a row in whatever its width.
    if (x > 0 && x + b.w > rowWidth) {
      x = 0;
      y += height + kGap;
      height = 0;
    }
    at.push_back({x, y});
    x += b.w + kGap;
    height = std::max(height, b.h);
  }
  return at;
}

// Lays out each part with `lay` and packs them; the first part comes first.
template <class Lay>
std::vector<Box> byParts(const std::vector<Box>& boxes, const std::vector<Link>& links,
                         const std::vector<std::vector<size_t>>& list, Lay&& lay) {
  std::vector<std::vector<Box>> laid;
  std::vector<Box> sizes;
  for (const auto& part : list) {
    std::map<size_t, size_t> local;
    std::vector<Box> sub;
    for (size_t v : part) {
      local[v] = sub.size();
      sub.push_back(boxes[v]);
    }
    std::vector<Link> subLinks;
    for (const Link& l : links)
      if (local.count(l.from) && local.count(l.to)) subLinks.push_back({local[l.from], local[l.to]});
    // `lay` must return one box for each of `sub`, in the same order; `part` maps a local index
    // back to the position in `boxes`.
    std::vector<Box> one = lay(sub, subLinks, part);
    const Box b = boundsOf(one);
    laid.push_back(shifted(one, {-b.x, -b.y}));
    sizes.push_back({0, 0, b.w, b.h});
  }
  const std::vector<Pt> at = pack(sizes);
  std::vector<Box> out = boxes;
  for (size_t p = 0; p < list.size(); ++p)
    for (size_t k = 0; k < list[p].size(); ++k) out[list[p][k]] = shifted({laid[p][k]}, at[p])[0];
  return out;
}

// Parts with links first, in the order of their first box, then the loose boxes.
std::vector<std::vector<size_t>> partsInOrder(size_t n, const std::vector<Link>& links) {
  std::vector<std::vector<size_t>> all = parts(n, links), out;
  for (const auto& p : all)
    if (p.size() > 1) out.push_back(p);
  for (const auto& p : all)
    if (p.size() == 1) out.push_back(p);
  return out;
}

} // namespace

std::vector<std::vector<size_t>> parts(size_t count, const std::vector<Link>& links) {
  std::vector<size_t> root(count);
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](size_t v) {
    while (root[v] != v) v = root[v] = root[root[v]];
    return v;
  };
  for (const Link& l : links) {
    if (l.from >= count || l.to >= count) continue;
    const size_t a = find(l.from), b = find(l.to);
    // The smaller index becomes the root, so a root is its part's first box and the map lists the
    // parts in that order. Links 3 to 1 and 1 to 0 give {0, 1, 3} and {2}. The lists come out
    // ascending, which the binary searches in place and aroundCentre need.
    if (a != b) root[std::max(a, b)] = std::min(a, b);
  }
  std::map<size_t, std::vector<size_t>> byRoot;
  for (size_t i = 0; i < count; ++i) byRoot[find(i)].push_back(i);
  std::vector<std::vector<size_t>> out;
  for (auto& [r, list] : byRoot) out.push_back(std::move(list));
  return out;
}

std::vector<Box> shifted(std::vector<Box> boxes, Pt by) {
  for (Box& b : boxes) {
    b.x = whole(b.x + by.x);
    b.y = whole(b.y + by.y);
  }
  return boxes;
}

Box boundsOf(const std::vector<Box>& boxes) {
  if (boxes.empty()) return {};
  // Starts from the first box, not from zero, so that boxes far from the origin don't stretch the
  // bounds to it.
  double x0 = boxes[0].x, y0 = boxes[0].y, x1 = boxes[0].right(), y1 = boxes[0].bottom();
  for (const Box& b : boxes) {
    x0 = std::min(x0, b.x);
    y0 = std::min(y0, b.y);
    x1 = std::max(x1, b.right());
    y1 = std::max(y1, b.bottom());
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool overlap(const Box& a, const Box& b, double gap) {
  // Strict comparisons: at gap 30, a box ending at 100 and one starting at 130 don't overlap, one
  // starting at 129 does if they also meet upright.
  return a.x < b.right() + gap && b.x < a.right() + gap && a.y < b.bottom() + gap && b.y < a.bottom() + gap;
}

std::vector<Box> place(const std::vector<Box>& boxes, const std::vector<Link>& links, Style style, std::optional<size_t> hub) {
  if (boxes.empty()) return {};
  std::vector<Box> out;
  if (style == Style::Grid) {
    out = grid(boxes);
  } else {
    auto list = partsInOrder(boxes.size(), links);
    if (style == Style::Radial && hub) {
      // The hub's part first.
      std::stable_partition(list.begin(), list.end(),
                            [&](const std::vector<size_t>& p) { return std::binary_search(p.begin(), p.end(), *hub); });
    }
    out = byParts(boxes, links, list, [&](const std::vector<Box>& sub, const std::vector<Link>& subLinks,
                                          const std::vector<size_t>& part) {
      if (sub.size() == 1) return shifted(sub, {-sub[0].x, -sub[0].y});
      if (style == Style::Radial) {
        size_t middle = mostLinked(sub.size(), subLinks);
        // A given hub replaces the most linked box, but only in the part that holds it.
        for (size_t k = 0; k < part.size(); ++k)
          if (hub && part[k] == *hub) middle = k;
        std::vector<Box> r = radial(sub, subLinks, middle);
        separate(r, middle);
        return r;
      }
      return layeredStyle(sub, subLinks, style, layersOf(sub.size(), subLinks));
    });
  }
  const Box b = boundsOf(out);
  return shifted(out, {-b.x, -b.y});
}

std::vector<Box> aroundCentre(const std::vector<Box>& boxes, const std::vector<Link>& links, size_t centre, Style style) {
  if (centre >= boxes.size()) return boxes;
  auto list = partsInOrder(boxes.size(), links);
  std::stable_partition(list.begin(), list.end(),
                        [&](const std::vector<size_t>& p) { return std::binary_search(p.begin(), p.end(), centre); });
  std::vector<Box> out = byParts(boxes, links, list, [&](const std::vector<Box>& sub, const std::vector<Link>& subLinks,
                                                         const std::vector<size_t>& part) {
    // One past the end means that the centre is not in this part, which is then laid out downwards
    // whatever the style.
    size_t middle = part.size();
    for (size_t k = 0; k < part.size(); ++k)
      if (part[k] == centre) middle = k;
    if (sub.size() == 1) return shifted(sub, {-sub[0].x, -sub[0].y});
    if (middle == part.size()) return layeredStyle(sub, subLinks, Style::Down, layersOf(sub.size(), subLinks));
    if (style == Style::Radial) {
      std::vector<Box> r = radial(sub, subLinks, middle);
      separate(r, middle);
      return r;
    }
    // Rows by steps from the centre: up a link to a parent, down a link to a child.
    const Adjacency adj(sub.size(), subLinks);
    // Steps add up with their sign: a parent is on -1 and that parent's other child back on 0. As
    // 0 is a real layer, `seen` and not the number tells which boxes were reached; the first way
    // to reach a box decides.
    std::vector<int> layer(sub.size(), 0);
    std::vector<bool> seen(sub.size(), false);
    std::deque<size_t> queue{middle};
    seen[middle] = true;
    while (!queue.empty()) {
      const size_t v = queue.front();
      queue.pop_front();
      for (size_t w : adj.down[v])
        if (!seen[w]) {
          seen[w] = true;
          layer[w] = layer[v] + 1;
          queue.push_back(w);
        }
      for (size_t w : adj.up[v])
        if (!seen[w]) {
          seen[w] = true;
          layer[w] = layer[v] - 1;
          queue.push_back(w);
        }
    }
    return layered(sub, subLinks, layer);
  });
  // The centre keeps its place.
  return shifted(out, {boxes[centre].x - out[centre].x, boxes[centre].y - out[centre].y});
}

} // namespace kestrova::layout

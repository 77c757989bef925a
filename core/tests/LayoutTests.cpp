// The layout engine on its own: placements of every style and the router, checked by geometry.
#include "Layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace kestrova::layout;

namespace {

// A fixed pseudo-random graph (a linear congruential sequence, so every run is the same).
struct Graph {
  // Links name their ends by index into this list, so the order of the boxes must not change once
  // links exist.
  std::vector<Box> boxes;
  std::vector<Link> links;
};

// Gives n boxes, a tree of n - 1 links that joins them all, and up to `extra` more links. Without
// cycles, links run from a lower index to a higher one, which rules out any loop, and a pair of
// equal ends is dropped, so there may be fewer than n - 1 + extra.
Graph randomGraph(size_t n, size_t extra, std::uint32_t seed, bool cycles) {
  Graph g;
  std::uint32_t s = seed;
  // Unsigned 32-bit arithmetic wraps by definition, so a seed gives the same numbers on every
  // platform. Adding or reordering a call changes every graph after it.
  const auto next = [&] { return s = s * 1664525u + 1013904223u; };
  for (size_t i = 0; i < n; ++i)
    g.boxes.push_back({static_cast<double>(next() % 2000), static_cast<double>(next() % 2000), 120.0 + next() % 100,
                       60.0 + next() % 140});
  // Starts at 1, since box 0 has no earlier box to hang on and a remainder by 0 is undefined. Box
  // 3, for example, is linked from 0, 1 or 2.
  for (size_t i = 1; i < n; ++i) g.links.push_back({next() % i, i});
  for (size_t k = 0; k < extra; ++k) {
    size_t a = next() % n, b = next() % n;
    // A draw of 7 and 2 becomes the link 2 -> 7.
    if (!cycles && a > b) std::swap(a, b);
    if (a != b || cycles) g.links.push_back({a, b});
  }
  return g;
}

// Marks no box as an open area, so that the checks count every box as solid.
std::vector<bool> closed(size_t n) { return std::vector<bool>(n, false); }

// Looks at positions only; widths and heights may be fractions.
bool whole(const std::vector<Box>& boxes) {
  for (const Box& b : boxes)
    if (b.x != std::round(b.x) || b.y != std::round(b.y)) return false;
  return true;
}

// Checks a set of routes, one per link and in the links' order. Coordinates are compared exactly,
// with no tolerance, so the router must repeat the same value along a straight stretch.
void expectRoutesClean(const std::vector<Box>& boxes, const std::vector<bool>& open, const std::vector<Link>& links,
                       const std::vector<std::vector<Pt>>& routes) {
  ASSERT_EQ(routes.size(), links.size());
  EXPECT_EQ(segmentsThroughBoxes(boxes, open, links, routes), 0);
  for (size_t i = 0; i < routes.size(); ++i) {
    const auto& r = routes[i];
    ASSERT_GE(r.size(), 3u) << "line " << i;
    for (size_t k = 1; k < r.size(); ++k)
      EXPECT_TRUE(r[k].x == r[k - 1].x || r[k].y == r[k - 1].y) << "line " << i << " bends at a slant";
    // Both ends sit on their boxes' sides.
    const auto onSide = [](const Box& b, Pt p) {
      // An end sits on the rounded side, as a box may have a fractional edge: with a bottom of
      // 70.4 the line ends at y = 70. The other coordinate has to lie within the box's true
      // extent.
      const bool inX = p.x >= b.x && p.x <= b.right(), inY = p.y >= b.y && p.y <= b.bottom();
      return (inX && (p.y == std::round(b.y) || p.y == std::round(b.bottom()))) ||
             (inY && (p.x == std::round(b.x) || p.x == std::round(b.right())));
    };
    EXPECT_TRUE(onSide(boxes[links[i].from], r.front())) << "line " << i;
    EXPECT_TRUE(onSide(boxes[links[i].to], r.back())) << "line " << i;
  }
}

} // namespace

TEST(Layout, EveryStyleKeepsBoxesApartWholeAndFromTheOrigin) {
  struct Case {
    const char* name;
    Graph graph;
  };
  // The loose boxes start on top of each other and have no links, and the single box starts away
  // from the origin, so both have to be moved.
  const std::vector<Case> cases = {
      {"tree", randomGraph(40, 0, 1, false)},
      {"acyclic", randomGraph(80, 40, 2, false)},
      {"cycles and self-links", randomGraph(60, 50, 3, true)},
      {"loose boxes", {{{0, 0, 100, 50}, {5, 5, 80, 80}, {10, 10, 200, 30}}, {}}},
      {"one box", {{{300, 200, 100, 50}}, {}}},
  };
  for (const Case& c : cases)
    for (Style style : {Style::Down, Style::Right, Style::Grid, Style::Radial}) {
      SCOPED_TRACE(std::string(c.name) + " style " + std::to_string(static_cast<int>(style)));
      const std::vector<Box> placed = place(c.graph.boxes, c.graph.links, style);
      ASSERT_EQ(placed.size(), c.graph.boxes.size());
      EXPECT_EQ(overlaps(placed, closed(placed.size())), 0);
      EXPECT_TRUE(whole(placed));
      const Box b = boundsOf(placed);
      EXPECT_EQ(b.x, 0);
      EXPECT_EQ(b.y, 0);
      for (size_t i = 0; i < placed.size(); ++i) {
        // Placing may move a box but not resize it.
        EXPECT_EQ(placed[i].w, c.graph.boxes[i].w);
        EXPECT_EQ(placed[i].h, c.graph.boxes[i].h);
      }
      EXPECT_EQ(place(c.graph.boxes, c.graph.links, style), placed) << "not the same twice";
      // The result does not depend on where the boxes stood.
      EXPECT_EQ(place(placed, c.graph.links, style), placed);
    }
}

TEST(Layout, LayersPutWhatIsReferencedAboveOrLeftOfWhatReferencesIt) {
  // Needs a graph without cycles: around a loop, not every link could point down or right.
  const Graph g = randomGraph(70, 30, 7, false);
  const auto down = place(g.boxes, g.links, Style::Down);
  const auto right = place(g.boxes, g.links, Style::Right);
  for (const Link& l : g.links) {
    EXPECT_LT(down[l.from].bottom(), down[l.to].y);
    EXPECT_LT(right[l.from].right(), right[l.to].x);
  }
}

TEST(Layout, CyclesAreBrokenAndStillLaidInLayers) {
  // All three boxes start at the same spot, so their order can come only from the links. The loop
  // is opened at 2 -> 0, the one link that then runs back up.
  Graph g{{{0, 0, 100, 60}, {0, 0, 100, 60}, {0, 0, 100, 60}}, {{0, 1}, {1, 2}, {2, 0}}};
  const auto placed = place(g.boxes, g.links, Style::Down);
  EXPECT_EQ(overlaps(placed, closed(3)), 0);
  EXPECT_LT(placed[0].bottom(), placed[1].y);
  EXPECT_LT(placed[1].bottom(), placed[2].y);
}

TEST(Layout, RadialPutsTheHubInTheMiddleAndItsNeighboursNearer) {
  const Graph g = randomGraph(30, 0, 11, false);
  const auto placed = place(g.boxes, g.links, Style::Radial, 0);
  const Pt hub = placed[0].center();
  double nearest = 1e9, furthest = 0;
  for (const Link& l : g.links) {
    // Gives the end that is not the hub, or 0 when the link doesn't touch box 0. Box 1 is linked
    // to box 0 in every such graph, so `nearest` is set at least once.
    const size_t other = l.from == 0 ? l.to : l.to == 0 ? l.from : 0;
    if (!other) continue;
    const Pt c = placed[other].center();
    nearest = std::min(nearest, std::hypot(c.x - hub.x, c.y - hub.y));
  }
  for (const Box& b : placed) furthest = std::max(furthest, std::hypot(b.center().x - hub.x, b.center().y - hub.y));
  EXPECT_LT(nearest, furthest);
  EXPECT_EQ(overlaps(placed, closed(placed.size())), 0);
}

TEST(Layout, AroundACentreTheCentreStaysParentsAboveChildrenBelow) {
  // 0 -> 1 -> 2 -> 3, 4 -> 1, 5 loose.
  const std::vector<Box> boxes = {{500, 500, 100, 60}, {123, 457, 140, 80}, {0, 0, 100, 60},
                                  {0, 0, 100, 60},     {900, 0, 100, 60},   {0, 900, 50, 50}};
  const std::vector<Link> links = {{0, 1}, {1, 2}, {2, 3}, {4, 1}};
  for (Style style : {Style::Down, Style::Radial}) {
    const auto placed = aroundCentre(boxes, links, 1, style);
    // Unlike place, which moves the drawing to the origin, this keeps the centre exactly where it
    // stood and arranges the others around it.
    EXPECT_EQ(placed[1].x, 123);
    EXPECT_EQ(placed[1].y, 457);
    EXPECT_EQ(overlaps(placed, closed(placed.size())), 0);
    // Above and below mean something only in layers; for Radial the fixed centre and the lack of
    // overlaps are enough. Loose box 5 is covered by the overlap check alone.
    if (style == Style::Down) {
      EXPECT_LT(placed[0].bottom(), placed[1].y);
      EXPECT_LT(placed[4].bottom(), placed[1].y);
      EXPECT_LT(placed[1].bottom(), placed[2].y);
      EXPECT_LT(placed[2].bottom(), placed[3].y);
    }
  }
}

TEST(Layout, AreasAreFittedAroundWhatTheyHoldInsideOut) {
  // 0 outer area holding 1 (inner area holding 2 and 3) and 4; 5 outside.
  const std::vector<Box> boxes = {{0, 0, 900, 900}, {10, 10, 500, 500}, {20, 20, 100, 60},
                                  {30, 200, 100, 60}, {600, 600, 100, 60}, {2000, 0, 100, 60}};
  // The index of the area that holds each box, or none for a box that stands free. Areas nest: box
  // 2 lies in 1, which lies in 0.
  const std::vector<std::optional<size_t>> parent = {std::nullopt, 0, 1, 1, 0, std::nullopt};
  const std::vector<Link> links = {{2, 3}, {3, 4}, {4, 5}};
  const std::vector<bool> open = {true, true, false, false, false, false};
  for (Style style : {Style::Down, Style::Right, Style::Grid, Style::Radial}) {
    const auto placed = nested(boxes, parent, links, style);
    // Strict on all four sides, so a box that touches the area's border fails.
    const auto inside = [&](size_t in, size_t area) {
      return placed[in].x > placed[area].x && placed[in].y > placed[area].y &&
             placed[in].right() < placed[area].right() && placed[in].bottom() < placed[area].bottom();
    };
    for (size_t i = 0; i < boxes.size(); ++i)
      if (parent[i]) EXPECT_TRUE(inside(i, *parent[i])) << i << " style " << static_cast<int>(style);
    // These pairs are checked by name because 0 and 1 are marked open in the overlap count that
    // follows.
    EXPECT_FALSE(overlap(placed[5], placed[0]));
    EXPECT_FALSE(overlap(placed[4], placed[1]));
    EXPECT_EQ(overlaps(placed, open), 0);
    EXPECT_LT(placed[1].w, 500) << "the inner area shrinks to its contents";
    EXPECT_EQ(nested(placed, parent, links, style), placed) << "a second run moves nothing";
  }
}

TEST(Layout, RoutesRunClearOfBoxesAtRightAngles) {
  // The graphs have cycles, so lines back up and from a box to itself are routed as well.
  for (std::uint32_t seed : {21u, 22u, 23u}) {
    const Graph g = randomGraph(60, 30, seed, true);
    const auto placed = place(g.boxes, g.links, Style::Down);
    const auto routes = route(placed, closed(placed.size()), g.links);
    expectRoutesClean(placed, closed(placed.size()), g.links, routes);
    EXPECT_EQ(route(placed, closed(placed.size()), g.links), routes) << "not the same twice";
  }
}

TEST(Layout, RoutesOnBoxesWhereverTheyStand) {
  // Boxes as a person left them (apart, but not in rows): lines find their way between them.
  const std::vector<Box> boxes = {{0, 0, 100, 60}, {300, 0, 100, 60}, {150, 10, 80, 200}, {0, 400, 400, 40}, {150, 600, 90, 60}};
  // Box 2 stands between 0 and 1, and box 3 lies across the way down to 4, so these lines have to
  // go around. Links 0 and 4 are equal on purpose, and link 3 is the loop.
  const std::vector<Link> links = {{0, 1}, {0, 4}, {1, 4}, {3, 3}, {0, 1}};
  const auto routes = route(boxes, closed(boxes.size()), links);
  EXPECT_EQ(segmentsThroughBoxes(boxes, closed(boxes.size()), links, routes), 0);
  // A line from a box to itself is a loop that leaves and comes back to the box.
  ASSERT_GE(routes[3].size(), 4u);
  // The loop leaves by the right side of box 3, at 0 + 400.
  EXPECT_EQ(routes[3].front().x, 400);
  // Two lines between the same boxes leave at different points and run apart.
  EXPECT_NE(routes[0].front(), routes[4].front());
  // Point 1 is the first bend; if it were shared, the two lines would meet there.
  EXPECT_NE(routes[0][1], routes[4][1]);
}

TEST(Layout, EndsOnOneSideAreSpreadAlongIt) {
  // One parent over five children: five ends along the parent's foot, in the children's order.
  std::vector<Box> boxes = {{400, 0, 300, 60}};
  std::vector<Link> links;
  for (int i = 0; i < 5; ++i) {
    // The children stand 220 apart and are 160 wide, which leaves gaps of 60; the row runs from 0
    // to 1040, wider than the parent on both sides.
    boxes.push_back({static_cast<double>(i) * 220, 300, 160, 60});
    links.push_back({0, static_cast<size_t>(i) + 1});
  }
  const auto routes = route(boxes, closed(boxes.size()), links);
  for (size_t i = 1; i < routes.size(); ++i) {
    EXPECT_EQ(routes[i].front().y, 60);
    // The starts must grow from left to right like the children, otherwise the lines would cross
    // just below the parent.
    EXPECT_LT(routes[i - 1].front().x, routes[i].front().x);
  }
}

TEST(Layout, AreasDoNotStopLines) {
  const std::vector<Box> boxes = {{0, 0, 600, 400}, {40, 60, 100, 60}, {400, 250, 100, 60}, {800, 60, 100, 60}};
  const std::vector<bool> open = {true, false, false, false};
  const std::vector<Link> links = {{1, 2}, {1, 3}};
  const auto routes = route(boxes, open, links);
  EXPECT_EQ(segmentsThroughBoxes(boxes, open, links, routes), 0);
  for (const auto& r : routes) EXPECT_GE(r.size(), 3u);
}

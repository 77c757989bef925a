#pragma once
// Automatic arrangement of boxes and lines, apart from the model: the placements (layers, rings,
// grid rows, areas fitted around what they hold, loose parts packed) and an orthogonal line router.
// Everything is deterministic: ties go by the order the boxes are given in (the caller gives them
// by "ord", then id), no clock, randomness or hash order, and every result is in whole units, so
// that arranging an arranged diagram again gives the same places.
#include "SceneGeometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrova::layout {

using scene::Box;
using scene::Pt;

// A line between two boxes, by their positions in the box list; `from` is the end drawn above.
struct Link {
  size_t from = 0, to = 0;
};

enum class Style {
  Down,   // layers top to bottom along the links
  Right,  // layers left to right along the links
  Grid,   // even rows regardless of links
  Radial, // the hub in the middle, what links to it on a ring, one step further on the next ring
};

// Space kept between boxes.
inline constexpr double kGap = 60;
inline constexpr double kLayerGap = 90;

// New top-left corners for `boxes` (sizes are kept): the parts of the graph that hang together
// laid out by `style`, the loose ones packed beside them. `hub` is the radial middle (by default
// the most linked box). The result's bounding box starts at (0, 0).
std::vector<Box> place(const std::vector<Box>& boxes, const std::vector<Link>& links, Style style,
                       std::optional<size_t> hub = std::nullopt);

// Around one centre box: its parents on the row above, children below, their children further
// below (Style::Down), or rings around it (Style::Radial). The centre keeps its place; what does
// not hang together with it is packed beside.
std::vector<Box> aroundCentre(const std::vector<Box>& boxes, const std::vector<Link>& links, size_t centre,
                              Style style);

// Boxes nested in areas: `parent[i]` is the area box i lies in (or none). Every area's contents are
// placed with `style` and the area fitted around them, innermost first; the outermost level's
// bounding box starts at (0, 0). Links between boxes of different areas count for the areas that
// hold them.
std::vector<Box> nested(const std::vector<Box>& boxes, const std::vector<std::optional<size_t>>& parent,
                        const std::vector<Link>& links, Style style, std::optional<size_t> hub = std::nullopt);

// The parts that hang together (each sorted, in the order of their first box).
std::vector<std::vector<size_t>> parts(size_t count, const std::vector<Link>& links);

// Moved by the same amount, and whole.
std::vector<Box> shifted(std::vector<Box> boxes, Pt by);
Box boundsOf(const std::vector<Box>& boxes);
bool overlap(const Box& a, const Box& b, double gap = 0);

// Orthogonal routes: each line leaves its box at a right angle from the side facing the other end,
// the ends on one side spread along it, and runs clear of every box that is not `open` (areas,
// which lines may cross). A line from a box to itself is a loop. Each route holds its two end
// points on the boxes' sides and every bend between them, at least three points.
std::vector<std::vector<Pt>> route(const std::vector<Box>& boxes, const std::vector<bool>& open,
                                   const std::vector<Link>& links);

// Checks used by tests and the benchmark.
int crossings(const std::vector<std::vector<Pt>>& routes);
// Segments that pass through the inside of a box that is not open and not one of the line's ends.
int segmentsThroughBoxes(const std::vector<Box>& boxes, const std::vector<bool>& open, const std::vector<Link>& links,
                         const std::vector<std::vector<Pt>>& routes);
int overlaps(const std::vector<Box>& boxes, const std::vector<bool>& open);

} // namespace kestrova::layout

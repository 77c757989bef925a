#pragma once
// The geometry of a diagram's lines for the canvas (their points and caption boxes, exactly as
// the scene draws them) and the proposals of a line's context menu.
#include "Executor.h"
#include "Model.h"
#include "SceneGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::scene {

// {lineShapeId: {"points": [[x, y], ...], "caption"?: {"x", "y", "w", "h"}}} for every line of the
// diagram whose two ends are on it.
Json diagramLines(const Model& model, const std::string& diagramId, const Json& view, const Measure& measure);
class DiagramLayout;
// The same from a layout of the diagram at hand.
Json linesOf(DiagramLayout& layout);

// {"bends", "squareOne"?, "squareAll"?, "straighten"?, "elbow"?, "deleteBend"?}: the points of
// each change the menu offers, present only where it would change the line; null when the shape
// is no line of the diagram. `bend` is the index in the line's points of the bend the pointer was
// on.
Json lineMenu(const Model& model, const std::string& diagramId, const std::string& shapeId, std::optional<long long> bend,
              const Json& view, const Measure& measure);

// The rules behind the proposals, on a line's points (ends included).
// Bend k moved so that both its segments run level or upright.
std::vector<Pt> squareBend(const std::vector<Pt>& points, size_t k);
// Every segment level or upright, adding a corner before the end where needed.
std::vector<Pt> squareRoute(const std::vector<Pt>& points);
// A right-angled route between two boxes: one corner when they face each other on neither axis,
// two when they face on one; none when they overlap.
std::optional<std::vector<Pt>> elbowRoute(const Box& from, const Box& to);

} // namespace kestrova::scene

#pragma once
// What the inspector shows of one model element and one diagram shape:
// {element: {id, title, type, stored, path, author?, modified?, appearances, children, childCount,
//            props, name?, doc, renamable} | null,
//  shape: {id, shapeType, props} | null}
// A displayed property is {key, text, node?, shape?}: `node` links to a model element, `shape` to
// a shape of the same diagram.
#include "Model.h"

#include <optional>
#include <string>

namespace kestrova::browse {

// At most this many sub-elements are listed; `childCount` tells how many there are.
inline constexpr size_t kInspectChildLimit = 50;

// The element is `node` when given, else the element behind the shape. The shape is looked up on
// `diagram` when one is given. Ids that name nothing give null parts, not errors: the inspector
// asks again after every change, also about what that change removed.
Json inspectAnswer(const Model& model, const std::optional<std::string>& node,
                   const std::optional<std::string>& diagram, const std::optional<std::string>& shape);

// The property lists, in the order to show.
Json elementProps(const Model& model, const Json& element);
Json shapeProps(const Model& model, const Json& shape);

// A shape's type name: its own "type", else its element's, else "Shape".
std::string shapeTypeOf(const Model& model, const Json& shape);

// ms since 1970 as "2025-12-16 03:10 UTC".
std::string timeText(double ms);

} // namespace kestrova::browse

#pragma once
// What the canvas's context menu needs to know about one shape:
// {node, type, fragment?: {id, operator?, operand?, count, shape?}, message?: {has, self, reply}}
// `node` is the element behind the shape ("" for none) and `type` the kind the creation items
// follow. `fragment` appears for a combined fragment of a sequence diagram or one of its operands,
// `message` for a sequence message. Null when the shape is not on the diagram.
#include "Model.h"

#include <string>

namespace kestrova::browse {

// Element kinds and fields of sequence diagrams that the menu reads.
namespace seq {
inline constexpr const char* Fragment = "CombinedFragment"; // "operator"; its operands are children
inline constexpr const char* Operand = "InteractionOperand";
inline constexpr const char* Message = "Message"; // "from", "to" lifelines; "reply"; "returnOf" call
} // namespace seq

Json shapeMenu(const Model& model, const std::string& diagram, const std::string& shape);

} // namespace kestrova::browse

/*
 * Builds the menu record of one shape in a single pass over the model, which it only reads. The
 * shape leads to its element, and the element's type picks the helper that adds a part: fragments
 * and operands share one, messages have their own. A helper may answer null, and its part is then
 * left out.
 */
#include "ShapeMenu.h"

#include "ElementText.h"
#include "Inspect.h"

namespace kestrova::browse {
namespace {

Json fragmentEntry(const Model& model, const std::string& diagram, const Json& shape, const Json& element) {
  // An operand answers for its parent fragment, so both clicks describe the same fragment; an
  // operand whose parent is no fragment gives null.
  const bool onOperand = text(element, "type") == seq::Operand;
  const Json* fragment = onOperand ? model.elements.find(text(element, "parent")) : &element;
  if (!fragment || text(*fragment, "type") != seq::Fragment) return nullptr;
  const std::string fragmentId = text(*fragment, "id");

  std::vector<const Json*> operands;
  // Model order matters here, since `back()` below must be the last operand.
  for (const Json* c : orderedRecords(model.elements, model.elements.with("parent", fragmentId)))
    if (text(*c, "type") == seq::Operand) operands.push_back(c);

  Json entry = {{"id", fragmentId}, {"count", operands.size()}};
  const std::string op = text(*fragment, "operator");
  if (!op.empty()) entry["operator"] = op;
  // Removing acts on the operand clicked, or on the last one when the fragment's frame was clicked.
  if (onOperand)
    entry["operand"] = text(element, "id");
  else if (!operands.empty())
    entry["operand"] = text(*operands.back(), "id");
  if (!onOperand) {
    entry["shape"] = text(shape, "id");
  } else {
    // The operand's own shape is not the fragment's, so the fragment's first shape on this diagram
    // is looked up; without one, "shape" stays absent.
    for (const std::string& id : model.shapes.with("element", fragmentId))
      if (text(*model.shapes.find(id), "diagram") == diagram) {
        entry["shape"] = id;
        break;
      }
  }
  return entry;
}

// A return is sought only among messages under the same parent.
Json messageEntry(const Model& model, const Json& message) {
  const std::string id = text(message, "id");
  bool hasReturn = false;
  for (const std::string& sibling : model.elements.with("parent", text(message, "parent"))) {
    const Json& other = *model.elements.find(sibling);
    if (text(other, "type") == seq::Message && text(other, "returnOf") == id) {
      hasReturn = true;
      break;
    }
  }
  const std::string from = text(message, "from");
  // Two empty ends are equal too, so `from` must be set before a message counts as self.
  return {{"has", hasReturn},
          {"self", !from.empty() && from == text(message, "to")},
          {"reply", flag(message, "reply") || !text(message, "returnOf").empty()}};
}

} // namespace

Json shapeMenu(const Model& model, const std::string& diagram, const std::string& shapeId) {
  const Json* shape = model.shapes.find(shapeId);
  if (!shape || text(*shape, "diagram") != diagram) return nullptr;
  const Json* element = model.elements.find(text(*shape, "element"));
  Json menu = {{"node", element ? text(*element, "id") : ""}, {"type", shapeTypeOf(model, *shape)}};
  // A shape without an element still gets a menu, with an empty "node".
  if (!element) return menu;
  const std::string type = text(*element, "type");
  if (type == seq::Fragment || type == seq::Operand) {
    Json fragment = fragmentEntry(model, diagram, *shape, *element);
    if (!fragment.is_null()) menu["fragment"] = std::move(fragment);
  } else if (type == seq::Message) {
    menu["message"] = messageEntry(model, *element);
  }
  return menu;
}

} // namespace kestrova::browse

// The quick editor over the canvas: which member row of a box lies under a point, and the form of
// that row or of the box itself. Rows are found with the same band and row sizes the scene draws
// them with; a box only grows downwards, so its stored top-left corner is the drawn one.
#include "Forms.h"

#include "ElementText.h"
#include "Kinds.h"
#include "Notation.h"
#include "SceneLayout.h"
#include "ShapeMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrova::forms {
namespace {

namespace metric = scene::metric;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  Json json() const { return {{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }
};

// A box's stored frame; a line's, the box around its stored points.
Box frameOf(const Json& shape) {
  if (shape.contains("x") || !shape.contains("points"))
    return {number(shape, "x"), number(shape, "y"), number(shape, "w"), number(shape, "h")};
  Box b;
  bool first = true;
  double right = 0, bottom = 0;
  for (const scene::Pt& p : scene::storedPoints(shape)) {
    if (first) {
      b.x = right = p.x;
      b.y = bottom = p.y;
      first = false;
    }
    b.x = std::min(b.x, p.x), b.y = std::min(b.y, p.y), right = std::max(right, p.x), bottom = std::max(bottom, p.y);
  }
  b.w = right - b.x, b.h = bottom - b.y;
  return b;
}

// One list of rows drawn in a box: the members, where the first row's top lies and how tall a row is.
struct Rows {
  std::vector<const Json*> members;
  double top = 0;
  double step = 0;
};

std::vector<const Json*> membersOf(const Model& model, const Json& owner, const std::vector<std::string>& types) {
  std::vector<const Json*> out;
  for (const Json* c : browse::orderedRecords(model.elements, model.elements.with("parent", text(owner, "id"))))
    if (std::find(types.begin(), types.end(), text(*c, "type")) != types.end() && text(*c, "id") != text(owner, "id"))
      out.push_back(c);
  return out;
}

// The row lists of the box, top to bottom, as the scene lays them out.
std::vector<Rows> rowsOf(const Model& model, const Json& element, const Box& f) {
  const std::string type = text(element, "type");
  if (type == kind::Table) return {{membersOf(model, element, {kind::Column}), f.y + metric::kBand + 2, metric::kRow}};
  if (type == kind::Class || type == "Interface" || type == "Enumeration") {
    const double band = metric::kBand + (type == kind::Class ? 0 : 12);
    Rows attributes{membersOf(model, element, {kind::Attribute}), f.y + band + 4, metric::kLineStep};
    const size_t n = attributes.members.size();
    const double section = n ? 8 + metric::kLineStep * static_cast<double>(n) : 12;
    Rows operations{membersOf(model, element, {kind::Operation}), f.y + band + section + 4, metric::kLineStep};
    return {attributes, operations};
  }
  if (type == browse::seq::Fragment) {
    Rows operands{membersOf(model, element, {browse::seq::Operand}), f.y + 20, 0};
    operands.step = (f.h - 20) / static_cast<double>(std::max<size_t>(1, operands.members.size()));
    return {operands};
  }
  const notation::ElementKind* k = notation::figureOf(type);
  if (k && k->figure == notation::Figure::Listing && !k->members.empty())
    return {{membersOf(model, element, k->members), f.y + metric::kBand + 12 + 4, metric::kLineStep}};
  return {};
}

Json columnForm(const Json& c) {
  Json form = {{"kind", "column"}, {"text", text(c, "name")}, {"comment", text(c, "doc")},
               {"multiline", text(c, "doc").find('\n') != std::string::npos}};
  if (c.contains("dataType") && c["dataType"].is_number_integer()) form["type"] = c["dataType"];
  browse::putColumnSize(form, c);
  return form;
}

// The quick editor of one member: the list row of the forms, with the keys the editor reads.
Json memberForm(const Json& m) {
  const std::string type = text(m, "type");
  if (type == kind::Column) return columnForm(m);
  if (type == browse::seq::Operand) return {{"kind", "guard"}, {"text", text(m, "guard")}};
  Json form = memberRow(m);
  form.erase("id");
  form["text"] = form["name"];
  form.erase("name");
  form["kind"] = type == kind::Attribute ? "attribute" : type == kind::Operation ? "operation"
                 : type == "DBTrigger"   ? "trigger"
                                         : "procedure";
  form.erase("procedureType");
  return form;
}

Json rowForm(const Json& member, const std::string& shape, const Box& row) {
  Json form = memberForm(member);
  form["node"] = text(member, "id");
  form["shape"] = shape;
  form["box"] = row.json();
  return form;
}

const Json* shapeOnDiagram(const Model& model, const std::string& diagram, const std::string& shape) {
  const Json* s = model.shapes.find(shape);
  return s && text(*s, "diagram") == diagram ? s : nullptr;
}

} // namespace

Json inlineAt(const Model& model, const std::string& diagram, const std::string& shapeId, double x, double y) {
  const Json* shape = shapeOnDiagram(model, diagram, shapeId);
  if (!shape) return nullptr;
  const Box f = frameOf(*shape);
  if (text(*shape, "draw") == "text")
    return {{"kind", "shape-text"}, {"shape", shapeId}, {"text", text(*shape, "text")}, {"box", f.json()}};
  const Json* e = model.elements.find(text(*shape, "element"));
  if (!e) return nullptr;
  for (const Rows& rows : rowsOf(model, *e, f)) {
    if (rows.step <= 0 || y < rows.top) continue;
    const auto i = static_cast<size_t>(std::floor((y - rows.top) / rows.step));
    if (i < rows.members.size())
      return rowForm(*rows.members[i], shapeId, {f.x, rows.top + rows.step * static_cast<double>(i), f.w, rows.step});
  }
  if (text(*e, "type") == kind::Note)
    return {{"kind", "shape-text"}, {"node", text(*e, "id")}, {"shape", shapeId}, {"text", text(*e, "text")}, {"box", f.json()}};
  if (!browse::hasOwnName(*e) || text(*e, "type") == browse::seq::Fragment) return nullptr;
  return {{"kind", "name"}, {"node", text(*e, "id")}, {"shape", shapeId}, {"text", text(*e, "name")}, {"box", f.json()}};
}

Json inlineRow(const Model& model, const std::string& diagram, const std::string& shapeId, const std::string& row) {
  const Json* shape = shapeOnDiagram(model, diagram, shapeId);
  const Json* e = shape ? model.elements.find(text(*shape, "element")) : nullptr;
  if (!e) return nullptr;
  const Box f = frameOf(*shape);
  for (const Rows& rows : rowsOf(model, *e, f))
    for (size_t i = 0; i < rows.members.size(); ++i)
      if (text(*rows.members[i], "id") == row)
        return rowForm(*rows.members[i], shapeId, {f.x, rows.top + rows.step * static_cast<double>(i), f.w, rows.step});
  return nullptr;
}

} // namespace kestrova::forms

#include "CoreInspected.h"

#include "KindNames.h"

namespace CoreRecord {
namespace {
// The core names the record's kind beside its stored type.
void rememberKind(const nlohmann::json& o, const char* typeField) {
  if (const auto name = Field::optionalText(o, "kindName"))
    if (const auto type = Field::optionalText(o, typeField)) KindNames::remember(*type, *name);
}
} // namespace

Inspected::Value Inspected::Value::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Value");
  return Value{Field::text(o, "key"), Field::text(o, "text"), Field::optionalText(o, "node"), Field::optionalText(o, "shape")};
}

Inspected::Appearance Inspected::Appearance::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Appearance");
  return Appearance{Field::text(o, "diagramId"), Field::text(o, "name"), Field::text(o, "type"), Field::text(o, "shapeId")};
}

Inspected::Child Inspected::Child::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Child");
  rememberKind(o, "type");
  return Child{Field::text(o, "id"), Field::text(o, "label"), Field::text(o, "type")};
}

Inspected::Element Inspected::Element::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Element");
  Element out;
  out.id = Field::text(o, "id");
  out.title = Field::text(o, "title");
  out.type = Field::text(o, "type");
  out.stored = Field::text(o, "stored");
  out.path = Field::text(o, "path");
  out.author = Field::optionalText(o, "author");
  out.modified = Field::optionalText(o, "modified");
  out.appearances = records<Appearance>(Field::array(o, "appearances"));
  out.children = records<Child>(Field::array(o, "children"));
  out.childCount = Field::integer(o, "childCount");
  out.props = records<Value>(Field::array(o, "props"));
  out.name = Field::optionalText(o, "name");
  out.doc = Field::text(o, "doc");
  out.renamable = Field::boolean(o, "renamable");
  return out;
}

Inspected::Shape Inspected::Shape::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Shape");
  rememberKind(o, "shapeType");
  return Shape{Field::text(o, "id"), Field::text(o, "shapeType"), records<Value>(Field::array(o, "props"))};
}

Inspected Inspected::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected");
  Inspected out;
  if (const auto* element = Field::find(o, "element")) out.element = Element::decode(*element);
  if (const auto* shape = Field::find(o, "shape")) out.shape = Shape::decode(*shape);
  return out;
}

TreeRow TreeRow::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "TreeRow");
  rememberKind(o, "type");
  return TreeRow{Field::text(o, "kind"), Field::text(o, "key"), Field::text(o, "label"), Field::optionalText(o, "type"),
                 Field::integer(o, "count")};
}

Found::Element::Place Found::Element::Place::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Found.Element.Place");
  return Place{Field::text(o, "diagramId"), Field::text(o, "shapeId")};
}

Found::Element Found::Element::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Found.Element");
  rememberKind(o, "type");
  Element out;
  out.id = Field::text(o, "id");
  out.label = Field::text(o, "label");
  out.type = Field::text(o, "type");
  out.path = Field::text(o, "path");
  out.appearances = Field::integer(o, "appearances");
  if (const auto* first = Field::find(o, "first")) out.first = Place::decode(*first);
  return out;
}

Found::Diagram Found::Diagram::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Found.Diagram");
  return Diagram{Field::text(o, "id"), Field::text(o, "name"), Field::text(o, "type")};
}

Found Found::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Found");
  return Found{records<Element>(Field::array(o, "elements")), records<Diagram>(Field::array(o, "diagrams")),
               Field::boolean(o, "more")};
}

namespace {
// A presence flag first, so that none and the empty text differ.
size_t hashOptional(size_t seed, const std::optional<QString>& text) {
  return qHashMulti(seed, text.has_value(), text.value_or(QString()));
}
} // namespace

size_t qHash(const TreeRow& row, size_t seed) noexcept {
  return qHashMulti(hashOptional(qHashMulti(seed, row.kind, row.key, row.label), row.type), row.count);
}

size_t qHash(const Inspected::Value& value, size_t seed) noexcept {
  return hashOptional(hashOptional(qHashMulti(seed, value.key, value.text), value.node), value.shape);
}

size_t qHash(const Inspected::Appearance& appearance, size_t seed) noexcept {
  return qHashMulti(seed, appearance.diagramId, appearance.name, appearance.type, appearance.shapeId);
}

size_t qHash(const Inspected::Child& child, size_t seed) noexcept {
  return qHashMulti(seed, child.id, child.label, child.type);
}

} // namespace CoreRecord

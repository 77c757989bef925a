/*
 * Decodes the core's JSON answers for the inspector, the model tree and find, and hashes some of
 * the resulting records. Each decoder first asks for a JSON object under a label of its own, then
 * pairs members with their JSON keys in a single `readMembers` call. Several decoders also pass
 * the kind name found in the object to KindNames, so decoding has an effect beyond the record it
 * returns. The hashes at the end let rows and values serve as keys in Qt's hashed containers.
 */
#include "CoreInspected.h"

#include "KindNames.h"

namespace CoreRecord {
namespace {
// The core names the record's kind beside its stored type.
void rememberKind(const nlohmann::json& o, const char* typeField) {
  // Nothing is remembered unless both the name and the type are there; neither is demanded at this
  // point.
  if (const auto name = Field::optionalText(o, "kindName"))
    if (const auto type = Field::optionalText(o, typeField)) KindNames::remember(*type, *name);
}
} // namespace

// The quoted keys are the core's spelling and must change together with it; the label only names
// the record to `Field::object`.
Inspected::Value Inspected::Value::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Inspected.Value"), at(&Value::key, "key"), at(&Value::text, "text"),
                     at(&Value::node, "node"), at(&Value::shape, "shape"));
}

Inspected::Appearance Inspected::Appearance::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Inspected.Appearance"), at(&Appearance::diagramId, "diagramId"),
                     at(&Appearance::name, "name"), at(&Appearance::type, "type"), at(&Appearance::shapeId, "shapeId"));
}

Inspected::Child Inspected::Child::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Child");
  // The kind name is not a member of the record, so it has to be picked up here, while the JSON
  // object is still at hand.
  rememberKind(o, "type");
  return readMembers(o, at(&Child::id, "id"), at(&Child::label, "label"), at(&Child::type, "type"));
}

// Unlike its children, the element passes no kind name on, although it has a type too.
Inspected::Element Inspected::Element::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Inspected.Element"), at(&Element::id, "id"), at(&Element::title, "title"),
                     at(&Element::type, "type"), at(&Element::stored, "stored"), at(&Element::path, "path"),
                     at(&Element::author, "author"), at(&Element::modified, "modified"),
                     at(&Element::appearances, "appearances"), at(&Element::children, "children"),
                     at(&Element::childCount, "childCount"), at(&Element::props, "props"), at(&Element::name, "name"),
                     at(&Element::doc, "doc"), at(&Element::renamable, "renamable"));
}

Inspected::Shape Inspected::Shape::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Inspected.Shape");
  // A shape keeps its type under `shapeType`, which is why the field name is a parameter.
  rememberKind(o, "shapeType");
  return readMembers(o, at(&Shape::id, "id"), at(&Shape::shapeType, "shapeType"), at(&Shape::props, "props"));
}

Inspected Inspected::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Inspected"), at(&Inspected::element, "element"), at(&Inspected::shape, "shape"));
}

TreeRow TreeRow::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "TreeRow");
  rememberKind(o, "type");
  return readMembers(o, at(&TreeRow::kind, "kind"), at(&TreeRow::key, "key"), at(&TreeRow::label, "label"),
                     at(&TreeRow::type, "type"), at(&TreeRow::count, "count"));
}

Found::Element::Place Found::Element::Place::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Found.Element.Place"), at(&Place::diagramId, "diagramId"),
                     at(&Place::shapeId, "shapeId"));
}

Found::Element Found::Element::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Found.Element");
  rememberKind(o, "type");
  return readMembers(o, at(&Element::id, "id"), at(&Element::label, "label"), at(&Element::type, "type"),
                     at(&Element::path, "path"), at(&Element::appearances, "appearances"), at(&Element::first, "first"));
}

Found::Diagram Found::Diagram::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Found.Diagram"), at(&Diagram::id, "id"), at(&Diagram::name, "name"),
                     at(&Diagram::type, "type"));
}

Found Found::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Found"), at(&Found::elements, "elements"), at(&Found::diagrams, "diagrams"),
                     at(&Found::more, "more"));
}

namespace {
// A presence flag first, so that none and the empty text differ.
size_t hashOptional(size_t seed, const std::optional<QString>& text) {
  return qHashMulti(seed, text.has_value(), text.value_or(QString()));
}
} // namespace

// Covers the same five members that `decode` fills. Rows that compare equal must hash equally, so
// a member left out of the comparison must stay out of here too. Each result seeds the next step.
size_t qHash(const TreeRow& row, size_t seed) noexcept {
  return qHashMulti(hashOptional(qHashMulti(seed, row.kind, row.key, row.label), row.type), row.count);
}

// Chaining keeps the two optional members apart: a text held in `node` with no `shape` is fed in
// differently from the same text in `shape` with no `node`.
size_t qHash(const Inspected::Value& value, size_t seed) noexcept {
  return hashOptional(hashOptional(qHashMulti(seed, value.key, value.text), value.node), value.shape);
}

size_t qHash(const Inspected::Appearance& appearance, size_t seed) noexcept {
  return qHashMulti(seed, appearance.diagramId, appearance.name, appearance.type, appearance.shapeId);
}

// Stands in the record's own namespace, where Qt's containers find it by argument-dependent
// lookup.
size_t qHash(const Inspected::Child& child, size_t seed) noexcept {
  return qHashMulti(seed, child.id, child.label, child.type);
}

} // namespace CoreRecord

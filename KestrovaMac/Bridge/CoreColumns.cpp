/*
 * Turns the core's JSON for the column editor and the relationship sheet into records, and the
 * relationship's editable part back into JSON. Each decode asks for an object and reads its
 * members by key, and nested records have a decode of their own, so one call on Columns or FkSpec
 * reads a whole tree. The way back is FkSpec::Fields::json, on which encoded builds. The hashes at
 * the end agree with the records' equality, and no state is kept between calls.
 */
#include "CoreColumns.h"

namespace CoreRecord {

Columns::Column Columns::Column::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Columns.Column"), at(&Column::id, "id"), at(&Column::name, "name"),
                     at(&Column::type, "type"), at(&Column::length, "length"), at(&Column::pk, "pk"),
                     at(&Column::nullable, "nullable"), at(&Column::doc, "doc"), at(&Column::scale, "scale"));
}

Columns::TypeOption Columns::TypeOption::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Columns.TypeOption");
  // Filled by position, so the order must follow the declaration: code, label, size. An option
  // without a size gets 1 and so takes a length, while a written 0 stays 0 and takes no number.
  return TypeOption{Field::integer(o, "code"), Field::text(o, "label"), Field::optionalInteger(o, "size").value_or(1)};
}

Columns Columns::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "Columns"), at(&Columns::columns, "columns"), at(&Columns::types, "types"),
                     at(&Columns::unused, "unused"));
}

FkSpec::Fields::Pair FkSpec::Fields::Pair::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "FkSpec.Fields.Pair"), at(&Pair::parentColumn, "parentColumn"),
                     at(&Pair::childColumn, "childColumn"));
}

FkSpec::Fields FkSpec::Fields::decode(const nlohmann::json& json) {
  // These are the same fourteen keys that json() writes by hand. A key added or renamed on one
  // side only would be lost or refused on the way round.
  return readMembers(Field::object(json, "FkSpec.Fields"), at(&Fields::name, "name"), at(&Fields::fromPhrase, "fromPhrase"),
                     at(&Fields::toPhrase, "toPhrase"), at(&Fields::fromMultiplicity, "fromMultiplicity"),
                     at(&Fields::toMultiplicity, "toMultiplicity"), at(&Fields::indexColumn, "indexColumn"),
                     at(&Fields::identifying, "identifying"), at(&Fields::subtype, "subtype"),
                     at(&Fields::onUpdate, "onUpdate"), at(&Fields::onDelete, "onDelete"),
                     at(&Fields::syncToAssociation, "syncToAssociation"), at(&Fields::dataModel, "dataModel"),
                     at(&Fields::documentation, "documentation"), at(&Fields::mapping, "mapping"));
}

namespace {
// toStdString gives UTF-8, which the JSON library expects of its strings. A null QString becomes
// "" here, not a JSON null.
nlohmann::json text(const QString& value) { return value.toStdString(); }
// Keeps "not set" apart from "set but empty": none gives null, an empty text gives "".
nlohmann::json optionalText(const std::optional<QString>& value) {
  return value ? text(*value) : nlohmann::json(nullptr);
}
} // namespace

nlohmann::json FkSpec::Fields::json() const {
  // Made an array explicitly, because a default JSON value is null and an empty mapping would then
  // be written as null instead of [].
  nlohmann::json pairs = nlohmann::json::array();
  for (const Pair& p : mapping) {
    nlohmann::json pair = nlohmann::json::object();
    pair["parentColumn"] = text(p.parentColumn);
    pair["childColumn"] = text(p.childColumn);
    pairs.push_back(std::move(pair));
  }
  nlohmann::json out = nlohmann::json::object();
  out["name"] = text(name);
  out["fromPhrase"] = text(fromPhrase);
  out["toPhrase"] = text(toPhrase);
  out["fromMultiplicity"] = text(fromMultiplicity);
  out["toMultiplicity"] = text(toMultiplicity);
  out["indexColumn"] = optionalText(indexColumn);
  out["identifying"] = identifying;
  out["subtype"] = subtype;
  out["onUpdate"] = optionalText(onUpdate);
  out["onDelete"] = optionalText(onDelete);
  out["syncToAssociation"] = syncToAssociation;
  out["dataModel"] = dataModel;
  out["documentation"] = text(documentation);
  out["mapping"] = std::move(pairs);
  return out;
}

nlohmann::json FkSpec::Fields::encoded() const {
  nlohmann::json out = json();
  // Only these three can be null, since the other keys are written from members that always hold a
  // value. With indexColumn and onUpdate absent and onDelete set, twelve of the fourteen keys
  // remain; an empty text is not null and stays.
  for (const char* key : {"indexColumn", "onUpdate", "onDelete"})
    if (out[key].is_null()) out.erase(key);
  return out;
}

FkSpec::Column FkSpec::Column::decode(const nlohmann::json& json) {
  // The type is text here, whereas Columns::Column holds a numeric code for it.
  return readMembers(Field::object(json, "FkSpec.Column"), at(&Column::id, "id"), at(&Column::name, "name"),
                     at(&Column::type, "type"), at(&Column::primaryKey, "primaryKey"));
}

FkSpec::Table FkSpec::Table::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "FkSpec.Table"), at(&Table::id, "id"), at(&Table::name, "name"),
                     at(&Table::columns, "columns"));
}

FkSpec::Candidate FkSpec::Candidate::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "FkSpec.Candidate"), at(&Candidate::id, "id"), at(&Candidate::name, "name"));
}

FkSpec::Choice FkSpec::Choice::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "FkSpec.Choice"), at(&Choice::value, "value"), at(&Choice::label, "label"));
}

FkSpec::Model FkSpec::Model::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "FkSpec.Model"), at(&Model::value, "value"), at(&Model::label, "label"));
}

FkSpec FkSpec::decode(const nlohmann::json& json) {
  return readMembers(Field::object(json, "FkSpec"), at(&FkSpec::fkId, "fkId"), at(&FkSpec::fields, "fields"),
                     at(&FkSpec::parent, "parent"), at(&FkSpec::child, "child"),
                     at(&FkSpec::indexCandidates, "indexCandidates"), at(&FkSpec::cardinalities, "cardinalities"),
                     at(&FkSpec::physicalFrom, "physicalFrom"), at(&FkSpec::dataModels, "dataModels"),
                     at(&FkSpec::actions, "actions"));
}

// The size is left out of the hash though equality compares it. Options that differ only in size
// therefore share a hash and are told apart by ==, while equal options still hash alike, which is
// what a hash container needs.
size_t qHash(const Columns::TypeOption& option, size_t seed) noexcept { return qHashMulti(seed, option.code, option.label); }
size_t qHash(const FkSpec::Candidate& candidate, size_t seed) noexcept { return qHashMulti(seed, candidate.id, candidate.name); }
size_t qHash(const FkSpec::Choice& choice, size_t seed) noexcept { return qHashMulti(seed, choice.value, choice.label); }
size_t qHash(const FkSpec::Model& model, size_t seed) noexcept { return qHashMulti(seed, model.value, model.label); }

} // namespace CoreRecord

#include "CoreColumns.h"

namespace CoreRecord {

Columns::Column Columns::Column::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Columns.Column");
  return Column{Field::text(o, "id"),    Field::text(o, "name"),        Field::optionalInteger(o, "type"),
                Field::optionalInteger(o, "length"), Field::boolean(o, "pk"), Field::boolean(o, "nullable"),
                Field::text(o, "doc"), Field::optionalInteger(o, "scale")};
}

Columns::TypeOption Columns::TypeOption::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Columns.TypeOption");
  return TypeOption{Field::integer(o, "code"), Field::text(o, "label"), Field::optionalInteger(o, "size").value_or(1)};
}

Columns Columns::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "Columns");
  return Columns{records<Column>(Field::array(o, "columns")), records<TypeOption>(Field::array(o, "types")),
                 Field::text(o, "unused")};
}

FkSpec::Fields::Pair FkSpec::Fields::Pair::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Fields.Pair");
  return Pair{Field::text(o, "parentColumn"), Field::text(o, "childColumn")};
}

FkSpec::Fields FkSpec::Fields::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Fields");
  Fields out;
  out.name = Field::text(o, "name");
  out.fromPhrase = Field::text(o, "fromPhrase");
  out.toPhrase = Field::text(o, "toPhrase");
  out.fromMultiplicity = Field::text(o, "fromMultiplicity");
  out.toMultiplicity = Field::text(o, "toMultiplicity");
  out.indexColumn = Field::optionalText(o, "indexColumn");
  out.identifying = Field::boolean(o, "identifying");
  out.subtype = Field::boolean(o, "subtype");
  out.onUpdate = Field::optionalText(o, "onUpdate");
  out.onDelete = Field::optionalText(o, "onDelete");
  out.syncToAssociation = Field::integer(o, "syncToAssociation");
  out.dataModel = Field::integer(o, "dataModel");
  out.documentation = Field::text(o, "documentation");
  out.mapping = records<Pair>(Field::array(o, "mapping"));
  return out;
}

namespace {
nlohmann::json text(const QString& value) { return value.toStdString(); }
nlohmann::json optionalText(const std::optional<QString>& value) {
  return value ? text(*value) : nlohmann::json(nullptr);
}
} // namespace

nlohmann::json FkSpec::Fields::json() const {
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
  for (const char* key : {"indexColumn", "onUpdate", "onDelete"})
    if (out[key].is_null()) out.erase(key);
  return out;
}

FkSpec::Column FkSpec::Column::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Column");
  return Column{Field::text(o, "id"), Field::text(o, "name"), Field::text(o, "type"), Field::boolean(o, "primaryKey")};
}

FkSpec::Table FkSpec::Table::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Table");
  return Table{Field::text(o, "id"), Field::text(o, "name"), records<Column>(Field::array(o, "columns"))};
}

FkSpec::Candidate FkSpec::Candidate::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Candidate");
  return Candidate{Field::text(o, "id"), Field::text(o, "name")};
}

FkSpec::Choice FkSpec::Choice::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Choice");
  return Choice{Field::text(o, "value"), Field::text(o, "label")};
}

FkSpec::Model FkSpec::Model::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec.Model");
  return Model{Field::integer(o, "value"), Field::text(o, "label")};
}

FkSpec FkSpec::decode(const nlohmann::json& json) {
  const auto& o = Field::object(json, "FkSpec");
  FkSpec out;
  out.fkId = Field::text(o, "fkId");
  out.fields = Fields::decode(Field::required(o, "fields"));
  out.parent = Table::decode(Field::required(o, "parent"));
  out.child = Table::decode(Field::required(o, "child"));
  out.indexCandidates = records<Candidate>(Field::array(o, "indexCandidates"));
  out.cardinalities = records<Choice>(Field::array(o, "cardinalities"));
  out.physicalFrom = Field::textList(o, "physicalFrom");
  out.dataModels = records<Model>(Field::array(o, "dataModels"));
  out.actions = Field::textList(o, "actions");
  return out;
}

size_t qHash(const Columns::TypeOption& option, size_t seed) noexcept { return qHashMulti(seed, option.code, option.label); }
size_t qHash(const FkSpec::Candidate& candidate, size_t seed) noexcept { return qHashMulti(seed, candidate.id, candidate.name); }
size_t qHash(const FkSpec::Choice& choice, size_t seed) noexcept { return qHashMulti(seed, choice.value, choice.label); }
size_t qHash(const FkSpec::Model& model, size_t seed) noexcept { return qHashMulti(seed, model.value, model.label); }

} // namespace CoreRecord

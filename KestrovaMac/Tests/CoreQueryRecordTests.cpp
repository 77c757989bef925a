// Decoding of the inspection, tree, find, column, relationship and delete-plan answers: what is
// required, what may be missing or null, and how the values compare and hash.
#include "Bridge/CoreEngine.h"
#include "Bridge/JSONWriter.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <unordered_set>

namespace {

// Turns a DecodeError into an empty optional, so a table of cases can compare has_value() with its
// expected flag. Only that exception is caught; anything else thrown while decoding still fails
// the test.
template <class T>
std::optional<T> decoded(const char* text) {
  try {
    return CoreRecord::decodeText<T>(QByteArray(text));
  } catch (const CoreEngine::DecodeError&) {
    return std::nullopt;
  }
}

// One row of a decoding table: the loops put what into the trace, so a failed row can be told from
// its neighbours, and compare decodes with whether the text was accepted.
struct Case {
  const char* what;
  const char* json;
  bool decodes;
};

// The accepted baseline that the required-field cases change one key at a time. It has no author,
// modified or name, and lists two children against a childCount of 5, so the tests can tell absent
// keys and uncorrected counts apart from errors.
const char* const kElement = R"({"id": "e1", "title": "customer", "type": "DBTable", "stored": "테이블", "path": "쇼핑몰",
  "appearances": [{"diagramId": "d1", "name": "ER", "type": "ERDiagram", "shapeId": "s1"}],
  "children": [{"id": "c1", "label": "id", "type": "DBColumn"}, {"id": "c2", "label": "email", "type": "DBColumn"}],
  "childCount": 5, "props": [{"key": "이름", "text": "customer"}, {"key": "소유자", "text": "데이터", "node": "p1"}],
  "doc": "", "renamable": true})";

// Puts the element into an answer whose shape is fixed and valid, so a refusal can only come from
// the element. The text goes in verbatim and must already be JSON.
QByteArray withElement(const QString& element) {
  return QStringLiteral(R"({"element": %1, "shape": {"id": "s1", "shapeType": "DBTable", "props": []}})").arg(element).toUtf8();
}

} // namespace

// Uses decodeText directly, not decoded(), so a refused baseline surfaces as the exception itself.
// The ASSERTs come before each dereference of an optional part.
TEST(CoreQueryRecords, InspectedElementKeepsWhatTheCoreSent) {
  const auto out = CoreRecord::decodeText<CoreEngine::Inspected>(withElement(QString::fromUtf8(kElement)));
  ASSERT_TRUE(out.element.has_value());
  const auto& e = *out.element;
  EXPECT_EQ(e.title, QStringLiteral("customer"));
  EXPECT_EQ(e.stored, QStringLiteral("테이블"));
  EXPECT_FALSE(e.author.has_value());
  EXPECT_FALSE(e.modified.has_value());
  EXPECT_FALSE(e.name.has_value());
  // Two listed children of five: neither padded nor corrected.
  EXPECT_EQ(e.children.size(), 2);
  EXPECT_EQ(e.childCount, 5);
  // The third slot is the node from the JSON. The fourth stays unset because the entry has no key
  // for it, and equality takes that into account.
  EXPECT_EQ(e.props[1], (CoreEngine::Inspected::Value{QStringLiteral("소유자"), QStringLiteral("데이터"), QStringLiteral("p1"), std::nullopt}));
  EXPECT_EQ(e.appearances[0].shapeId, QStringLiteral("s1"));
  ASSERT_TRUE(out.shape.has_value());
  EXPECT_EQ(out.shape->shapeType, QStringLiteral("DBTable"));
}

TEST(CoreQueryRecords, InspectedRequiredAndOptionalFields) {
  const QString element = QString::fromUtf8(kElement);
  // Parses the baseline afresh on each call, so one case's removal cannot leak into the next.
  const auto without = [&](const char* key) {
    auto json = nlohmann::json::parse(kElement);
    json.erase(key);
    return QString::fromStdString(json.dump());
  };
  // Adds or replaces a key. The value is taken as JSON, so passing nullptr writes an explicit null
  // instead of removing the key.
  const auto with = [&](const char* key, nlohmann::json value) {
    auto json = nlohmann::json::parse(kElement);
    json[key] = std::move(value);
    return QString::fromStdString(json.dump());
  };
  // An explicit null for name is as good as leaving it out, while doc must be present even though
  // the baseline's is empty. Types are not converted: 1.5 is no count and 1 is no boolean.
  const std::vector<std::pair<QString, bool>> cases = {
      {element, true},
      {with("author", "kim"), true},
      {with("name", nullptr), true},
      {without("renamable"), false},
      {without("doc"), false},
      {without("childCount"), false},
      {with("childCount", 1.5), false},
      {with("renamable", 1), false},
      {with("children", nlohmann::json::array({{{"id", "c1"}, {"label", "x"}}})), false}, // one bad child fails all
      {with("props", nlohmann::json::array({{{"key", "k"}, {"text", "t"}, {"node", 3}}})), false},
  };
  // The byte array from withElement is a temporary, but it lives until the end of the whole
  // expression, so constData() stays valid while decoded() reads it.
  for (const auto& [json, decodes] : cases) {
    SCOPED_TRACE(json.toStdString());
    EXPECT_EQ(decoded<CoreEngine::Inspected>(withElement(json).constData()).has_value(), decodes);
  }
  // A null part and an absent part both decode to an unset optional, so an answer about nothing is
  // a success and not an error.
  for (const char* text : {R"({"element": null, "shape": null})", "{}"}) {
    SCOPED_TRACE(text);
    const auto none = decoded<CoreEngine::Inspected>(text);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->element.has_value());
    EXPECT_FALSE(none->shape.has_value());
  }
  // The parts may be null, but the answer around them must be an object.
  EXPECT_FALSE(decoded<CoreEngine::Inspected>("null").has_value());
}

TEST(CoreQueryRecords, TreeRowsAndFoundElements) {
  // A row needs its label and a numeric count, but not a type. An empty list is a valid answer
  // where null is not.
  const std::vector<Case> rows = {
      {"folder without type", R"([{"kind": "group", "key": "group::DBTable", "label": "테이블 32", "count": 32}])", true},
      {"element", R"([{"kind": "element", "key": "e1", "label": "customer", "type": "DBTable", "count": 5}])", true},
      {"count as text", R"([{"kind": "element", "key": "e1", "label": "x", "count": "3"}])", false},
      {"no label", R"([{"kind": "element", "key": "e1", "count": 0}])", false},
      {"empty", "[]", true},
      {"null", "null", false},
  };
  for (const Case& c : rows) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decoded<QList<CoreEngine::TreeRow>>(c.json).has_value(), c.decodes);
  }
  // Reads the group row by its index, so that case has to stay first in the table.
  EXPECT_TRUE(decoded<QList<CoreEngine::TreeRow>>(rows[0].json)->front().isGroup());

  // The field first may be left out as a whole, but once present it must be complete: a diagramId
  // without a shapeId refuses the entire answer. The flag more is required even when both lists
  // are empty.
  const std::vector<Case> found = {
      {"more with no elements", R"({"elements": [], "diagrams": [], "more": true})", true},
      {"without first", R"({"elements": [{"id": "e1", "label": "a", "type": "T", "path": "", "appearances": 0}], "diagrams": [], "more": false})", true},
      {"first without shapeId", R"({"elements": [{"id": "e1", "label": "a", "type": "T", "path": "", "appearances": 1, "first": {"diagramId": "d1"}}], "diagrams": [], "more": false})", false},
      {"diagram without type", R"({"elements": [], "diagrams": [{"id": "d1", "name": "n"}], "more": false})", false},
      {"no more", R"({"elements": [], "diagrams": []})", false},
  };
  for (const Case& c : found) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decoded<CoreEngine::Found>(c.json).has_value(), c.decodes);
  }
  const auto first = decoded<CoreEngine::Found>(
      R"({"elements": [{"id": "e1", "label": "a", "type": "T", "path": "m", "appearances": 2, "first": {"diagramId": "d1", "shapeId": "s4"}}], "diagrams": [], "more": false})");
  // Checks the answer and its nested optional together, because the next line dereferences both.
  ASSERT_TRUE(first && first->elements.front().first);
  EXPECT_EQ(first->elements.front().first->shapeId, QStringLiteral("s4"));
}

// Equality and hashing have to agree on which fields count, or sets of these values would merge
// rows that differ or keep duplicates.
TEST(CoreQueryRecords, RowsAndValuesCompareAndHashOverEveryField) {
  const CoreEngine::TreeRow row{QStringLiteral("element"), QStringLiteral("e1"), QStringLiteral("a"), QStringLiteral("DBTable"), 3};
  auto recounted = row;
  recounted.count = 4;
  EXPECT_NE(row, recounted); // same identity, different row
  EXPECT_EQ(row.key, recounted.key);
  auto untyped = row;
  untyped.type = std::nullopt;
  auto emptyType = row;
  // Assigning a null QString still sets the optional, so this row has a type that is empty, while
  // untyped has none at all.
  emptyType.type = QString();
  EXPECT_NE(untyped, emptyType);
  EXPECT_NE(qHash(untyped), qHash(emptyType));
  // Five values go in and row appears twice, so four must remain: the recounted, untyped and
  // empty-typed copies each count as their own row.
  const std::unordered_set<CoreEngine::TreeRow> rows = {row, recounted, untyped, emptyType, row};
  EXPECT_EQ(rows.size(), 4U);

  // The two values carry the same "x" in different optional slots. A comparison that only looked
  // at which texts occur would confuse them, and the set below would shrink from two entries to
  // one.
  const CoreEngine::Inspected::Value linked{QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("x"), std::nullopt};
  const CoreEngine::Inspected::Value shapeLink{QStringLiteral("k"), QStringLiteral("t"), std::nullopt, QStringLiteral("x")};
  EXPECT_NE(linked, shapeLink);
  EXPECT_EQ(QSet<CoreEngine::Inspected::Value>({linked, shapeLink, linked}).size(), 2);
}

TEST(CoreQueryRecords, ColumnsAnswer) {
  // The second column leaves out type and length, which must then decode as unset and not as zero.
  const char* const full = R"({"columns": [
      {"id": "c1", "name": "id", "type": 3, "length": 8, "pk": true, "nullable": false, "doc": "key"},
      {"id": "c2", "name": "memo", "pk": false, "nullable": true, "doc": ""}],
    "types": [{"code": 27, "label": "VARCHAR · 가변 길이 글"}], "unused": "COLUMN1"})";
  const auto columns = decoded<CoreEngine::Columns>(full);
  ASSERT_TRUE(columns.has_value());
  EXPECT_EQ(columns->columns[0].type, 3);
  EXPECT_FALSE(columns->columns[1].type.has_value());
  EXPECT_FALSE(columns->columns[1].length.has_value());
  EXPECT_EQ(columns->types.front(), (CoreEngine::Columns::TypeOption{27, QStringLiteral("VARCHAR · 가변 길이 글")}));

  // Changes a text inside one column of a copy, which shows that comparing two answers reaches
  // down into their lists.
  auto other = *columns;
  other.columns[0].doc = QStringLiteral("changed");
  EXPECT_NE(other, *columns);
  EXPECT_EQ(*decoded<CoreEngine::Columns>(full), *columns);

  // Applies one change to a fresh parse and returns the text by value. The case table owns these
  // strings, which keeps c_str() valid in the loop below.
  const auto edited = [&](const std::function<void(nlohmann::json&)>& change) {
    auto json = nlohmann::json::parse(full);
    change(json);
    return json.dump();
  };
  // A null length counts as absent, but doc and nullable are required in each column, and unused
  // is required beside the lists. The code "27" is refused because text is not turned into a
  // number.
  const std::vector<std::pair<std::string, bool>> cases = {
      {edited([](auto& j) { j["columns"] = nlohmann::json::array(); }), true},
      {edited([](auto& j) { j.erase("unused"); }), false},
      {edited([](auto& j) { j["columns"][1].erase("doc"); }), false},
      {edited([](auto& j) { j["columns"][1].erase("nullable"); }), false},
      {edited([](auto& j) { j["columns"][0]["length"] = nullptr; }), true},
      {edited([](auto& j) { j["types"][0]["code"] = "27"; }), false},
  };
  for (const auto& [json, decodes] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(decoded<CoreEngine::Columns>(json.c_str()).has_value(), decodes);
  }
}

namespace {
// The raw string needs its own delimiter: the cardinality label ends in a parenthesis followed by
// a quote, which would close a plain R"( literal early. The fields leave out onUpdate, onDelete
// and indexColumn on purpose.
const char* const kFkSpec = R"json({"fkId": "f1", "fields": {"name": "fk_a", "fromPhrase": "", "toPhrase": "has/owns",
    "fromMultiplicity": "1", "toMultiplicity": "0..*", "identifying": false, "subtype": false,
    "syncToAssociation": 0, "dataModel": 1, "documentation": "",
    "mapping": [{"parentColumn": "a1", "childColumn": "b3"}]},
  "parent": {"id": "a", "name": "A", "columns": [{"id": "a1", "name": "id", "type": "BIGINT", "primaryKey": true}]},
  "child": {"id": "b", "name": "B", "columns": []},
  "indexCandidates": [], "cardinalities": [{"value": "1", "label": "1 (정확히 하나)"}],
  "physicalFrom": ["0..1", "1"], "dataModels": [{"value": 2, "label": "물리"}], "actions": ["CASCADE"]})json";
}

// The three keys left out of the sample must decode as unset, while a missing mapping or a number
// among the physicalFrom texts refuses the whole answer.
TEST(CoreQueryRecords, FkSpecFieldsWithoutActionsOrIndexColumn) {
  const auto spec = decoded<CoreEngine::FkSpec>(kFkSpec);
  ASSERT_TRUE(spec.has_value());
  const auto& f = spec->fields;
  EXPECT_FALSE(f.onUpdate.has_value());
  EXPECT_FALSE(f.onDelete.has_value());
  EXPECT_FALSE(f.indexColumn.has_value());
  EXPECT_EQ(spec->parent.columns.front().type, QStringLiteral("BIGINT"));
  EXPECT_EQ(spec->dataModels.front(), (CoreEngine::FkSpec::Model{2, QStringLiteral("물리")}));

  auto broken = nlohmann::json::parse(kFkSpec);
  broken["fields"].erase("mapping");
  EXPECT_FALSE(decoded<CoreEngine::FkSpec>(broken.dump().c_str()).has_value());
  // Starts again from the full text, so the second refusal is due to physicalFrom alone and not to
  // the mapping erased above.
  broken = nlohmann::json::parse(kFkSpec);
  broken["physicalFrom"] = nlohmann::json::array({1});
  EXPECT_FALSE(decoded<CoreEngine::FkSpec>(broken.dump().c_str()).has_value());
}

// The fields have two written forms: json() names each key and writes null for unset ones, while
// encoded() leaves unset ones out. Both must decode to an equal value. The sample's 11 keys plus
// onUpdate, onDelete and indexColumn make the 14.
TEST(CoreQueryRecords, FkSpecFieldsDictionaryHasFourteenKeysAndReadsBack) {
  const auto spec = decoded<CoreEngine::FkSpec>(kFkSpec);
  ASSERT_TRUE(spec.has_value());
  auto fields = spec->fields;
  // The second pass fills in the same object the first pass checked, so after the loop fields
  // holds the filled values and an empty mapping.
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled);
    if (filled) {
      fields.indexColumn = QStringLiteral("b3");
      fields.onDelete = QStringLiteral("CASCADE");
      fields.mapping.clear();
    }
    // Being const matters: on a mutable object operator[] would add a missing key as null, and the
    // null checks below would then pass for a key that was never written.
    const nlohmann::json dict = fields.json();
    EXPECT_EQ(dict.size(), 14U);
    EXPECT_EQ(dict["indexColumn"].is_null(), !filled);
    EXPECT_TRUE(dict["onUpdate"].is_null());
    // A cleared mapping must be written as an empty list, since the key is required when the
    // fields are read back.
    EXPECT_EQ(dict["mapping"], filled ? nlohmann::json::array() : nlohmann::json::parse(R"([{"parentColumn": "a1", "childColumn": "b3"}])"));
    // Written as an edit argument would be, then read back through the decoding rules.
    EXPECT_EQ(CoreRecord::decodeText<CoreEngine::FkSpec::Fields>(JSONWriter::write(dict)), fields);
    const nlohmann::json encoded = fields.encoded();
    EXPECT_FALSE(encoded.contains("onUpdate"));
    EXPECT_EQ(encoded.contains("indexColumn"), filled);
    EXPECT_EQ(CoreRecord::decodeAs<CoreEngine::FkSpec::Fields>(encoded), fields);
  }
  auto renamed = fields;
  renamed.mapping = {{QStringLiteral("a1"), QStringLiteral("b9")}};
  EXPECT_NE(renamed, fields);
}

TEST(CoreQueryRecords, DeletePlans) {
  // The key args must be there, though null is accepted for it. An optional needs has to be text:
  // an object is refused even where its content would make sense.
  const std::vector<Case> plans = {
      {"no steps key", R"({"ask": "?"})", false},
      {"nothing to delete", R"({"steps": []})", true},
      {"step without args", R"({"steps": [{"op": "deleteElements"}]})", false},
      {"step with null args", R"({"steps": [{"op": "deleteElements", "args": null}]})", true},
      {"needs not text", R"({"steps": [{"op": "x", "args": [], "needs": {"elements": []}}]})", false},
  };
  for (const Case& c : plans) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decoded<CoreEngine::DeletePlan>(c.json).has_value(), c.decodes);
  }
  const auto plan = decoded<CoreEngine::DeletePlan>(
      R"({"steps": [{"op": "a", "args": null}, {"op": "b", "args": {"k": 1}}, {"op": "c", "args": ["d1", ["s1", "s2"], 2], "needs": "{}"}], "refusal": "no"})");
  ASSERT_TRUE(plan.has_value());
  EXPECT_TRUE(plan->steps[0].argList().empty());
  EXPECT_TRUE(plan->steps[1].argList().empty()); // not an array: no arguments
  // The nested list stays a single argument, so this step has three arguments and not four.
  EXPECT_EQ(nlohmann::json(plan->steps[2].argList()), nlohmann::json::parse(R"(["d1", ["s1", "s2"], 2])"));
  // The value of needs is handed on as the text it arrived in, not parsed.
  EXPECT_EQ(plan->steps[2].needs, QStringLiteral("{}"));
  EXPECT_EQ(plan->refusal, QStringLiteral("no"));

  // Unlike DeletePlan, this plan requires no steps key, so an empty object equals a
  // default-constructed plan.
  const auto empty = decoded<CoreEngine::DiagramDeletePlan>("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, CoreEngine::DiagramDeletePlan{});
  const auto full = decoded<CoreEngine::DiagramDeletePlan>(
      R"({"steps": [{"op": "deleteDiagram", "args": ["d1"]}], "deleting": ["a", "b"], "kept": [], "ask": "?"})");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->deleting, (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(full->kept, QList<QString>{});
  // Leaving out a key is accepted, but a key that is present must hold the right type: a number in
  // the list of texts refuses the plan.
  EXPECT_FALSE(decoded<CoreEngine::DiagramDeletePlan>(R"({"deleting": [1]})").has_value());
}

TEST(CoreQueryRecords, JsonWriterEscapesSlashesAndRefusesWhatJsonCannotHold) {
  EXPECT_EQ(JSONWriter::write(nlohmann::json::array()), QByteArray("[]"));
  EXPECT_EQ(JSONWriter::write(nlohmann::json::parse(R"(["a/b", {"k/": "한글"}, 1, 1.5, null, true])")),
            QByteArray(R"(["a\/b",{"k\/":"한글"},1,1.5,null,true])"));
  EXPECT_EQ(JSONWriter::write("fragment"), QByteArray("\"fragment\""));
  // NaN and infinity have no JSON form, and the byte 0xFF never occurs in UTF-8. Each sits inside
  // an array or object, so the writer must look at nested values and throw instead of writing a
  // substitute.
  for (const nlohmann::json& bad : {nlohmann::json::array({std::nan("")}), nlohmann::json{{"k", HUGE_VAL}},
                                    nlohmann::json::array({std::string("\xff")})}) {
    EXPECT_THROW(JSONWriter::write(bad), JSONWriter::Error);
  }
}

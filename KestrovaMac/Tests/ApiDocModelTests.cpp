// Decoding the core's API document answers: the strict model, the line map and its ties, the
// layouts' raw values and the method colours.
#include "ApiDoc/ApiDocModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// A model every field of which is set, with one group, operation, parameter, response and schema.
nlohmann::json fullModel() {
  // Every field sits where the change functions below expect it, for example
  // groups[0].operations[0].params[0]. Dropping a list entry here would break those paths, and an
  // optional field left out here would no longer be tested as present.
  return nlohmann::json::parse(R"({
    "title": "Shop", "version": "1.0", "spec": "OpenAPI 3.0.3", "description": "d", "operationCount": 1,
    "groups": [{"name": "orders", "operations": [{
      "key": "GET /orders", "method": "GET", "path": "/orders", "operationId": "list", "summary": "s",
      "deprecated": false,
      "params": [{"name": "limit", "in": "query", "required": false, "type": "integer"}],
      "request": {"type": "Order", "required": true},
      "responses": [{"code": "200", "description": "OK", "type": "Order[]"}]}]}],
    "schemas": [{"name": "Order", "props": [{"name": "id", "type": "string", "required": true}],
                 "operations": ["GET /orders"]}]})");
}

// Changes a fresh copy each time, so one case cannot leak into the next. The copy is then wrapped
// under "model" and serialised to bytes, so the reader parses it as it would a real answer.
ApiDocRead readWith(const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json model = fullModel();
  change(model);
  return ApiDocModel::read(QByteArray::fromStdString(nlohmann::json{{"model", model}}.dump()));
}

} // namespace

TEST(ApiDocModelRead, AnswersOfEveryKind) {
  // dump() writes no spaces, so the answer starts with the 9 characters {"model": and good.mid(9)
  // is the model's value plus the closing brace. The cases that put an "error" key first rely on
  // that count to stay valid JSON.
  const QByteArray good = QByteArray::fromStdString(nlohmann::json{{"model", fullModel()}}.dump());
  const struct {
    std::optional<QByteArray> answer;
    bool model;
    std::optional<QString> error;
  } cases[] = {
      {std::nullopt, false, std::nullopt},
      {QByteArray(), false, std::nullopt},
      {QByteArray("[1]"), false, std::nullopt},
      {QByteArray("\"text\""), false, std::nullopt},
      {QByteArray("{\"error\": \"bad\", \"model\": ") + good.mid(9), false, QStringLiteral("bad")},
      {QByteArray("{\"error\": 3, \"model\": ") + good.mid(9), true, std::nullopt},
      {QByteArray("{\"error\": \"\"}"), false, QString()},
      {QByteArray("{\"model\": \"x\"}"), false, std::nullopt},
      {QByteArray("{\"model\": null}"), false, std::nullopt},
      {QByteArray("{\"model\": []}"), false, std::nullopt},
      {good, true, std::nullopt},
  };
  // A string error wins even beside a complete model, which is then dropped. An error of another
  // type, such as 3, is ignored and the model is read. Answers that are missing, empty or of the
  // wrong shape give neither.
  for (const auto& c : cases) {
    const auto read = ApiDocModel::read(c.answer);
    EXPECT_EQ(read.model.has_value(), c.model) << (c.answer ? c.answer->toStdString() : "none");
    // Compares optionals, so the empty error string of {"error": ""} counts as an error that is
    // present and differs from std::nullopt.
    EXPECT_EQ(read.error, c.error) << (c.answer ? c.answer->toStdString() : "none");
  }
  const auto full = ApiDocModel::read(good).model;
  // Must stop the test here, because the lines below dereference the model and index into its
  // lists.
  ASSERT_TRUE(full);
  EXPECT_EQ(full->groups[0].operations[0].request->type, QStringLiteral("Order"));
  EXPECT_EQ(full->schemas[0].operations, QStringList{QStringLiteral("GET /orders")});
}

// Each case makes one change to the full model. Version, description and request may be missing or
// null and unknown keys are ignored, but a missing flag or a value of the wrong type, however
// deep, loses the whole model instead of just its own entry.
TEST(ApiDocModelRead, OneBadFieldFailsTheWholeModel) {
  const struct {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    bool decodes;
  } cases[] = {
      {"no version, no description", [](nlohmann::json& m) { m.erase("version"), m.erase("description"); }, true},
      {"version null", [](nlohmann::json& m) { m["version"] = nullptr; }, true},
      {"unknown keys", [](nlohmann::json& m) { m["extra"] = 1; }, true},
      {"empty document", [](nlohmann::json& m) { m["groups"] = m["schemas"] = nlohmann::json::array(), m["operationCount"] = 0; }, true},
      {"no groups", [](nlohmann::json& m) { m.erase("groups"); }, false},
      {"operation without deprecated", [](nlohmann::json& m) { m["groups"][0]["operations"][0].erase("deprecated"); }, false},
      {"parameter without required", [](nlohmann::json& m) { m["groups"][0]["operations"][0]["params"][0].erase("required"); }, false},
      {"response code a number", [](nlohmann::json& m) { m["groups"][0]["operations"][0]["responses"][0]["code"] = 200; }, false},
      {"operationCount a string", [](nlohmann::json& m) { m["operationCount"] = "1"; }, false},
      {"operationCount a fraction", [](nlohmann::json& m) { m["operationCount"] = 1.5; }, false},
      {"title a number", [](nlohmann::json& m) { m["title"] = 1; }, false},
      {"schemas an object", [](nlohmann::json& m) { m["schemas"] = nlohmann::json::object(); }, false},
      {"schema operation a number", [](nlohmann::json& m) { m["schemas"][0]["operations"][0] = 1; }, false},
      {"request a string", [](nlohmann::json& m) { m["groups"][0]["operations"][0]["request"] = "x"; }, false},
      {"request null", [](nlohmann::json& m) { m["groups"][0]["operations"][0]["request"] = nullptr; }, true},
  };
  for (const auto& c : cases) {
    const auto read = readWith(c.change);
    EXPECT_EQ(read.model.has_value(), c.decodes) << c.what;
    // A model that does not decode is not reported as an error: model and error are then both
    // empty, and a caller has to handle that third outcome.
    EXPECT_FALSE(read.error) << c.what;
  }
}

TEST(ApiDocLineKey, RangesWinThenExtraLines) {
  const QList<ApiDocLine> overlap = {{QStringLiteral("A"), 2, 5, std::nullopt}, {QStringLiteral("B"), 4, 8, std::nullopt}};
  const QList<ApiDocLine> viaFirst = {{QStringLiteral("A"), 10, 12, 3}, {QStringLiteral("B"), 0, 3, std::nullopt}};
  const QList<ApiDocLine> viaOnly = {{QStringLiteral("A"), 10, 12, 3}};
  const QList<ApiDocLine> reversed = {{QStringLiteral("R"), 6, 2, std::nullopt}};
  const struct {
    const QList<ApiDocLine>* lines;
    qint64 line;
    std::optional<QString> key;
  } cases[] = {
      {&overlap, 4, QStringLiteral("A")}, {&overlap, 5, QStringLiteral("A")}, {&overlap, 6, QStringLiteral("B")},
      {&overlap, 9, std::nullopt},        {&viaFirst, 3, QStringLiteral("B")}, {&viaOnly, 3, QStringLiteral("A")},
      {&viaOnly, 11, QStringLiteral("A")}, {&reversed, 4, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ApiDocLine::keyAt(*c.lines, c.line), c.key) << c.line;
  EXPECT_EQ(ApiDocLine::keyAt({}, 0), std::nullopt);
}

TEST(ApiDocLineKey, DecodesTheWholeMapOrNothing) {
  // A "via" of 0 is a real line and must stay distinct from a missing one, which becomes
  // std::nullopt. The expected list is in parentheses because the macro would otherwise split it
  // at its commas.
  EXPECT_EQ(ApiDocLine::decode(R"([{"key": "#A", "from": 1, "to": 2, "via": 0}, {"key": "B", "from": 3, "to": 4}])"),
            (QList<ApiDocLine>{{QStringLiteral("#A"), 1, 2, 0}, {QStringLiteral("B"), 3, 4, std::nullopt}}));
  // One entry with "to" as a string fails the whole map. The result is std::nullopt, not an empty
  // list and not the entries that could be read.
  EXPECT_EQ(ApiDocLine::decode(R"([{"key": "A", "from": 1, "to": "2"}])"), std::nullopt);
  EXPECT_EQ(ApiDocLine::decode(R"({"key": "A"})"), std::nullopt);
  EXPECT_EQ(ApiDocLine::decode("not json"), std::nullopt);
}

TEST(ApiDocLayouts, RawValuesAreExact) {
  EXPECT_EQ(ApiDocLayouts::fromRaw(QStringLiteral("split")), ApiDocLayout::split);
  // Matching is case-sensitive and has no fallback here. ApiDocLayoutSetting::fromStored is the
  // one that turns an unknown value into split.
  EXPECT_EQ(ApiDocLayouts::fromRaw(QStringLiteral("Split")), std::nullopt);
  EXPECT_EQ(ApiDocLayouts::all(), (QList<ApiDocLayout>{ApiDocLayout::editor, ApiDocLayout::split, ApiDocLayout::viewer}));
  // Round trip over the full list, so a layout whose raw name is written differently from how it
  // is read back fails here.
  for (ApiDocLayout l : ApiDocLayouts::all()) EXPECT_EQ(ApiDocLayouts::fromRaw(ApiDocLayouts::raw(l)), l);
}

TEST(ApiMethodColors, ByLowerCasedName) {
  EXPECT_EQ(ApiMethodColor::of(QStringLiteral("GET")), QColor(0x61, 0xAF, 0xFE));
  EXPECT_EQ(ApiMethodColor::of(QStringLiteral("Get")), ApiMethodColor::of(QStringLiteral("get")));
  EXPECT_EQ(ApiMethodColor::of(QStringLiteral("DELETE")), QColor(0xF9, 0x3E, 0x3E));
  EXPECT_EQ(ApiMethodColor::of(QStringLiteral("head")), QColor(0x90, 0x12, 0xFE));
  // The name is lower-cased but not trimmed, so " get" misses the colour of "get" and takes the
  // shared fallback, as do the empty name and methods without a colour of their own.
  for (const char* other : {"options", " get", "", "trace"})
    EXPECT_EQ(ApiMethodColor::of(QString::fromLatin1(other)), QColor(0x0D, 0x5A, 0xA7)) << other;
}

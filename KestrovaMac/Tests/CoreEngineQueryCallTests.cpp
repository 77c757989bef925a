// The query operations against the fake core: the arguments that cross, and how null, undefined,
// exceptions and odd answers come back.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

using namespace CoreTest;

namespace {

// Replaces one method of the fake core with a fixed answer. answer() takes any script expression,
// so it can give null, undefined or an exception, while answerJson() wraps a literal so that the
// script returns it as JSON text. A stub stays in place for later calls until it is replaced.
class CoreEngineQueries : public FakeCore {
protected:
  void answer(const char* method, const QString& expression) {
    stub(engine(), QStringLiteral("KestrovaCore.") + QLatin1String(method), expression);
  }
  void answerJson(const char* method, const char* json) {
    answer(method, QStringLiteral("JSON.stringify(%1)").arg(QLatin1String(json)));
  }
};

// throw is a statement and cannot stand where an expression is expected, so it is wrapped in a
// function that is called at once.
const QString kThrows = QStringLiteral("(function () { throw new Error('boom'); })()");

// A JSON array of exactly these items (a braced list alone may read as an object).
nlohmann::json list(std::initializer_list<nlohmann::json> items) {
  // Starting from an explicit array makes list({}) an empty array, the record of a call without
  // arguments. A default-constructed json would be null.
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

} // namespace

TEST_F(CoreEngineQueries, InspectPassesAbsentIdsAsNull) {
  answerJson("inspect", R"({"element": null, "shape": null})");
  const auto none = wait(engine().inspect(std::nullopt, std::nullopt, std::nullopt));
  ASSERT_TRUE(none.value.has_value());
  // Null members inside the object are a valid answer, meaning that nothing was found for either.
  EXPECT_FALSE(none.value->element || none.value->shape);
  EXPECT_EQ(seen(engine()), list({nullptr, nullptr, nullptr}));

  // An absent id keeps its place as null, so the shape id stays the third argument and does not
  // slide into the second.
  wait(engine().inspect(QStringLiteral("e1"), std::nullopt, QStringLiteral("s1")));
  EXPECT_EQ(seen(engine()), list({"e1", nullptr, "s1"}));

  // The record itself is not optional: null in place of the whole object is a decode error, unlike
  // null in its members.
  answer("inspect", QStringLiteral("null"));
  EXPECT_TRUE(wait(engine().inspect(std::nullopt, std::nullopt, std::nullopt)).threwDecodeError());
  answer("inspect", kThrows);
  const auto failed = wait(engine().inspect(QStringLiteral("e1"), std::nullopt, std::nullopt));
  ASSERT_TRUE(failed.failure().has_value());
  EXPECT_EQ(failed.failure()->text(), QStringLiteral("Error: boom"));
}

TEST_F(CoreEngineQueries, TreeAndFind) {
  answerJson("children", R"([{"kind": "group", "key": "g", "label": "테이블 2", "count": 2}])");
  const auto top = wait(engine().children(std::nullopt));
  ASSERT_TRUE(top.value.has_value());
  EXPECT_EQ(top.value->size(), 1);
  EXPECT_EQ(seen(engine()), list({nullptr}));
  wait(engine().children(QStringLiteral("g")));
  EXPECT_EQ(seen(engine()), list({"g"}));

  // No rows must be said with an empty array. null for the same leaf is a decode error, so the two
  // are not mixed up.
  answerJson("children", "[]");
  EXPECT_EQ(wait(engine().children(QStringLiteral("leaf"))).value, QList<CoreEngine::TreeRow>{});
  answer("children", QStringLiteral("null"));
  EXPECT_TRUE(wait(engine().children(QStringLiteral("leaf"))).threwDecodeError());

  answerJson("expanded", R"(["", "group::DBTable"])");
  // The empty string is a key like the others here and must not be dropped from the list.
  EXPECT_EQ(wait(engine().expanded()).value, (QList<QString>{QString(), QStringLiteral("group::DBTable")}));
  EXPECT_EQ(seen(engine()), list({}));

  answerJson("find", R"({"elements": [], "diagrams": [{"id": "d1", "name": "ER", "type": "ERDiagram"}], "more": true})");
  // The search text crosses exactly as typed, with its outer spaces and an unescaped slash. Any
  // trimming is left to the core.
  const auto found = wait(engine().find(QStringLiteral("  a/b ")));
  ASSERT_TRUE(found.value.has_value());
  EXPECT_TRUE(found.value->more);
  EXPECT_EQ(found.value->diagrams.front().name, QStringLiteral("ER"));
  EXPECT_EQ(seen(engine()), list({"  a/b "}));
}

TEST_F(CoreEngineQueries, FormsNowAnswersAnObjectOrArrayOrNothing) {
  struct Case {
    const char* answer;
    std::optional<nlohmann::json> expected;
    const char* logged;
  };
  // Only an object or an array counts as an answer. Broken JSON, a number, a string, null and
  // undefined all give none without a log line, and only the exception is logged, under group and
  // method. A null in the last field means that no line is expected.
  const std::vector<Case> cases = {
      {"JSON.stringify({node: 'e1', type: 'DBTable'})", nlohmann::json{{"node", "e1"}, {"type", "DBTable"}}, nullptr},
      {"'[1, \"a\"]'", list({1, "a"}), nullptr},
      {"'not json'", std::nullopt, nullptr},
      {"'3'", std::nullopt, nullptr},
      {"'\"text\"'", std::nullopt, nullptr},
      {"null", std::nullopt, nullptr},
      {"undefined", std::nullopt, nullptr},
      {"(function () { throw new Error('menu broke'); })()", std::nullopt, "[core] forms.menu: Error: menu broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    stub(engine(), QStringLiteral("KestrovaCore.forms.menu"), QString::fromUtf8(c.answer));
    // No wait() here: formsNow answers on the spot, so errors can only show as an empty optional
    // and a log line.
    const auto out = engine().formsNow(QStringLiteral("menu"), {QStringLiteral("d1"), QStringLiteral("s1")});
    EXPECT_EQ(out.has_value(), c.expected.has_value());
    if (out && c.expected) EXPECT_EQ(out->any(), *c.expected);
    EXPECT_EQ(seen(engine()), list({"d1", "s1"}));
    // take() also empties the log, so each case is compared with its own lines and not with those
    // of the case before.
    EXPECT_EQ(log.take(), c.logged ? QStringList{QString::fromUtf8(c.logged)} : QStringList{});
  }
  // A method the forms group lacks is no answer either.
  EXPECT_FALSE(engine().formsNow(QStringLiteral("absent"), {}));
  EXPECT_EQ(log.take(), QStringList{QStringLiteral("[core] forms.absent: TypeError: KestrovaCore.forms.absent is not a function")});
}

TEST_F(CoreEngineQueries, ColumnsAndFkSpecAnswerNoneForNullButFailForUndefined) {
  // null is the core's way to say that there are no columns to show for this id, so the call
  // succeeds with an empty inner optional. undefined just below is an error.
  answer("columns", QStringLiteral("null"));
  const auto none = wait(engine().columns(QStringLiteral("t1")));
  ASSERT_TRUE(none.value.has_value());
  EXPECT_FALSE(none.value->has_value());
  EXPECT_EQ(seen(engine()), list({"t1"}));
  answer("columns", QStringLiteral("undefined"));
  EXPECT_TRUE(wait(engine().columns(QStringLiteral("t1"))).threwDecodeError());
  answerJson("columns", R"({"columns": [], "types": [{"code": 27, "label": "VARCHAR"}], "unused": "COLUMN1"})");
  // A table with an empty column list is still an answer: the inner optional is set and the other
  // fields can be read.
  const auto empty = wait(engine().columns(QStringLiteral("t1")));
  ASSERT_TRUE(empty.value && empty.value->has_value());
  EXPECT_TRUE((*empty.value)->columns.isEmpty());
  EXPECT_EQ((*empty.value)->unused, QStringLiteral("COLUMN1"));
  answer("columns", kThrows);
  // failure() is an optional, so a placeholder failure is supplied to let text() be read in one
  // expression even if the call had succeeded.
  EXPECT_EQ(wait(engine().columns(QStringLiteral("t1"))).failure().value_or(CoreEngine::Failure::missing({})).text(),
            QStringLiteral("Error: boom"));

  answer("fkSpec", QStringLiteral("null"));
  // The missing first id is sent as null, so the second argument keeps its position.
  const auto noSpec = wait(engine().fkSpec(std::nullopt, QStringLiteral("s9")));
  ASSERT_TRUE(noSpec.value.has_value());
  EXPECT_FALSE(noSpec.value->has_value());
  EXPECT_EQ(seen(engine()), list({nullptr, "s9"}));
  answer("fkSpec", QStringLiteral("undefined"));
  EXPECT_TRUE(wait(engine().fkSpec(QStringLiteral("d1"), QStringLiteral("s9"))).threwDecodeError());
  EXPECT_EQ(seen(engine()), list({"d1", "s9"}));
  answer("fkSpec", kThrows);
  EXPECT_TRUE(wait(engine().fkSpec(QStringLiteral("d1"), QStringLiteral("s9"))).failure().has_value());
}

TEST_F(CoreEngineQueries, DeletePlansCarryTheirArguments) {
  answerJson("deletePlan", R"({"steps": [{"op": "deleteElements", "args": [["e1"]]}]})");
  const auto plan = wait(engine().deletePlan(QStringLiteral("d1"), {QStringLiteral("s/1"), QStringLiteral("s2")}));
  ASSERT_TRUE(plan.value.has_value());
  EXPECT_EQ(plan.value->steps.front().op, QStringLiteral("deleteElements"));
  // The diagram id crosses as a plain string, but the list of ids crosses as one JSON text, with
  // the slash in "s/1" escaped. An empty list is sent as the text "[]", not as null.
  EXPECT_EQ(seen(engine()), list({"d1", R"(["s\/1","s2"])"}));
  wait(engine().deletePlan(QStringLiteral("d1"), {}));
  EXPECT_EQ(seen(engine()), list({"d1", "[]"}));

  // An object without steps decodes, and the steps are then an empty optional, which the caller
  // must check before reading them.
  answerJson("diagramDeletePlan", "{}");
  const auto diagram = wait(engine().diagramDeletePlan(QStringLiteral("d1"), true));
  ASSERT_TRUE(diagram.value.has_value());
  EXPECT_FALSE(diagram.value->steps.has_value());
  EXPECT_EQ(seen(engine()), list({"d1", true}));
}

TEST_F(CoreEngineQueries, CompareHandsOverBytesOrNullAndIgnoresTheAnswer) {
  // This object cannot be turned into a string, because its toString is not a function. The call
  // still succeeds, which shows that the answer is never converted.
  answer("compare", QStringLiteral("{ toString: 1 }"));
  EXPECT_TRUE(wait(engine().compare(std::nullopt)).value.has_value());
  EXPECT_EQ(seen(engine()), list({nullptr}));
  EXPECT_TRUE(wait(engine().compare(QByteArray("\x01\x02", 2))).value.has_value());
  // The stub records a byte argument as an object with a bytes list, so bytes 1 and 2 show up as
  // {"bytes": [1, 2]}, while no file at all is a plain null.
  EXPECT_EQ(seen(engine()), list({nlohmann::json{{"bytes", list({1, 2})}}}));
  // Ignoring the answer does not mean ignoring errors: an exception still fails the call, and it
  // is claimed there, so the log stays empty.
  answer("compare", kThrows);
  EXPECT_TRUE(wait(engine().compare(std::nullopt)).failure().has_value());
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(CoreEngineQueries, CompareCountsTakeWhatTheyCan) {
  using Counts = std::optional<CoreEngine::CompareCounts>;
  // The counts stand in the order added, changed, removed, and each is read on its own. A missing
  // key, a fraction such as 1.5, the string "4" and true all count as 0 without failing the call.
  // JSON that is not an object gives none.
  const std::vector<std::pair<const char*, Counts>> cases = {
      {"'{\"added\": 2}'", CoreEngine::CompareCounts{2, 0, 0}},
      {"'{\"added\": 1, \"changed\": 4, \"removed\": 3}'", CoreEngine::CompareCounts{1, 4, 3}},
      {"'{\"added\": 1.5, \"changed\": \"4\", \"removed\": true}'", CoreEngine::CompareCounts{0, 0, 0}},
      {"'{}'", CoreEngine::CompareCounts{0, 0, 0}},
      {"'[1, 2, 3]'", std::nullopt},
      {"null", std::nullopt},
      {"'7'", std::nullopt},
  };
  for (const auto& [expression, expected] : cases) {
    SCOPED_TRACE(expression);
    answer("compareCounts", QString::fromUtf8(expression));
    const auto out = wait(engine().compareCounts(QStringLiteral("d1")));
    ASSERT_TRUE(out.value.has_value());
    EXPECT_EQ(*out.value, expected);
  }
  EXPECT_EQ(seen(engine()), list({"d1"}));
  // Text that is not JSON at all is the one answer here that ends in a decode error instead of
  // none.
  answer("compareCounts", QStringLiteral("'not json'"));
  EXPECT_TRUE(wait(engine().compareCounts(QStringLiteral("d1"))).threwDecodeError());
}

TEST_F(CoreEngineQueries, CheckAnswersTheReportUnparsed) {
  // The report is free text. The stray brace makes it invalid JSON, so it comes through whole only
  // if nobody parses it.
  answer("check", QStringLiteral("'문제 없음 / {'"));
  EXPECT_EQ(wait(engine().check()).value, QStringLiteral("문제 없음 / {"));
  EXPECT_EQ(seen(engine()), list({}));
  answer("check", kThrows);
  const auto failed = wait(engine().check());
  ASSERT_TRUE(failed.failure().has_value());
  EXPECT_EQ(failed.failure()->text(), QStringLiteral("Error: boom"));
}

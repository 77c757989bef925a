// The automatic arrangement's rules: what may be arranged, the edit's arguments, the notices, the
// failures the user can act on, and the busy cover's counter.
#include "Main/BusyCover.h"
#include "Window/ArrangeRules.h"

#include "KestrovaServer/ServerError.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Checks the rules around an automatic arrangement as plain functions, with no window or server. A
// request starts with whether the diagram type allows the mode, and ArrangeRules::call then turns
// the type, mode, centre and layout into the edit's arguments and texts. After the edit, count
// reads the numbers from the answer and notice words the result from the same call, while
// serverTrouble sorts the failures. The tests run mostly on tables of cases, and this helper turns
// a null type in a row into "no diagram type".
std::optional<QString> type(const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; }

} // namespace

// Types that allow tables also allow lines, but not the other way round: state and use case
// diagrams can only have their lines arranged. A missing type and an interaction diagram allow
// neither.
TEST(ArrangeRules, WhatCanBeArrangedInWhichMode) {
  struct Row {
    const char* type;
    bool lines, tables;
  } rows[] = {{nullptr, false, false},
              {"InteractionDiagram", false, false},
              {"ERDiagram", true, true},
              {"ClassDiagram", true, true},
              {"C4modelContainerDiagram", true, true},
              {"StateDiagram", true, false},
              {"UseCaseDiagram", true, false}};
  for (const Row& r : rows) {
    EXPECT_EQ(ArrangeRules::canArrange(type(r.type), QStringLiteral("lines")), r.lines) << (r.type ? r.type : "none");
    EXPECT_EQ(ArrangeRules::canArrange(type(r.type), QStringLiteral("tables")), r.tables) << (r.type ? r.type : "none");
  }
}

// A plain arrangement sends only the diagram and the mode, and drops the layout. With a centre, or
// for tables on a C4 diagram, four arguments are sent: diagram, mode, centre or null, and layout.
// A centre forces the mode to tables, so lines around s9 gives d1, tables, s9, radial.
TEST(ArrangeRules, TheEditsArgumentsForEachCase) {
  const std::optional<QString> none;
  const std::optional<QString> centre = QStringLiteral("s9");
  struct Row {
    const char* what;
    const char* type;
    const char* mode;
    std::optional<QString> centre;
    const char* layout;
    json args;
    bool c4;
  } rows[] = {
      {"plain lines", "ERDiagram", "lines", none, "layered", {"d1", "lines"}, false},
      {"plain tables", "ERDiagram", "tables", none, "layered", {"d1", "tables"}, false},
      {"a centre with lines sends tables", "ERDiagram", "lines", centre, "radial", {"d1", "tables", "s9", "radial"}, false},
      {"C4 layered becomes down with no hub", "C4modelContainerDiagram", "tables", none, "layered", {"d1", "tables", nullptr, "down"}, true},
      {"C4 radial without a centre", "C4modelContainerDiagram", "tables", none, "radial", {"d1", "tables", nullptr, "radial"}, true},
      {"C4 radial with a centre", "C4modelContainerDiagram", "tables", centre, "radial", {"d1", "tables", "s9", "radial"}, true},
      {"C4 grid ignores a centre", "C4modelContainerDiagram", "tables", centre, "grid", {"d1", "tables", nullptr, "grid"}, true},
      {"C4 lines are plain", "C4modelContainerDiagram", "lines", none, "radial", {"d1", "lines"}, false},
  };
  for (const Row& r : rows) {
    // The name orders is given in every row and appears in none of the expected arguments. It is
    // only for the texts checked at the end.
    const auto c = ArrangeRules::call(QStringLiteral("d1"), type(r.type), QString::fromLatin1(r.mode), r.centre,
                                      QStringLiteral("orders"), QString::fromLatin1(r.layout));
    // Compared as JSON so that a missing centre has to be sent as null. Leaving it out would move
    // the layout into the centre's place.
    EXPECT_EQ(json(c.args), r.args) << r.what;
    // The flag is set by the type and the mode together: a C4 diagram with only its lines arranged
    // is treated as a plain one.
    EXPECT_EQ(c.c4, r.c4) << r.what;
  }
  const auto around = ArrangeRules::call(QStringLiteral("d1"), type("ERDiagram"), QStringLiteral("tables"), centre,
                                         QStringLiteral("orders"), QStringLiteral("layered"));
  EXPECT_EQ(around.title, QStringLiteral("「orders」 중심으로 정리"));
  EXPECT_EQ(around.busy, QStringLiteral("「orders」 둘레로 테이블 배치와 관계선을 정리하는 중…"));
}

TEST(ArrangeRules, CountsAndNotices) {
  const auto rest = [](json j) { return std::optional<JSONValue>(JSONValue::decode(j)); };
  // The answer has no tables entry, so the count falls back to moved, which is 4. When both are
  // present, as in the next line, tables wins with 7.
  EXPECT_EQ(ArrangeRules::count(rest({{"moved", 4}, {"routed", 2}}), "tables"), 4);
  EXPECT_EQ(ArrangeRules::count(rest({{"tables", 7}, {"moved", 4}}), "tables"), 7);
  // A value that is not a number, an answer that is not an object and no answer at all each count
  // as 0 and do not raise an error.
  EXPECT_EQ(ArrangeRules::count(rest({{"routed", "x"}}), "routed"), 0);
  EXPECT_EQ(ArrangeRules::count(rest(json::array()), "routed"), 0);
  EXPECT_EQ(ArrangeRules::count(std::nullopt, "tables"), 0);

  // The calls are built by the real rule and not by hand, because the notice takes its wording
  // from them: tables for this one, elements for the C4 one.
  const auto er = ArrangeRules::call(QStringLiteral("d"), type("ERDiagram"), QStringLiteral("lines"), std::nullopt, {},
                                     QStringLiteral("layered"));
  const auto c4 = ArrangeRules::call(QStringLiteral("d"), type("C4modelContextDiagram"), QStringLiteral("tables"),
                                     std::nullopt, {}, QStringLiteral("down"));
  const std::optional<QString> none;
  // No lines at all gets a message of its own, different from having three lines and changing none
  // of them.
  EXPECT_EQ(ArrangeRules::notice(er, none, {}, QStringLiteral("lines"), false, 0, 0), QStringLiteral("정리할 관계선이 없습니다."));
  EXPECT_EQ(ArrangeRules::notice(er, none, {}, QStringLiteral("lines"), false, 0, 3),
            QStringLiteral("이미 정리돼 있습니다 — 바뀐 것이 없습니다."));
  EXPECT_EQ(ArrangeRules::notice(er, none, {}, QStringLiteral("lines"), true, 0, 3),
            QStringLiteral("관계선을 정리했습니다 — 테이블 0개 · 선 3개. ⌘Z 로 되돌립니다."));
  // The mode is still lines, but a centre also moves tables, so the notice speaks of both and
  // names the centre.
  EXPECT_EQ(ArrangeRules::notice(er, QStringLiteral("s1"), QStringLiteral("orders"), QStringLiteral("lines"), true, 5, 4),
            QStringLiteral("「orders」 중심으로 테이블 배치와 관계선을 정리했습니다 — 테이블 5개 · 선 4개. ⌘Z 로 되돌립니다."));
  EXPECT_EQ(ArrangeRules::notice(c4, none, {}, QStringLiteral("tables"), true, 5, 4),
            QStringLiteral("요소 배치와 관계선을 정리했습니다 — 요소 5개 · 선 4개. ⌘Z 로 되돌립니다."));
  // Zero lines does not bring up the no-lines message here, because the mode is tables.
  EXPECT_EQ(ArrangeRules::notice(c4, none, {}, QStringLiteral("tables"), false, 5, 0),
            QStringLiteral("이미 정리돼 있습니다 — 바뀐 것이 없습니다."));
}

// Only the text up to the first ": " is cut off, so "a: b: c" keeps "b: c". A label without that
// separator is returned whole, and an empty one stays empty.
TEST(ArrangeRules, ShapeNames) {
  EXPECT_EQ(ArrangeRules::nameOf(QStringLiteral("Table: orders")), QStringLiteral("orders"));
  EXPECT_EQ(ArrangeRules::nameOf(QStringLiteral("a: b: c")), QStringLiteral("b: c"));
  EXPECT_EQ(ArrangeRules::nameOf(QStringLiteral("orders")), QStringLiteral("orders"));
  EXPECT_EQ(ArrangeRules::nameOf(QString()), QString());
}

// The result has three states: no value for no error or one not covered here, true for the sign-in
// failure, and false for network errors, unreadable answers and status 503. The 503 counts
// whatever its code, X or PROJECT_BUSY, whereas 500 and 422 give no value.
TEST(ArrangeRules, WhichFailuresTheUserCanActOn) {
  struct Row {
    const char* what;
    // Held as an exception pointer, so the rule gets any exception type, even one that is not a
    // ServerError. Null means nothing failed.
    std::exception_ptr error;
    std::optional<bool> trouble;
  } rows[] = {
      {"none", nullptr, std::nullopt},
      {"network", std::make_exception_ptr(ServerError::network(QStringLiteral("refused"))), false},
      {"sign-in", std::make_exception_ptr(ServerError::server(QStringLiteral("AUTH_REQUIRED"), {}, 401)), true},
      {"gateway", std::make_exception_ptr(ServerError::server(QStringLiteral("X"), {}, 503)), false},
      {"busy project", std::make_exception_ptr(ServerError::server(QStringLiteral("PROJECT_BUSY"), {}, 503)), false},
      {"server fault", std::make_exception_ptr(ServerError::server(QStringLiteral("X"), {}, 500)), std::nullopt},
      {"refused edit", std::make_exception_ptr(ServerError::server(QStringLiteral("EDIT_REFUSED"), {}, 422)), std::nullopt},
      {"bad answer", std::make_exception_ptr(ServerError::badAnswer(200)), false},
      {"tampered", std::make_exception_ptr(ServerError::tampered()), std::nullopt},
      {"another error", std::make_exception_ptr(std::runtime_error("x")), std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(ArrangeRules::serverTrouble(r.error), r.trouble) << r.what;
}

TEST(ArrangeRules, TheCoverCountsTenthsOfSeconds) {
  // A fixed time in place of the clock, so the expected text is exact.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'000'000);
  // 2360 ms is 2.36 s, which is rounded to 2.4 and not cut to 2.3.
  EXPECT_EQ(BusyCover::elapsed(now.addMSecs(-2360), now), QStringLiteral("서버가 계산하는 중 · 2.4초"));
  // The start lies half a second after now, as can happen when the clock is set back. The result
  // is held at 0.0 and never goes negative.
  EXPECT_EQ(BusyCover::elapsed(now.addMSecs(500), now), QStringLiteral("서버가 계산하는 중 · 0.0초"));
}

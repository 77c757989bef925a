// The step loop that applies a proposal, against a scripted core: which answers it accepts, what
// it reports back after each step, when it gives up, and how it keeps the busy cover.
#include "CoreTestSupport.h"

#include "Assistant/AiApplySteps.h"

using namespace CoreTest;

namespace {

// Runs the real step loop against a core whose three apply functions are replaced by scripts. A
// test sets the answers with script(), runs apply() and then compares what the window side saw
// (Seen) with what the core was told (reports()).
class AiSteps : public StandInCore {
protected:
  AiSteps()
      : StandInCore(standInCore({QStringLiteral("imports.aiApplyStart"), QStringLiteral("imports.aiApplyNext"),
                                 QStringLiteral("imports.aiApplyStep")})) {}

  // aiApplyNext answers the scripted list in order, then "done".
  void script(const nlohmann::json& answers) {
    // The outer function runs once and keeps the list and its position in a closure, so each
    // script() call starts again at the first answer. The "done" after the last one ends the loop
    // even if a test lists none.
    answer("imports.aiApplyNext",
           QStringLiteral("(function () { var a = %1; var i = 0; return function () { return i < a.length ? JSON.stringify(a[i++]) : '{\"done\":{}}'; }; })()")
               .arg(QString::fromStdString(answers.dump())));
  }

  // What one run did to the window: the result, the operations that reached it in order, and each
  // change of the busy cover, where an empty entry means it was cleared.
  struct Seen {
    AiApplied applied;
    QStringList ran;
    QList<std::optional<QString>> busy;
  };

  // Runs the loop; `made` says whether each edit is made, `why` is the refusal text.
  Seen apply(std::function<bool(const QString&)> made = {}, std::optional<QString> why = std::nullopt,
             nlohmann::json proposal = {{"reply", "r"}}) {
    Seen seen;
    // This lambda is a coroutine, so its captures live in the lambda object and not in the
    // coroutine's frame. It has to stay a named local that outlives the loop, and wait() returns
    // only when the loop is over.
    const auto run = [&seen, made](QString op, CoreEngine::EditArgs) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
      seen.ran << op;
      // An empty result means the window refused the edit; the loop then asks the `why` callback
      // for the reason.
      if (made && !made(op)) co_return std::nullopt;
      CoreEngine::Applied a;
      // Only addNote leaves a focus, so the tests can tell a report with a focus from one without.
      if (op == QStringLiteral("addNote")) a.focus = CoreEngine::Focus{QStringLiteral("s1"), QStringLiteral("n1")};
      co_return a;
    };
    auto out = wait(applyAiSteps(engine_, QStringLiteral("d1"), std::move(proposal), run, [why] { return why; },
                                 [&seen](std::optional<AppModel::Busy> b) {
                                   seen.busy << (b ? std::optional(b->text) : std::nullopt);
                                 }));
    EXPECT_TRUE(out.value.has_value());
    if (out.value) seen.applied = *out.value;
    return seen;
  }

  // The reports sent with aiApplyStep, as JSON.
  QList<nlohmann::json> reports() {
    QList<nlohmann::json> out;
    // Each recorded call holds the function's name and then its argument, which is JSON in a
    // string and needs a second parse.
    for (const auto& call : calls())
      if (call[0] == "imports.aiApplyStep") out << nlohmann::json::parse(call[1].get<std::string>());
    return out;
  }
};

nlohmann::json waits(int n) { return nlohmann::json(std::vector<nlohmann::json>(n, nlohmann::json{{"wait", true}})); }

// Without a busy text the member is left out altogether, which the loop takes as a step that shows
// no cover.
nlohmann::json step(const char* op, const char* busy = nullptr) {
  nlohmann::json s = {{"op", op}, {"args", {"d1"}}};
  if (busy) s["busy"] = busy;
  return s;
}

} // namespace

TEST_F(AiSteps, TwentyWaitsInARowPassAndTheTwentyFirstFails) {
  struct Case {
    int before;
    bool ran;
  };
  for (const Case c : {Case{20, true}, Case{21, false}}) {
    auto answers = waits(c.before);
    answers.push_back(step("addNote"));
    script(answers);
    const Seen seen = apply();
    EXPECT_EQ(!seen.ran.isEmpty(), c.ran) << c.before;
    EXPECT_EQ(seen.applied.failed.isEmpty(), c.ran) << c.before;
    if (!c.ran) EXPECT_EQ(seen.applied.failed, QStringList{QStringLiteral("제안을 적용하지 못했습니다.")});
    // Takes the calls recorded in this round, so that they do not pile up for later ones.
    calls();
  }
  // The count starts again after every step.
  auto again = waits(20);
  // This run has 40 waits in total, but never more than 20 in a row. It passes only if the step
  // between them sets the count back to zero.
  again.push_back(step("addNote"));
  for (const auto& w : waits(20)) again.push_back(w);
  again.push_back(step("move"));
  script(again);
  EXPECT_EQ(apply().ran, (QStringList{QStringLiteral("addNote"), QStringLiteral("move")}));
}

// A step that was made reports focus and rest, each null if there is none. A refused one reports
// only an error, with the window's reason or the general text if the window gives none.
TEST_F(AiSteps, EachStepIsReportedWithItsFocusAndRestOrItsRefusal) {
  script({step("addNote"), step("move"), step("renameNode")});
  const Seen seen = apply([](const QString& op) { return op != QStringLiteral("renameNode"); }, QStringLiteral("이름이 겹칩니다"));
  EXPECT_EQ(seen.ran.size(), 3);
  const auto sent = reports();
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[0], nlohmann::json({{"focus", {{"shapeId", "s1"}, {"nodeId", "n1"}}}, {"rest", nullptr}}));
  EXPECT_EQ(sent[1], nlohmann::json({{"focus", nullptr}, {"rest", nullptr}}));
  EXPECT_EQ(sent[2], nlohmann::json({{"error", "이름이 겹칩니다"}}));
  // Without a reason of the window's own, the general one.
  script(nlohmann::json::array({step("move")}));
  const Seen refused = apply([](const QString&) { return false; });
  EXPECT_EQ(refused.ran, QStringList{QStringLiteral("move")});
  EXPECT_EQ(reports(), QList<nlohmann::json>{nlohmann::json({{"error", "편집하지 못했습니다"}})});
}

// A plan that names an operation the assistant may not run: the edit never reaches the window's
// pipeline, and the core hears why.
TEST_F(AiSteps, OperationsOutsideTheAssistantsListNeverRun) {
  script({step("deleteDiagram"), step("deleteModel"), step("eval"), step("addNote")});
  const Seen seen = apply();
  EXPECT_EQ(seen.ran, QStringList{QStringLiteral("addNote")});
  const auto sent = reports();
  // A refused operation does not stop the plan: all four steps are reported, three of them as
  // errors, and the last one still runs.
  ASSERT_EQ(sent.size(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sent[i].contains("error")) << sent[i].dump();
  EXPECT_NE(sent[0]["error"].get<std::string>().find("deleteDiagram"), std::string::npos);
}

TEST_F(AiSteps, TheDoneAnswerAndTheCoresFailuresEndTheLoop) {
  struct Case {
    nlohmann::json answers;
    QStringList failed;
    std::optional<QString> newDiagram;
  };
  const QString cannot = QStringLiteral("제안을 적용하지 못했습니다.");
  // The arrays are spelled out, because nlohmann::json would read a braced list of name and value
  // pairs as an object. The last two answers, a step without args and a bare number, are no valid
  // steps and end in the general failure.
  const Case cases[] = {
      {nlohmann::json::array({{{"done", {{"diagramId", "d2"}, {"newDiagram", "d2"}, {"failed", {"a", "b"}}, {"warnings", {"w"}}}}}}),
       {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("d2")},
      {nlohmann::json::array({{{"error", "못 읽음"}}}), {QStringLiteral("못 읽음")}, std::nullopt},
      {nlohmann::json::array({{{"op", "move"}}}), {cannot}, std::nullopt},
      {nlohmann::json::array({1}), {cannot}, std::nullopt},
  };
  for (const Case& c : cases) {
    script(c.answers);
    const Seen seen = apply();
    EXPECT_EQ(seen.applied.failed, c.failed) << c.answers.dump();
    EXPECT_EQ(seen.applied.newDiagram, c.newDiagram) << c.answers.dump();
  }
}

TEST_F(AiSteps, TheBusyTextKeepsItsStartWhileItStaysAndIsAlwaysCleared) {
  script({step("addNote", "DDL"), step("move", "DDL"), step("move"), step("move", "옮김")});
  const Seen seen = apply();
  // Two steps with the same text give one entry, so the cover is not set anew and keeps its start
  // time. The step without a text clears it, the last step sets it again, and the end of the loop
  // clears it once more.
  EXPECT_EQ(seen.busy, (QList<std::optional<QString>>{QStringLiteral("DDL"), std::nullopt, QStringLiteral("옮김"), std::nullopt}));
}

TEST_F(AiSteps, AStartTheCoreRefusesIsTheOneFailure) {
  // The core throws before any step is asked for. Its message has to arrive as the only failure
  // instead of leaving the loop as an exception.
  answer("imports.aiApplyStart", QStringLiteral("function () { throw new Error('다이어그램을 찾을 수 없습니다: d1'); }"));
  const Seen seen = apply();
  ASSERT_EQ(seen.applied.failed.size(), 1);
  EXPECT_TRUE(seen.applied.failed[0].contains(QStringLiteral("d1")));
  EXPECT_TRUE(seen.ran.isEmpty());
}

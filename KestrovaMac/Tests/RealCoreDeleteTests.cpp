// Delete plans through the real core, carried out step by step with `has` as the window model
// does; the comparison with a past revision; the model check.
#include "RealCoreSupport.h"

using namespace CoreTest;
using namespace RealCore;

namespace {

// Asks the engine for plans and carries them out on a sample project that the engine and an
// EditServer both hold. A plan changes nothing by itself: it gives steps, a question for the user
// or a refusal, and Member then runs the steps one by one, answering for each whether it was done.
// A step may name a condition in `needs`, which is judged at its turn and not when the plan was
// made. The tests compare both models afterwards, and also cover the comparison with an earlier
// file and the model check.
class RealCoreDelete : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = start();
    ASSERT_TRUE(engine_);
    const auto opened = need(wait(engine_->open(sampleFile(), QStringLiteral("shop.vpp"))), "open");
    ASSERT_TRUE(opened);
    // The list as it was on opening; diagrams deleted later stay in it.
    diagrams_ = opened->diagrams;
    server_ = std::make_unique<kestrova::EditServer>(read(sampleFile()));
    member_ = std::make_unique<Member>(*engine_, *server_);
  }

  CoreEngine& engine() { return *engine_; }
  Member& member() { return *member_; }
  // Gives the first diagram of the type. It returns a value, so it cannot use a fatal assertion:
  // it records a failure and answers an empty info, and the test goes on.
  CoreEngine::DiagramInfo diagram(const char* type) const {
    for (const auto& d : diagrams_)
      if (d.type == QLatin1String(type)) return d;
    ADD_FAILURE() << "no " << type;
    return {};
  }
  // A failed call reads as true, so a check that something is gone cannot pass merely because the
  // question failed.
  bool has(const QString& needs) { return wait(engine().has(needs)).value.value_or(true); }

  std::shared_ptr<CoreEngine> engine_;
  QList<CoreEngine::DiagramInfo> diagrams_;
  std::unique_ptr<kestrova::EditServer> server_;
  std::unique_ptr<Member> member_;
};

// The id is put between the quotes as it is, so this suits only ids that need no escaping in JSON.
QString elementsNeed(const QString& id) { return QStringLiteral(R"({"elements":["%1"]})").arg(id); }

} // namespace

TEST_F(RealCoreDelete, DeletingATableShapeTakesTheTableAndItsLinesAway) {
  const auto customer = element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable"));
  ASSERT_TRUE(customer && customer->first);
  const auto er = diagram("ERDiagram");
  const auto plan = need(wait(engine().deletePlan(er.id, {customer->first->shapeId})), "deletePlan");
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->refusal.has_value());
  EXPECT_FALSE(plan->ask.has_value()); // the table is on this diagram only
  ASSERT_FALSE(plan->steps.isEmpty());
  // Still there: asking for the plan has not deleted anything.
  EXPECT_TRUE(has(elementsNeed(customer->id)));

  EXPECT_EQ(member().carryOut(plan->steps), std::vector<bool>(size_t(plan->steps.size()), true));
  EXPECT_FALSE(has(elementsNeed(customer->id)));
  // Asking about ids that are gone is no failure; the call succeeds with both parts empty.
  const auto gone = need(wait(engine().inspect(customer->id, er.id, customer->first->shapeId)), "inspect");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->element || gone->shape);
  const auto columns = need(wait(engine().columns(customer->id)), "columns");
  ASSERT_TRUE(columns);
  // The outer optional says that the call worked, the inner one that there is no such table to
  // list columns for.
  EXPECT_FALSE(columns->has_value());
  EXPECT_FALSE(element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable")));
  const auto state = need(wait(engine().editState()), "editState");
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->canUndo);
  EXPECT_TRUE(member().exported() == server_->model());

  // The whole deletion comes back with one undo.
  ASSERT_TRUE(member().step(false));
  EXPECT_TRUE(has(elementsNeed(customer->id)));
  // Looks it up by the shape alone: the undo has to restore the old shape id, and it must lead to
  // the same table id.
  const auto back = need(wait(engine().inspect(std::nullopt, er.id, customer->first->shapeId)), "inspect");
  ASSERT_TRUE(back && back->element);
  EXPECT_EQ(back->element->id, customer->id);
}

TEST_F(RealCoreDelete, AStepWhoseConditionNoLongerHoldsIsSkipped) {
  const auto c4 = diagram("C4modelSystemContextDiagram");
  const auto plan = need(wait(engine().diagramDeletePlan(c4.id, true)), "diagramDeletePlan");
  ASSERT_TRUE(plan && plan->steps);
  EXPECT_FALSE(plan->refusal.has_value());
  EXPECT_TRUE(plan->ask.has_value());
  ASSERT_TRUE(plan->deleting);
  EXPECT_TRUE(plan->deleting->contains(QStringLiteral("Shopper")));
  EXPECT_TRUE(plan->deleting->contains(QStringLiteral("Shop")));
  ASSERT_EQ(plan->steps->size(), 2);
  EXPECT_FALSE(plan->steps->at(0).needs.has_value());
  // The first step runs in any case, the second only while its condition holds, which the deletion
  // by another member is about to change.
  ASSERT_TRUE(plan->steps->at(1).needs.has_value());

  // The first step runs; then another member deletes the diagram before the second one's turn.
  EXPECT_EQ(member().carryOut({plan->steps->at(0)}), std::vector<bool>{true});
  const auto remote = member().remote("deleteDiagram", nlohmann::json::array({c4.id.toStdString()}));
  ASSERT_TRUE(remote && remote->diagrams);
  EXPECT_EQ(remote->diagrams->size(), 17); // the sample's eighteen less the one deleted
  // False means skipped: the condition held when the plan was made but no longer does.
  EXPECT_EQ(member().carryOut({plan->steps->at(1)}), std::vector<bool>{false});

  EXPECT_FALSE(element(engine(), QStringLiteral("Shopper"), QStringLiteral("C4modelPerson")));
  // The skipped step must leave no trace in either model, or the two would differ here.
  EXPECT_TRUE(member().exported() == server_->model());
}

TEST_F(RealCoreDelete, PlansThatCannotRunSayWhy) {
  const auto plan = need(wait(engine().deletePlan(QStringLiteral("no-such-diagram"), {QStringLiteral("s1")})), "deletePlan");
  // An unknown diagram still gives a plan, one with no steps and a refusal that names the id, so
  // the caller has a text to show.
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->steps.isEmpty());
  ASSERT_TRUE(plan->refusal.has_value());
  EXPECT_TRUE(plan->refusal->contains(QLatin1String("no-such-diagram")));

  const auto diagramPlan = need(wait(engine().diagramDeletePlan(QStringLiteral("no-such-diagram"), false)), "diagramDeletePlan");
  ASSERT_TRUE(diagramPlan);
  EXPECT_TRUE(diagramPlan->refusal.has_value());

  // A refusal right after a plan keeps its own text (the engine's in-place WebAssembly interpreter
  // once turned it into a stack overflow).
  const auto bad = wait(engine().has(QStringLiteral("not a condition")));
  // Unlike a plan's refusal, a condition that cannot be read fails the call itself, with the
  // script's error as its text.
  ASSERT_TRUE(bad.failure().has_value());
  EXPECT_EQ(bad.failure()->kind(), CoreEngine::Failure::Script);
  EXPECT_EQ(bad.failure()->text(), QStringLiteral("Error: 알 수 없는 조건입니다: not a condition"));
}

TEST_F(RealCoreDelete, ComparesWithAPastRevisionAndChecksTheModel) {
  const auto er = diagram("ERDiagram");
  const auto customer = element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable"));
  ASSERT_TRUE(customer && customer->first);
  const auto plan = need(wait(engine().deletePlan(er.id, {customer->first->shapeId})), "deletePlan");
  ASSERT_TRUE(plan);
  member().carryOut(plan->steps);
  const auto product = element(engine(), QStringLiteral("product"), QStringLiteral("DBTable"));
  ASSERT_TRUE(product && product->first);
  // Moves product down by 30 so that the comparison has a changed shape besides the removed ones.
  ASSERT_TRUE(member().edit(QStringLiteral("move"), {er.id.toStdString(), nlohmann::json::array({product->first->shapeId.toStdString()}),
                                                   nlohmann::json::array({0, 30})}));

  ASSERT_TRUE(wait(engine().compare(sampleFile())).value.has_value());
  const auto counts = need(wait(engine().compareCounts(er.id)), "compareCounts");
  ASSERT_TRUE(counts && *counts);
  EXPECT_EQ((*counts)->added, 0);
  // Only a lower bound, as the move may count for more than the table itself.
  EXPECT_GE((*counts)->changed, 1);
  EXPECT_EQ((*counts)->removed, 1 + 6); // the table and its six relationship lines

  // No revision ends the comparison; the counts then succeed with nothing in them, which differs
  // from counts of zero.
  ASSERT_TRUE(wait(engine().compare(std::nullopt)).value.has_value());
  const auto cleared = need(wait(engine().compareCounts(er.id)), "compareCounts");
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->has_value());

  const auto report = need(wait(engine().check()), "check");
  ASSERT_TRUE(report);
  const auto parsed = nlohmann::json::parse(report->toStdString(), nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << report->toStdString();
  // The default is false, so a report without "ok" fails too.
  EXPECT_EQ(parsed.value("ok", false), true) << report->toStdString();
}

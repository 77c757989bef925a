// The window's clip: reading the core's clip data, the paste rules, and the copy, cut and paste
// commands with what they send and show. The core's clip operations are stood in for by the
// recorded edit hook where the test says so.
#include "CommandTestSupport.h"

#include "Edit/WindowClip.h"

using namespace CommandTest;

namespace {
nlohmann::json clipData(std::initializer_list<const char*> types, std::optional<const char*> project = "p1") {
  nlohmann::json tables = nlohmann::json::array();
  int n = 0;
  for (const char* type : types) {
    ++n;
    tables.push_back({{"id", "t" + std::to_string(n)}, {"name", "T" + std::to_string(n)}, {"type", type}});
  }
  nlohmann::json data{{"tables", tables}, {"cut", false}, {"extra", {1, 2}}};
  if (project) data["project"] = *project;
  return data;
}
} // namespace

TEST(ClipRules, ReadingClipData) {
  const auto clip = WindowClip::of(clipData({"DBTable", "DBView"}));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->project, QStringLiteral("p1"));
  EXPECT_EQ(clip->ids(), (QStringList{"t1", "t2"}));
  EXPECT_EQ(clip->names(), (QStringList{"T1", "T2"}));
  EXPECT_EQ(clip->wire["extra"], nlohmann::json({1, 2})); // carried along untouched
  EXPECT_FALSE(clip->c4);

  EXPECT_TRUE(WindowClip::of(clipData({"C4modelPerson", "C4modelSystem"}))->c4);
  EXPECT_FALSE(WindowClip::of(clipData({"C4modelPerson", "DBTable"}))->c4);
  auto missingType = clipData({"C4modelPerson"});
  missingType["tables"][0].erase("type");
  EXPECT_FALSE(WindowClip::of(missingType)->c4);
  auto oddEntry = clipData({"DBTable"});
  oddEntry["tables"][0]["name"] = 5;
  oddEntry["cut"] = "yes";
  EXPECT_EQ(WindowClip::of(oddEntry)->names(), QStringList{QString()});
  EXPECT_FALSE(WindowClip::of(oddEntry)->cut);

  const nlohmann::json noClips[] = {nullptr, nlohmann::json::array(), nlohmann::json{{"tables", nlohmann::json::array()}},
                                    nlohmann::json{{"tables", {1}}}, nlohmann::json{{"project", "p1"}}};
  for (const auto& data : noClips) EXPECT_FALSE(WindowClip::of(data)) << data.dump();
}

TEST(ClipRules, PastePointsOperationsAndWhenPastingIsPossible) {
  EXPECT_EQ(ClipRules::pastePoint(QPointF(10.5, -3.5)).dump(), "[11,-4]");
  EXPECT_TRUE(ClipRules::pastePoint(std::nullopt).is_null());
  EXPECT_EQ(ClipRules::pasteOperation(QStringLiteral("view")), QStringLiteral("pasteViews"));
  for (const auto& other : {std::optional<QString>(QStringLiteral("views")), std::optional<QString>(QString()),
                            std::optional<QString>(QStringLiteral("copy")), std::optional<QString>()})
    EXPECT_EQ(ClipRules::pasteOperation(other), QStringLiteral("pasteCopies"));

  const auto tables = *WindowClip::of(clipData({"DBTable"}));
  const auto c4 = *WindowClip::of(clipData({"C4modelPerson"}));
  const auto unnamed = *WindowClip::of(clipData({"DBTable"}, std::nullopt));
  const QString er = QStringLiteral("ERDiagram"), context = QStringLiteral("C4modelSystemContextDiagram");
  struct Case {
    const WindowClip* clip;
    std::optional<QString> project;
    bool canEdit, editing;
    std::optional<QString> type;
    bool pastes;
  } cases[] = {
      {&tables, QStringLiteral("p1"), true, true, er, true},
      {&tables, QStringLiteral("p1"), true, true, context, true},
      {&tables, QStringLiteral("p1"), true, true, std::nullopt, true},
      {&c4, QStringLiteral("p1"), true, true, er, false},
      {&c4, QStringLiteral("p1"), true, true, context, true},
      {&c4, QStringLiteral("p1"), true, true, std::nullopt, false},
      {&tables, QStringLiteral("p2"), true, true, er, false}, // another project
      {&tables, std::nullopt, true, true, er, false},
      {&unnamed, std::nullopt, true, true, er, true},  // two absent identities are the same
      {&tables, QStringLiteral("p1"), true, false, er, false}, // view mode
      {&tables, QStringLiteral("p1"), false, true, er, false},
      {nullptr, QStringLiteral("p1"), true, true, er, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClipRules::canPaste({c.clip, c.project, c.canEdit, c.editing, c.type}), c.pastes)
        << (c.clip ? c.clip->wire.dump() : "no clip") << " into " << c.type.value_or("none").toStdString();
}

namespace {
// The clip commands on the real core's sample project. Copy, cut and paste operations the core
// does not know yet are answered here as the core's clip data would be; every other edit runs
// through the real core.
class ClipCommands : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    er = showFirst("ERDiagram");
    const auto customer = element("customer", "DBTable");
    ASSERT_TRUE(customer && customer->first);
    customerShape = customer->first->shapeId;
    m->edits.run = [this](QString op, CoreEngine::EditArgs args) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
      if (!answers.contains(op)) co_return co_await runLocally(op, std::move(args));
      ran.push_back({op, nlohmann::json(args)});
      co_return answers.value(op);
    };
  }
  CoreEngine::Applied withRest(nlohmann::json rest) {
    CoreEngine::Applied applied;
    applied.rest = JSONValue::decode(rest);
    return applied;
  }

  QString er, customerShape;
  QHash<QString, std::optional<CoreEngine::Applied>> answers;
};
} // namespace

TEST_F(ClipCommands, CopyKeepsTheClipAndPasteHandsItBackOnlyInTheSameProject) {
  m->projectInfoId = QStringLiteral("p1");
  // Nothing chosen and no ids: nothing is sent, nothing is said.
  WindowTest::run(m->copyTables(std::nullopt));
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(m->error());

  answers.insert(QStringLiteral("copyTables"), withRest(clipData({"DBTable", "DBTable"})));
  answers.insert(QStringLiteral("pasteViews"), CoreEngine::Applied{});
  answers.insert(QStringLiteral("pasteCopies"), CoreEngine::Applied{});
  m->setSelectedShape(customerShape);
  WindowTest::run(m->clipboard(QStringLiteral("copy"), {}, std::nullopt));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("copyTables"));
  EXPECT_EQ(ran[0].args, nlohmann::json({er.toStdString(), {customerShape.toStdString()}}));
  ASSERT_TRUE(m->clip());
  EXPECT_EQ(m->notice(), QStringLiteral("복사했습니다 — T1, T2 · 붙여넣기 ⌘V (다른 다이어그램에는 같은 테이블로, 여기에는 복사본으로)"));
  EXPECT_TRUE(m->canPaste());

  // Into another diagram of the same project, with the menu's choices and the canvas's point; the
  // clip goes back unchanged and stays for the next paste.
  const QString other = showFirst("C4modelSystemContextDiagram");
  ASSERT_NE(other, er);
  WindowTest::run(m->clipboard(QStringLiteral("pasteView"), {}, QPointF(10.5, -3.5)));
  WindowTest::run(m->paste(QStringLiteral("copy"), std::nullopt));
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[1].op, QStringLiteral("pasteViews"));
  EXPECT_EQ(ran[1].args, nlohmann::json({other.toStdString(), m->clip()->wire, {11, -4}}));
  EXPECT_EQ(ran[2].op, QStringLiteral("pasteCopies"));
  EXPECT_TRUE(ran[2].args[2].is_null());
  EXPECT_TRUE(m->clip());

  // The core's own choice: without an answer from its clipboard group the paste makes copies.
  WindowTest::run(m->clipboard(QStringLiteral("paste"), {}, std::nullopt));
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran[3].op, QStringLiteral("pasteCopies"));

  // Another project in the window: refused with the message, nothing sent, canPaste false.
  m->projectInfoId = QStringLiteral("p2");
  EXPECT_FALSE(m->canPaste());
  WindowTest::run(m->paste(QStringLiteral("view"), std::nullopt));
  EXPECT_EQ(ran.size(), 4u);
  EXPECT_EQ(m->error(), QStringLiteral("다른 프로젝트에서 복사한 것은 붙여넣을 수 없습니다"));
  // Back in the clip's project, it pastes again.
  m->projectInfoId = QStringLiteral("p1");
  WindowTest::run(m->paste(QStringLiteral("view"), std::nullopt));
  EXPECT_EQ(ran.size(), 5u);

  // A copy whose answer holds no clip keeps the previous clip and says so.
  const auto before = m->clip();
  answers.insert(QStringLiteral("copyTables"), withRest(nlohmann::json{{"tables", nlohmann::json::array()}}));
  WindowTest::run(m->copyTables(QStringList{customerShape}));
  EXPECT_EQ(m->error(), QStringLiteral("복사할 테이블 · 뷰가 없습니다"));
  EXPECT_EQ(m->clip(), before);
}

TEST_F(ClipCommands, CutClearsTheSelectionAndRemoveViewsRunsOnTheRealCore) {
  m->projectInfoId = QStringLiteral("p1");
  auto cut = clipData({"C4modelPerson"});
  cut["cut"] = true;
  answers.insert(QStringLiteral("cutTables"), withRest(nlohmann::json{{"clip", cut}}));
  m->setSelectedShape(customerShape);
  WindowTest::run(m->clipboard(QStringLiteral("cut"), {customerShape}, std::nullopt));
  ASSERT_TRUE(m->clip());
  EXPECT_TRUE(m->clip()->cut);
  EXPECT_TRUE(m->clip()->c4);
  EXPECT_FALSE(m->selectedShape());
  EXPECT_EQ(m->notice(), QStringLiteral("잘라냈습니다 — T1. 요소는 모델에 남아 있고, ⌘V 로 원하는 다이어그램에 다시 놓습니다."));
  EXPECT_FALSE(m->canPaste()); // a C4 clip over an ER diagram

  // Removing the view: the shape leaves the diagram, the table stays in the model.
  m->setSelectedShape(customerShape);
  WindowTest::run(m->clipboard(QStringLiteral("removeViews"), {}, std::nullopt));
  EXPECT_FALSE(m->error()) << m->error()->toStdString();
  EXPECT_FALSE(shape(customerShape));
  EXPECT_FALSE(m->selectedShape());
  EXPECT_TRUE(element("customer", "DBTable"));

  // Unknown verbs do nothing.
  const auto count = ran.size();
  WindowTest::run(m->clipboard(QStringLiteral("rename"), {customerShape}, std::nullopt));
  EXPECT_EQ(ran.size(), count);
}

// The edit pipeline's plain rules and its two building blocks: the serial queue that orders edits
// and applications, and the undo entry that mirrors the core's history.
#include "Edit/EditRules.h"
#include "Edit/SerialQueue.h"
#include "Edit/UndoMirror.h"

#include <QCoro/QCoroTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Each row removes the reason that won in the row before: first the sign-in, then the copy open
// elsewhere, then the view mode, which leaves the project that can only be viewed. The order of
// the checks in notEditable is therefore part of the rule.
TEST(EditRules, TheRefusalNamesTheFirstReasonThatHolds) {
  struct Case {
    EditRules::Admission admission;
    const char* starts;
  };
  const Case cases[] = {
      {{false, true, true}, "편집은 서버에 로그인해야"}, // signed out wins over a read-only copy
      {{true, true, true}, "이 파일은 다른 창에도 열려"},
      {{true, false, true}, "보기 모드입니다"},
      {{true, false, false}, "이 프로젝트는 보기만"},
  };
  // Compares only the beginning, so the rest of a message can be reworded freely.
  for (const auto& c : cases)
    EXPECT_TRUE(EditRules::notEditable(c.admission).startsWith(QString::fromUtf8(c.starts))) << c.starts;
}

TEST(EditRules, TheWorkingCopyIsNamedAfterTheFileOrTheProject) {
  OpenedProject local;
  local.id = QStringLiteral("/home/me/models/shop.vpp");
  // A local project takes the last part of its path, extension included.
  EXPECT_EQ(EditRules::scratchName(local), QStringLiteral("shop.vpp"));
  OpenedProject shared;
  shared.id = QStringLiteral("p1");
  shared.revision = 4;
  shared.name = QStringLiteral("매장/:모델 a*?b");
  // Each run of characters unfit for a file name becomes one underscore: "/:" gives one and "*?"
  // gives one. The space stays, and .vpp is added.
  EXPECT_EQ(EditRules::scratchName(shared), QStringLiteral("매장_모델 a_b.vpp"));
}

// The two values are read independently. A revision given as the string "42" is no revision, yet
// its change still counts, even as an empty object; null does not. An answer that is no object, or
// no JSON, gives neither and throws nothing.
TEST(EditRules, TheAnswerGivesAnIntegerRevisionAndWhetherAChangeCame) {
  struct Case {
    const char* answer;
    std::optional<std::int64_t> revision;
    bool change;
  };
  const Case cases[] = {
      {R"({"revision": 42, "change": {"rows": []}})", 42, true},
      {R"({"revision": 42, "change": null})", 42, false},
      {R"({"revision": "42", "change": {}})", std::nullopt, true},
      {R"({"change": {}})", std::nullopt, true},
      {R"([1, 2])", std::nullopt, false},
      {"not json", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto read = EditRules::Answer::of(QByteArray(c.answer));
    EXPECT_EQ(read.revision, c.revision) << c.answer;
    EXPECT_EQ(read.change, c.change) << c.answer;
  }
}

TEST(EditRules, ToolRequestsRoundHalvesAwayFromZero) {
  const ToolState tool{QStringLiteral("table"), QStringLiteral("place"), true, false, std::nullopt, false, {}, {}};
  ToolEvent area;
  area.kind = ToolEvent::Area;
  // Halves move away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3. The same rule
  // turns the height 0.5 into 1 and the release at 12.9 into 13.
  area.point = {2.5, -2.5};
  area.size = {10.4, 0.5};
  area.release = {12.9, -2};
  EXPECT_EQ(*EditRules::createRequest(area, tool),
            (nlohmann::json{{"kind", "table"}, {"at", {3, -3}}, {"size", {10, 1}}, {"end", {13, -2}}}));

  ToolEvent stroke;
  stroke.kind = ToolEvent::Stroke;
  // One stroke is rounded in two ways. Its ends become whole numbers, so -4.567 gives -5 in "end",
  // while the path keeps two decimals, so the same value gives -4.57 there.
  stroke.points = {{1.005, 2.0}, {3.333, -4.567}};
  const auto drawn = *EditRules::createRequest(stroke, tool);
  EXPECT_EQ(drawn["at"], (nlohmann::json{1, 2}));
  EXPECT_EQ(drawn["end"], (nlohmann::json{3, -5}));
  EXPECT_DOUBLE_EQ(drawn["path"][1][0].get<double>(), 3.33);
  EXPECT_DOUBLE_EQ(drawn["path"][1][1].get<double>(), -4.57);

  stroke.points.clear();
  EXPECT_FALSE(EditRules::createRequest(stroke, tool)) << "an empty stroke makes nothing";
  ToolEvent shape;
  shape.kind = ToolEvent::Shape;
  EXPECT_FALSE(EditRules::createRequest(shape, tool)) << "connections are built once their ends are known";
  EXPECT_EQ(EditRules::connectRequest(tool, QStringLiteral("a"), QStringLiteral("b"), {0.5, 1.49}),
            (nlohmann::json{{"kind", "table"}, {"from", "a"}, {"to", "b"}, {"at", {1, 1}}}));
}

// Appends the id only after the wait, so the log shows the order in which jobs finish. The log is
// held by reference across the suspension and must outlive the task.
QCoro::Task<void> later(std::vector<int>& log, int id, int ms) {
  QTimer timer;
  timer.start(std::chrono::milliseconds(ms));
  co_await timer;
  log.push_back(id);
}

TEST(SerialQueue, JobsRunOneAfterAnotherInTheOrderHandedOver) {
  auto queue = SerialQueue::make();
  std::vector<int> log;
  // The first job waits longest: the others still wait for it.
  auto first = queue->run<int>([&]() -> QCoro::Task<int> {
    co_await later(log, 1, 60);
    co_return 1;
  });
  // A posted job hands back no task to wait for, so only the log shows that it ran, and in its
  // place.
  queue->post([&] { return later(log, 2, 5); });
  auto third = queue->run<int>([&]() -> QCoro::Task<int> {
    co_await later(log, 3, 1);
    co_return 3;
  });
  // The first job still waits on its timer, which cannot fire until the event loop runs in
  // waitFor.
  EXPECT_FALSE(queue->idle());
  // Waiting for the last job first runs the loop through all three. Had they overlapped, the waits
  // of 60, 5 and 1 ms would have logged 3, 2, 1.
  EXPECT_EQ(QCoro::waitFor(std::move(third)), 3);
  EXPECT_EQ(QCoro::waitFor(std::move(first)), 1);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(queue->idle());
}

TEST(UndoMirror, PushingStepsNothingAndLaterMovesStepTheCore) {
  QUndoStack stack;
  std::vector<bool> steps;
  // QUndoStack::push calls redo() on the new command at once, so the mirror has to let that first
  // call pass without a step, or the core would move forward twice for one edit. The stack owns
  // the command from here on.
  stack.push(new UndoMirror(QStringLiteral("이동"), [&](bool forward) { steps.push_back(forward); }));
  EXPECT_TRUE(steps.empty()) << "the change was made before it was registered";
  EXPECT_EQ(stack.undoText(), QStringLiteral("이동"));
  stack.undo();
  stack.redo();
  // False is the step back from undo and true the step forward from redo: just these two, with
  // none left from the push.
  EXPECT_EQ(steps, (std::vector<bool>{false, true}));
}

} // namespace

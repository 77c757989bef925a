// Deleting shapes, diagrams and empty models: the core plans, the user confirms the core's
// question, and the plan's steps run one by one as ordinary edits. A diagram's edits become one
// undo step.
#include "Window/AppModel.h"

#include "Window/WindowError.h"

#include "KestrovaServer/Words.h"

// Carries out deletions that the core has planned. A plan can refuse outright, and a question the
// user declines ends the deletion before any step runs. runSteps then sends the steps one after
// another through edits.run and reports how it ended: done, failed when a condition could not be
// checked or the model went away, editStopped when an edit gave no result. deleteByPlan counts
// only done as success, while deleteDiagram also looks in the diagram list before announcing
// anything. deleteModel has no plan and goes through runForDialog.
QCoro::Task<AppModel::StepsEnd> AppModel::runSteps(QList<CoreEngine::DeletePlan::Step> steps) {
  QPointer<AppModel> self(this);
  // The local copy keeps one engine alive for the whole run, even if engine_ is replaced while a
  // step is awaited.
  const auto engine = engine_;
  for (const auto& step : steps) {
    // Checked right before its own step, so the answer reflects what the earlier steps already
    // changed.
    if (step.needs) {
      bool holds = false;
      try {
        holds = co_await engine->has(*step.needs);
      } catch (...) {
        if (self) setError(WindowErrors::describe(std::current_exception()));
        co_return StepsEnd::failed;
      }
      if (!self) co_return StepsEnd::failed;
      // An unmet condition skips just this step; the following ones still run.
      if (!holds) continue;
    }
    if (!edits.run) co_return StepsEnd::editStopped;
    CoreEngine::EditArgs args;
    if (step.args.array()) args = step.argList();
    const auto applied = co_await edits.run(step.op, std::move(args));
    if (!self) co_return StepsEnd::failed;
    // Steps already applied stay applied; nothing is rolled back here.
    if (!applied) co_return StepsEnd::editStopped;
  }
  co_return StepsEnd::done;
}

QCoro::Task<void> AppModel::deleteSelection() {
  if (!engine_ || !diagramId_ || !selectedShape_) co_return;
  if (!canEdit() || !editing_) {
    setError(notEditable());
    co_return;
  }
  // With A, B and C chosen and B selected, all three go; with A and B chosen but D selected, only
  // D goes.
  const QStringList targets = chosenShapes_.size() >= 2 && chosenShapes_.contains(*selectedShape_)
                                  ? chosenShapes_
                                  : QStringList{*selectedShape_};
  QPointer<AppModel> self(this);
  auto deleting = deleteByPlan(targets);
  const bool done = co_await deleting;
  // After a refusal, a declined question or a stopped edit the selection stays.
  if (self && done) clearSelection();
}

QCoro::Task<void> AppModel::deleteShapes(QStringList ids) {
  if (!engine_ || !diagramId_ || !canEdit() || !editing_) co_return;
  auto deleting = deleteByPlan(std::move(ids));
  co_await deleting;
}

// Callers must have checked engine_ and diagramId_, since both are used here unchecked. True means
// every step ran or was skipped by its condition.
QCoro::Task<bool> AppModel::deleteByPlan(QStringList shapes) {
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  CoreEngine::DeletePlan plan;
  try {
    plan = co_await engine->deletePlan(*diagramId_, shapes);
  } catch (...) {
    if (self) setError(WindowErrors::describe(std::current_exception()));
    co_return false;
  }
  if (!self) co_return false;
  if (plan.refusal) {
    setError(*plan.refusal);
    co_return false;
  }
  if (plan.ask && !confirm(*plan.ask, L(QStringLiteral("삭제")))) co_return false;
  const auto end = co_await runSteps(plan.steps);
  co_return end == StepsEnd::done;
}

QString AppModel::diagramDeleteMessage(const CoreEngine::DiagramDeletePlan& plan) {
  // The limit of 600 counts characters of the joined text, so a long list may end in the middle of
  // a name.
  const auto names = [](const std::optional<QList<QString>>& list) {
    return list ? QStringList(*list).join(QStringLiteral(", ")).left(600) : QString();
  };
  QStringList lines{plan.ask.value_or(QString())};
  if (plan.deleting && !plan.deleting->isEmpty()) lines.append(L(QStringLiteral("지울 요소: {0}"), names(plan.deleting)));
  if (plan.kept && !plan.kept->isEmpty()) lines.append(L(QStringLiteral("모델에 남는 요소: {0}"), names(plan.kept)));
  // Without a question from the core, this keeps an empty paragraph from opening the message.
  lines.removeAll(QString());
  return lines.join(QStringLiteral("\n\n"));
}

QCoro::Task<void> AppModel::deleteDiagram(QString diagram, bool elements) {
  if (!engine_) co_return;
  if (!canEdit()) {
    setError(notEditable());
    co_return;
  }
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  CoreEngine::DiagramDeletePlan plan;
  try {
    plan = co_await engine->diagramDeletePlan(diagram, elements);
  } catch (...) {
    if (self) setError(WindowErrors::describe(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  if (plan.refusal) {
    setError(*plan.refusal);
    co_return;
  }
  if (!confirm(diagramDeleteMessage(plan), L(QStringLiteral("삭제")))) co_return;
  // Comes after the confirmation, so declining does not switch editing on; run refuses edits while
  // it is off.
  if (!editing_) setEditing(true);
  // Read before the steps run, because afterwards the list no longer holds the deleted diagram's
  // name.
  QString name;
  if (opened_)
    for (const auto& d : opened_->diagrams)
      if (d.id == diagram) name = d.name;
  const auto steps = plan.steps.value_or(QList<CoreEngine::DeletePlan::Step>{});
  bool conditionFailed = false;
  // conditionFailed can be captured by reference because this coroutine's frame waits for grouped
  // to finish.
  std::function<QCoro::Task<bool>()> body = [this, steps, &conditionFailed]() -> QCoro::Task<bool> {
    const auto end = co_await runSteps(steps);
    conditionFailed = end == StepsEnd::failed;
    co_return !conditionFailed;
  };
  co_await grouped(L(QStringLiteral("다이어그램 삭제: {0}"), name), std::move(body));
  if (!self || conditionFailed || !opened_) co_return;
  // A diagram still listed was not deleted, for example because an edit stopped, so no success is
  // announced.
  for (const auto& d : opened_->diagrams)
    if (d.id == diagram) co_return;
  const auto going = plan.deleting ? plan.deleting->size() : 0;
  say(L(QStringLiteral("다이어그램 「{0}」을(를) 지웠습니다{1}"), name,
        going > 0 ? L(QStringLiteral(" — 함께 지운 요소 {0}개"), going) : QString()));
}

QCoro::Task<void> AppModel::deleteModel(QString id, QString name) {
  QPointer<AppModel> self(this);
  CoreEngine::EditArgs args{id.toStdString()};
  const auto applied = co_await runForDialog(QStringLiteral("deleteModel"), std::move(args));
  if (self && applied) say(L(QStringLiteral("「{0}」을(를) 지웠습니다"), name));
}

// Showing an API document's operation on the canvas, and applying an edited document to the
// diagram: the core plans ordinary edits, the person confirms, the edits run through the window's
// pipeline one after another and end as one undo entry, also when one of them fails.
#include "ApiDoc/AppModelApi.h"

#include "KestrovaServer/Words.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Limits, in UTF-16 units, for each list and for the warnings in the confirmation question.
constexpr qsizetype listChars = 400;
constexpr qsizetype warningChars = 600;

// Calls the core without checking the engine for null: the public functions below do that before
// they get here. A thrown failure becomes none.
QCoro::Task<std::optional<QByteArray>> ask(std::shared_ptr<CoreEngine> engine, QString op, CoreArgs args) {
  try {
    co_return co_await engine->group(QStringLiteral("imports"), std::move(op), std::move(args));
  } catch (...) {
    co_return std::nullopt;
  }
}

// The edits the core has recorded; 0 when it cannot tell.
QCoro::Task<std::int64_t> editCount(std::shared_ptr<CoreEngine> engine) {
  auto asking = ask(std::move(engine), QStringLiteral("editCount"), CoreArgs{});
  const auto answer = co_await asking;
  bool ok = false;
  const auto count = answer ? QString::fromUtf8(*answer).trimmed().toLongLong(&ok) : 0;
  co_return ok ? count : 0;
}

// The texts under the key, or an empty list when it is missing or no array. One entry that is not
// a text empties the whole list, so a partly readable list is not shown as if it were complete.
QStringList texts(const json& plan, const char* key) {
  QStringList out;
  const auto it = plan.find(key);
  if (it == plan.end() || !it->is_array()) return out;
  for (const json& t : *it) {
    if (!t.is_string()) return {};
    out << QString::fromStdString(t.get<std::string>());
  }
  return out;
}

QString textOf(const json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// An edit of a plan: its operation and arguments.
struct Edit {
  QString op;
  CoreEngine::EditArgs args;
  std::optional<QString> needs;
};

// Reads a step or a move leniently: a missing op stays empty, missing args stay an empty list, and
// without a text in needs the edit is unconditional.
Edit editOf(const json& step) {
  Edit e;
  if (!step.is_object()) return e;
  e.op = textOf(step, "op");
  const auto args = step.find("args");
  if (args != step.end() && args->is_array()) e.args.assign(args->begin(), args->end());
  const auto needs = step.find("needs");
  if (needs != step.end() && needs->is_string()) e.needs = QString::fromStdString(needs->get<std::string>());
  return e;
}

// Empty parts are dropped first, so they leave no double spaces: "a", "" and "b" give "a b".
QString joined(QStringList parts) {
  parts.removeAll(QString());
  return parts.join(QLatin1Char(' '));
}

// The question before an application: the summary, the lists of paths and schemas, the warnings.
QString confirmation(const json& plan, const QString& summary, const QStringList& warnings) {
  QStringList paragraphs{L(QStringLiteral("이 YAML 을 다이어그램에 적용할까요? — {0}"), summary)};
  const struct {
    const char* key;
    const char* words;
  } lists[] = {{"added", "새 경로: {0}"}, {"changed", "바뀌는 경로: {0}"}, {"removed", "지울 경로: {0}"}, {"schemasRemoved", "지울 스키마: {0}"}};
  for (const auto& l : lists) {
    // The cut comes after joining, so a long list can end in the middle of a name. An empty list
    // adds no paragraph.
    const QString list = texts(plan, l.key).join(QStringLiteral(", ")).left(listChars);
    if (!list.isEmpty()) paragraphs << L(QString::fromUtf8(l.words), list);
  }
  if (!warnings.isEmpty())
    paragraphs << L(QStringLiteral("적용되지 않는 것: {0}"), warnings.join(QLatin1Char(' ')).left(warningChars));
  return paragraphs.join(QStringLiteral("\n\n"));
}

// Runs the plan's steps, then its moves; false when a step's edit failed.
QCoro::Task<bool> runPlan(QPointer<AppModel> self, std::shared_ptr<CoreEngine> engine, QString diagram, json plan,
                          QString planText) {
  const auto steps = plan.find("steps");
  std::vector<Edit> edits;
  if (steps != plan.end() && steps->is_array())
    for (const json& s : *steps) edits.push_back(editOf(s));
  // The steps run strictly one after another, each awaited before the next, since a later one may
  // build on what an earlier one made.
  for (Edit& e : edits) {
    // The condition is checked just before its step, so it sees the effect of the steps already
    // run. If the needed item is absent, or the check throws, only this step is skipped and the
    // plan goes on.
    if (e.needs) {
      bool present = false;
      try {
        auto checking = engine->has(*e.needs);
        present = co_await checking;
      } catch (...) {
      }
      if (!self) co_return false;
      if (!present) continue;
    }
    auto running = self->run(e.op, std::move(e.args));
    const auto applied = co_await running;
    // The first failed step ends the plan: neither the remaining steps nor the moves run.
    if (!self || !applied) co_return false;
  }
  // The moves are asked for only now, with the plan's own text, so that the core works them out
  // with the steps already applied.
  CoreArgs args{diagram, planText};
  auto asking = ask(engine, QStringLiteral("apiSyncMoves"), std::move(args));
  const auto answer = co_await asking;
  if (!self) co_return false;
  // Parsing without exceptions: broken text gives a discarded value and a missing answer gives
  // null. Neither is an array, so both count as no moves.
  const json moves = answer ? json::parse(answer->toStdString(), nullptr, false) : json();
  if (!moves.is_array()) co_return true;
  std::vector<Edit> moveEdits;
  for (const json& m : moves) {
    // One malformed entry drops all the moves. The list is built completely before the first move
    // runs, so none has been made yet.
    if (!m.is_object()) co_return true;
    moveEdits.push_back(editOf(m));
  }
  for (Edit& m : moveEdits) {
    auto running = self->run(m.op, std::move(m.args));
    const auto applied = co_await running;
    // A failed move stops the moves but not the success of the plan, because the steps are already
    // in the diagram.
    if (!self || !applied) break;
  }
  co_return true;
}

} // namespace

namespace AppModelApi {

QCoro::Task<> revealApi(AppModel& model, std::optional<QString> method, std::optional<QString> path,
                        std::optional<QString> schema) {
  // The model can be destroyed while the core is asked, so this pointer is tested after the await
  // before the reference is used again.
  QPointer<AppModel> self(&model);
  const auto engine = model.engine();
  const auto diagram = model.diagramId();
  if (!engine || !diagram) co_return;
  CoreArgs args{*diagram, method, path, schema};
  auto asking = ask(engine, QStringLiteral("apiShape"), std::move(args));
  const auto answer = co_await asking;
  if (!self) co_return;
  // Done before the answer is looked at, so the canvas comes back even when the core names no
  // shape.
  model.setApiDoc(false);
  const QString shape = answer ? QString::fromUtf8(*answer) : QString();
  // The canvas comes back for the diagram shown: it reveals the shape when it is attached.
  if (!shape.isEmpty() && model.diagramId() == diagram) model.reveal(*diagram, shape);
}

// Plans, asks the person, runs the plan and then settles the undo entry and the edit state. After
// each await the model is tested before it is used again, and false is returned if it is gone.
QCoro::Task<bool> applyApiDoc(AppModel& model, QString text) {
  QPointer<AppModel> self(&model);
  const auto engine = model.engine();
  const auto diagramId = model.diagramId();
  if (!engine || !diagramId) co_return false;
  const QString diagram = *diagramId;
  if (!model.canEdit()) {
    model.setError(model.notEditable());
    co_return false;
  }
  CoreArgs planArgs{diagram, text};
  auto planning = ask(engine, QStringLiteral("apiSyncPlan"), std::move(planArgs));
  const auto answer = co_await planning;
  if (!self || !answer) co_return false;
  const json plan = json::parse(answer->toStdString(), nullptr, false);
  if (!plan.is_object()) co_return false;
  // A plan can carry an error text instead of steps; it is shown in the window and nothing is
  // changed.
  if (const auto error = plan.find("error"); error != plan.end() && error->is_string()) {
    model.setError(QString::fromStdString(error->get<std::string>()));
    co_return false;
  }
  const auto steps = plan.find("steps");
  const bool anySteps = steps != plan.end() && steps->is_array() && !steps->empty();
  const QString summary = textOf(plan, "summary");
  const QStringList warnings = texts(plan, "warnings");
  // A plan without steps counts as success, so the caller may take the text as applied. The
  // warnings are still said, since parts of the document may not have been taken over.
  if (!anySteps) {
    model.setError(std::nullopt);
    model.say(joined(QStringList{L(QStringLiteral("다이어그램에 바꿀 것이 없습니다."))} + warnings));
    co_return true;
  }
  if (!model.confirm(confirmation(plan, summary, warnings), L(QStringLiteral("적용")))) co_return false;

  // The baseline must be read before the first step, as the size of the undo entry is the
  // difference to the count afterwards.
  const std::int64_t before = co_await editCount(engine);
  if (!self) co_return false;
  // Set around the whole run and cleared whether the plan succeeded or not, so that later edits do
  // not run with the flag on.
  model.groupingUndo = true;
  auto running = runPlan(self, engine, diagram, plan, QString::fromUtf8(*answer));
  const bool done = co_await running;
  if (!self) co_return false;
  model.groupingUndo = false;

  // The edits made, also those before a failed step, become one undo entry.
  const std::int64_t after = co_await editCount(engine);
  if (!self) co_return false;
  // With 12 edits before and 15 after, n is 3 and the core groups the last three under the label.
  // A single edit needs no grouping and keeps its own undo name if the edit state has one. With
  // none, nothing is registered.
  const std::int64_t n = after - before;
  const QString label = L(QStringLiteral("API 문서 적용: {0}"), summary);
  if (n >= 2) {
    CoreArgs groupArgs{n, label};
    auto grouping = ask(engine, QStringLiteral("group"), std::move(groupArgs));
    co_await grouping;
    if (!self) co_return false;
    model.registerUndo(label);
  } else if (n == 1) {
    const auto& state = model.editState();
    model.registerUndo(state && state->undo ? *state->undo : label);
  }
  // Read after the grouping so that the model gets the state that includes it; if the reading
  // throws, the model is given none.
  std::optional<CoreEngine::EditState> state;
  try {
    auto reading = engine->editState();
    state = co_await reading;
  } catch (...) {
  }
  if (!self) co_return false;
  model.setEditState(state);
  // A failed step is reported only here, after the undo entry and the edit state are in order, and
  // the success message is left out.
  if (!done) co_return false;
  model.setError(std::nullopt);
  model.say(joined(QStringList{L(QStringLiteral("적용했습니다 — {0}"), summary)} + warnings));
  co_return true;
}

} // namespace AppModelApi

// Answers and others' changes entering the core: the apply chain, the own answer's turn behind the
// live channel's revisions, the reconciliation when the core and the server part ways, and the
// window brought in line with the core after a change (lists, tree, scene, focus, inspector).
#include "Window/AppModel.h"

#include "Edit/EditRules.h"
#include "Edit/Handoff.h"

#include "KestrovaServer/Words.h"
#include "KestrovaRender/PreparedScene.h"

#include <QTimer>

namespace {

// What became of an own answer handed to the apply chain.
struct OwnOutcome {
  std::optional<CoreEngine::Applied> applied;
  std::exception_ptr failure; // the core refused the answer
  bool late = false;          // its predecessors did not arrive in time
};

QCoro::Task<CoreEngine::Applied> intoCore(std::shared_ptr<CoreEngine> engine, QByteArray answer, bool adopt) {
  if (adopt) co_return co_await engine->adopt(std::move(answer));
  co_return co_await engine->applyAnswer(std::move(answer));
}

QCoro::Task<void> applyWhenDue(std::shared_ptr<CoreEngine> engine, QByteArray answer, bool adopt,
                               Handoff<OwnOutcome> handoff) {
  OwnOutcome outcome;
  try {
    outcome.applied = co_await intoCore(engine, std::move(answer), adopt);
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  handoff.give(std::move(outcome));
}

bool isTable(const QString& type) {
  return type == QLatin1String("DBTable") || type == QLatin1String("ProcedureResultSet");
}

} // namespace

void AppModel::inOrder(std::function<QCoro::Task<void>()> job) { applyChain_->post(std::move(job)); }

QCoro::Task<std::optional<CoreEngine::Applied>> AppModel::applyOwn(QByteArray answer, EditTarget target, bool adopt) {
  if (!engine_) co_return std::nullopt;
  const std::shared_ptr<CoreEngine> engine = engine_;
  const EditRules::Answer read = EditRules::Answer::of(answer);
  const std::shared_ptr<WindowLive> channel = live;
  if (!target.bound || !channel || channel->orderedProject() != target.id || !read.revision || !read.change)
    co_return co_await intoCore(engine, std::move(answer), adopt);

  // The live path: the answer enters the core only when every revision before it has, through the
  // same apply chain as the channel's changes.
  QPointer<AppModel> self(this);
  Handoff<OwnOutcome> handoff;
  auto claimed = std::make_shared<bool>(false);
  auto due = [self, engine, answer, adopt, handoff, claimed](bool skip) {
    if (*claimed) return;
    *claimed = true;
    if (!self || skip) {
      handoff.give({});
      return;
    }
    self->inOrder([engine, answer, adopt, handoff] { return applyWhenDue(engine, answer, adopt, handoff); });
  };
  if (!channel->registerOwn(*read.revision, due)) co_return std::nullopt; // it came in live already
  // The channel fetches missing revisions itself; one that still has not come in after a while
  // leaves the window behind the server, and applying out of order would make it drift.
  QTimer::singleShot(WindowLive::heldWait, this, [handoff, claimed] {
    if (*claimed) return;
    *claimed = true;
    handoff.give(OwnOutcome{std::nullopt, nullptr, true});
  });
  OwnOutcome outcome = co_await handoff;
  if (!self) co_return std::nullopt;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  if (outcome.late) {
    co_await reconcile(target);
    co_return std::nullopt;
  }
  co_return outcome.applied;
}

QCoro::Task<void> AppModel::reconcile(EditTarget target) {
  if (!target.bound) {
    dropScratch(); // the next edit uploads the core's project as a fresh working copy
    co_return;
  }
  if (!opened_ || opened_->id != target.id) co_return;
  const OpenedProject opened = *opened_;
  const std::optional<QString> shown = error_;
  QPointer<AppModel> self(this);
  stopLive(); // nothing more is applied onto a core that parted from the server
  co_await open(opened.id, opened.name);
  if (self && shown && !error_) setError(shown); // the reason stays readable after the reopen
}

QCoro::Task<bool> AppModel::remoteChange(QByteArray rows, std::int64_t revision, QString channelProject,
                                         std::optional<QString> name, std::optional<QString> label) {
  if (!engine_) co_return true;
  QPointer<AppModel> self(this);
  const auto raise = [&] {
    if (opened_ && opened_->revision && opened_->id == channelProject && *opened_->revision < revision) {
      auto opened = opened_;
      opened->revision = revision;
      setOpened(std::move(opened));
    }
  };
  // A revision that did nothing to what this window holds (a change to a diagram not shared with
  // the member) only keeps the revisions in step: nothing to apply, nothing to tell.
  if (rows.trimmed() == "[]") {
    raise();
    co_return true;
  }
  const std::shared_ptr<CoreEngine> engine = engine_;
  CoreEngine::Applied applied;
  try {
    applied = co_await engine->applyRemote(std::move(rows));
  } catch (...) {
    co_return false;
  }
  if (!self || engine_ != engine) co_return true;
  raise();
  co_await changed(applied.model, applied.diagrams, applied.models, applied.state, std::nullopt);
  if (!self) co_return true;
  say(L(QStringLiteral("{0} — {1}"), name.value_or(L(QStringLiteral("다른 사람"))),
        label ? Words::translate(*label) : L(QStringLiteral("편집"))));
  co_return true;
}

QCoro::Task<void> AppModel::changed(bool model, std::optional<QList<CoreEngine::DiagramInfo>> diagrams,
                                    std::optional<std::int64_t> models, std::optional<CoreEngine::EditState> state,
                                    std::optional<CoreEngine::Focus> focus) {
  QPointer<AppModel> self(this);
  setEditState(state);
  forgetThumbs(); // every applied change may change how a diagram looks
  if (model && opened_) {
    auto opened = opened_;
    if (models) opened->models = *models;
    if (diagrams) opened->diagrams = *diagrams;
    setOpened(std::move(opened));
    setFound(std::nullopt);
    const QSet<QString> open = treeOpen_;
    setTree({});
    co_await loadChildren(std::nullopt);
    if (!self) co_return;
    for (const QString& key : open) {
      co_await loadChildren(key);
      if (!self) co_return;
    }
    if (diagramId_ && opened_) {
      const auto& list = opened_->diagrams;
      const bool kept = std::any_of(list.begin(), list.end(), [&](const auto& d) { return d.id == *diagramId_; });
      if (!kept) setDiagramId(list.isEmpty() ? std::nullopt : std::optional<QString>(list.front().id));
    }
  }
  // ---- descriptions: any applied change may have added, changed or removed one ----
  auto docs = refreshDocs();
  co_await docs;
  if (!self) co_return;
  // ---- end of descriptions ----
  sceneKey.reset();
  if (diagramId_) {
    co_await show(*diagramId_, shownDark);
    if (!self) co_return;
  }
  if (focus) {
    const QString shape = focus->shapeId;
    if (scene_ && !scene_->owners({shape}).isEmpty()) emit revealShape(shape, false);
    else pendingShape = std::make_pair(shape, false);
    setSelectedShape(shape);
    setInspectedNode(std::nullopt);
  }
  if (inspectorShown_) co_await inspect();
}

QCoro::Task<void> AppModel::inspect() {
  // Picks come faster than the core answers: only the newest look lands, so an older answer that
  // comes late never replaces what was picked (or cleared) after it.
  const auto ticket = ++inspectTicket_;
  if (!engine_ || !opened_) {
    setInspected(std::nullopt);
    co_return;
  }
  QPointer<AppModel> self(this);
  const auto current = [&] { return self && ticket == inspectTicket_; };
  const std::shared_ptr<CoreEngine> engine = engine_;
  std::optional<CoreEngine::Inspected> found;
  const std::optional<QString> shape = inspectedNode_ ? std::nullopt : selectedShape_;
  try {
    found = co_await engine->inspect(inspectedNode_, diagramId_, shape);
  } catch (...) {
  }
  if (!current()) co_return;
  // The same element looked at again keeps its form until the new one is in: views built on the
  // form (the inspector's editors) take the new values in place instead of being built anew.
  const bool again = inspected_ && inspected_->element && found && found->element && inspected_->element->id == found->element->id;
  setInspected(found);
  const auto element = found ? found->element : std::nullopt;
  if (element && isTable(element->type)) {
    std::optional<CoreEngine::Columns> columns;
    try {
      columns = co_await engine->columns(element->id);
    } catch (...) {
    }
    if (!current()) co_return;
    setColumnsOf(columns);
  } else {
    setColumnsOf(std::nullopt);
  }
  if (!again) setForm(std::nullopt);
  if (!element) co_return;
  std::optional<JSONValue::Object> form;
  try {
    CoreArgs args;
    args.emplace_back(element->id);
    if (const auto text = co_await engine->group(QStringLiteral("forms"), QStringLiteral("of"), std::move(args)))
      if (auto object = JSONValue::objectOf(*text)) form = std::move(*object);
  } catch (...) {
  }
  if (!current()) co_return;
  setForm(std::move(form));
}

void AppModel::setColumnsOf(std::optional<CoreEngine::Columns> value) {
  if (value == columnsOf_) return;
  columnsOf_ = std::move(value);
  emit columnsOfChanged();
}

void AppModel::setForm(std::optional<JSONValue::Object> value) {
  form_ = std::move(value);
  emit formChanged();
}

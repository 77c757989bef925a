// Undo and redo: the window's QUndoStack mirrors the core's own history, one entry per undoable
// change, and every step goes through the edit queue to the server like an edit. The window shows
// a step only once the server took it; when the server refuses it, the window goes back to what the
// server holds.
#include "Window/AppModel.h"

#include "Edit/UndoMirror.h"
#include "Window/WindowError.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/Words.h"

#include <QUndoStack>

using WindowErrors::describe;

QUndoStack& AppModel::undoStack() {
  if (!undoStack_) undoStack_ = new QUndoStack(this);
  return *undoStack_;
}

// The entries belong to the core's history of one read; another read starts a fresh history.
void AppModel::clearStaleUndo() {
  if (undoSwitch_ == switches_) return;
  undoSwitch_ = switches_;
  undoStack().clear();
}

void AppModel::registerUndo(const QString& label) {
  clearStaleUndo();
  QPointer<AppModel> self(this);
  undoStack().push(new UndoMirror(
      Words::translate(label),
      [self](bool forward) {
        if (self) self->stepBack(forward); // runs on by itself
      }));
}

void AppModel::undoAction() {
  if (tidying_) return; // a covered server computation runs
  clearStaleUndo();
  if (undoStack().canUndo()) undoStack().undo();
  else stepBack(false); // the core decides whether there is anything to step
}

void AppModel::redoAction() {
  if (tidying_) return;
  clearStaleUndo();
  if (undoStack().canRedo()) undoStack().redo();
  else stepBack(true);
}

QCoro::Task<void> AppModel::stepBack(bool forward) {
  if (!opened_) co_return;
  if (reloading_) {
    say(*reloading_);
    co_return;
  }
  QPointer<AppModel> self(this);
  setEditsPending(editsPending_ + 1);
  std::function<QCoro::Task<void>()> job = [self, forward]() -> QCoro::Task<void> {
    if (!self) return []() -> QCoro::Task<void> { co_return; }();
    return self->stepJob(forward);
  };
  auto queued = enqueueStep(std::move(job));
  co_await queued;
  if (self) setEditsPending(editsPending_ - 1);
}

QCoro::Task<void> AppModel::stepJob(bool forward) {
  const auto client = account_.client();
  if (!engine_ || !client) co_return;
  QPointer<AppModel> self(this);
  const std::shared_ptr<CoreEngine> engine = engine_;
  const std::optional<EditTarget> target = co_await editTarget(false);
  if (!self || !target) co_return;
  auto fail = [this](std::exception_ptr failure) {
    editFailure = failure;
    setError(L(QStringLiteral("서버에 저장하지 못했습니다 — {0}"), describe(failure)));
  };

  std::optional<CoreEngine::Stepped> stepped;
  try {
    stepped = co_await engine->stepBack(forward, target->revision);
  } catch (...) {
    if (self) fail(std::current_exception());
    co_return;
  }
  if (!self || !stepped) co_return;

  // The core holds the stepped model from here on; the window shows it once the server took it.
  std::optional<CoreEngine::Applied> adopted;
  std::exception_ptr failure;
  bool posted = false;
  try {
    const QByteArray answer = co_await client->changes(target->id, stepped->body.toUtf8());
    if (!self) co_return;
    posted = true;
    adopted = co_await applyOwn(answer, *target, true);
    if (!self) co_return;
    if (adopted && adopted->revision) raiseRevision(*target, *adopted->revision);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    fail(failure);
    if (!posted && !target->bound) {
      // The working copy did not take the step: take it back in the core as well.
      try {
        co_await engine->stepBack(!forward, target->revision);
      } catch (...) {
      }
      if (!self) co_return;
    }
    undoStack().clear(); // the core's history no longer matches the entries
    co_await reconcile(*target); // a bound project is read again from the server
    if (!self || target->bound) co_return;
    std::optional<CoreEngine::EditState> state;
    try {
      state = co_await engine->editState();
    } catch (...) {
    }
    if (!self) co_return;
    co_await changed(true, std::nullopt, std::nullopt, state, std::nullopt);
    co_return;
  }

  std::optional<CoreEngine::EditState> state = adopted ? std::optional(adopted->state) : std::nullopt;
  if (!state) {
    try {
      state = co_await engine->editState();
    } catch (...) {
    }
    if (!self) co_return;
  }
  const auto diagrams = adopted && adopted->diagrams ? adopted->diagrams : stepped->diagrams;
  const auto models = adopted && adopted->models ? adopted->models : stepped->models;
  const bool model = stepped->model || (adopted && adopted->model);
  co_await changed(model, diagrams, models, state, std::nullopt);
  if (!self) co_return;
  say(L(QStringLiteral("{0} — {1}"), forward ? L(QStringLiteral("다시 실행")) : L(QStringLiteral("실행 취소")),
        Words::translate(stepped->label)));
  if (target->bound && editsPending_ == 1) {
    std::optional<CoreEngine::EditState> saved;
    try {
      saved = co_await engine->markSaved();
    } catch (...) {
    }
    if (!self) co_return;
    setEditState(saved);
  }
}

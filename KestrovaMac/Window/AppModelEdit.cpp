// The edit pipeline's front: admission, the edit queue, the server project that receives an edit
// (the opened project or the window's working copy) and the job that carries one edit through the
// core, the server and the core again.
#include "Window/AppModel.h"

#include "Edit/EditRules.h"
#include "Window/WindowError.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/Words.h"

using WindowErrors::describe;

void AppModel::setEditsPending(int value) {
  if (value == editsPending_) return;
  editsPending_ = value;
  emit editsPendingChanged();
}

QString AppModel::notEditable() const {
  return EditRules::notEditable({account_.client() != nullptr, readOnlyCopy_, may(QStringLiteral("edit"))});
}

QCoro::Task<std::optional<CoreEngine::Applied>> AppModel::run(QString op, CoreEngine::EditArgs args) {
  // Nothing may interleave with an import's edits, whose ids each follow from the last.
  if (editsRefused && editsRefused()) {
    say(L(QStringLiteral("ERwin 파일을 넣는 중입니다 — 끝난 뒤에 편집하세요.")));
    co_return std::nullopt;
  }
  if (reloading_) {
    say(*reloading_);
    co_return std::nullopt;
  }
  if (!canEdit() || !editing_) {
    setError(notEditable());
    co_return std::nullopt;
  }
  QPointer<AppModel> self(this);
  setEditsPending(editsPending_ + 1);
  std::function<QCoro::Task<std::optional<CoreEngine::Applied>>()> job =
      [self, op = std::move(op), args = std::move(args)]() -> QCoro::Task<std::optional<CoreEngine::Applied>> {
    if (!self) return []() -> QCoro::Task<std::optional<CoreEngine::Applied>> { co_return std::nullopt; }();
    return self->editJob(op, args);
  };
  auto queued = enqueue(std::move(job));
  auto result = co_await queued;
  if (self) setEditsPending(editsPending_ - 1);
  co_return result;
}

QCoro::Task<std::optional<CoreEngine::Applied>> AppModel::runForDialog(QString op, CoreEngine::EditArgs args) {
  if (!canEdit()) {
    setError(notEditable());
    co_return std::nullopt;
  }
  if (!editing_) setEditing(true);
  // Through the edit link, so a window given another road (tests) keeps it for sheets too.
  if (!edits.run) co_return std::nullopt;
  co_return co_await edits.run(std::move(op), std::move(args));
}

QCoro::Task<std::optional<CoreEngine::Applied>>
AppModel::enqueue(std::function<QCoro::Task<std::optional<CoreEngine::Applied>>()> job) {
  return editChain_->run<std::optional<CoreEngine::Applied>>(std::move(job));
}

QCoro::Task<void> AppModel::enqueueStep(std::function<QCoro::Task<void>()> job) {
  return editChain_->run<void>(std::move(job));
}

QCoro::Task<std::optional<EditTarget>> AppModel::editTarget(bool create) {
  const auto client = account_.client();
  if (!opened_ || !client || !engine_) co_return std::nullopt;
  if (opened_->revision && opened_->access.contains(QStringLiteral("saveOwner")))
    co_return EditTarget{opened_->id, *opened_->revision, true};
  if (scratch) co_return EditTarget{scratch->id, scratch->revision, false};
  if (!create) co_return std::nullopt;

  QPointer<AppModel> self(this);
  say(EditRules::uploadingNotice());
  const std::shared_ptr<CoreEngine> engine = engine_;
  const QString name = EditRules::scratchName(*opened_);
  const std::int64_t readAt = switches_;
  const QByteArray file = co_await engine->exportVpp();
  if (!self) co_return std::nullopt;
  const QString id = co_await client->uploadScratch(file, name);
  if (!self) co_return std::nullopt;
  if (switches_ != readAt) {
    // Another project was read meanwhile: this copy belongs to none of the window's projects.
    [](std::shared_ptr<KestrovaClient> client, QString id) -> QCoro::Task<void> {
      try {
        co_await client->deleteProject(id);
      } catch (...) {
      }
    }(client, id);
    co_return std::nullopt;
  }
  scratch = WorkingCopy{id, 0};
  co_return EditTarget{id, 0, false};
}

void AppModel::raiseRevision(const EditTarget& target, std::int64_t revision) {
  if (target.bound) {
    if (opened_ && opened_->id == target.id) {
      auto opened = opened_;
      opened->revision = std::max(opened->revision.value_or(0), revision);
      if (opened->revision != opened_->revision) setOpened(std::move(opened));
    }
  } else if (scratch && scratch->id == target.id) {
    scratch->revision = std::max(scratch->revision, revision);
  }
}

QCoro::Task<std::optional<CoreEngine::Applied>> AppModel::editJob(QString op, CoreEngine::EditArgs args) {
  const auto client = account_.client();
  if (!engine_ || !client) co_return std::nullopt;
  QPointer<AppModel> self(this);
  const std::shared_ptr<CoreEngine> engine = engine_;
  std::optional<EditTarget> target;
  std::optional<CoreEngine::Applied> result;
  std::exception_ptr failure;
  bool applying = false;
  try {
    target = co_await editTarget(true);
    if (!self || !target) co_return std::nullopt;
    const QByteArray body = co_await engine->opBody(op, std::move(args));
    if (!self) co_return std::nullopt;
    const QByteArray answer = co_await client->op(target->id, body);
    if (!self) co_return std::nullopt;
    applying = true;
    result = co_await applyOwn(answer, *target);
    if (!self) co_return std::nullopt;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return std::nullopt;
  if (failure) {
    editFailure = failure;
    setError(L(QStringLiteral("편집하지 못했습니다 — {0}"), describe(failure)));
    const QString code = WindowErrors::serverCode(failure);
    if (target && target->bound && opened_ && opened_->id == target->id &&
        (code == QLatin1String("NOT_FOUND") || code == QLatin1String("FORBIDDEN"))) {
      // The server no longer takes this member's edits of the project: the window reads it again
      // to learn what is left (fewer rights, or none).
      QMetaObject::invokeMethod(
          this,
          [self, id = target->id, name = opened_->name] {
            if (self && self->opened() && self->opened()->id == id && !self->opened()->gone) self->open(id, name);
          },
          Qt::QueuedConnection);
    }
    // The server holds a change the core refused: the window must not go on without it.
    if (applying) co_await reconcile(*target);
    co_return std::nullopt;
  }
  if (!result) co_return std::nullopt;
  if (result->revision) raiseRevision(*target, *result->revision);
  // An edit that changed nothing left no step in the core, so none on the stack either.
  if (result->label && result->model && !groupingUndo) registerUndo(*result->label);
  co_await changed(result->model, result->diagrams, result->models, result->state, result->focus);
  if (!self) co_return std::nullopt;
  if (target->bound && editsPending_ == 1) {
    std::optional<CoreEngine::EditState> state;
    try {
      state = co_await engine->markSaved();
    } catch (...) {
    }
    if (!self) co_return std::nullopt;
    setEditState(state);
  }
  if (notice_ == EditRules::uploadingNotice()) setNotice(std::nullopt);
  setError(std::nullopt);
  co_return result;
}

// The history of a server project seen from the window: which project's history it may show,
// whether that history may be written to, a past revision opened read-only, a past revision laid
// over the current drawing, and the restore to a past revision (one more edit, never a rewrite).
#include "History/WindowHistory.h"

#include "Window/AppModel.h"

#include "Window/WindowError.h"

#include "KestrovaServer/KestrovaClient.h"
#include "KestrovaServer/Words.h"

using WindowErrors::describe;

namespace {
const QString kRestoreOp = QStringLiteral("restoreRevision");

// The restore's body for a window without a core: no client id, no running number.
QByteArray bareRestoreBody(std::int64_t revision) {
  const nlohmann::json body = {{"op", kRestoreOp.toStdString()}, {"args", nlohmann::json::array({revision})}, {"client", ""}};
  return QByteArray::fromStdString(body.dump());
}

// Built outside the coroutines: the compiler cannot keep a braced list alive across an await.
CoreEngine::EditArgs restoreArgs(std::int64_t revision) { return {nlohmann::json(revision)}; }

// The same for the past revision: braced inside the awaited call, it was destroyed twice, and the
// window's own copy of its access list was freed under it.
PastRevision pastRevision(const QString& projectId, const QString& name, std::int64_t revision, const QStringList& access) {
  return {projectId, name, revision, access};
}
} // namespace

WindowHistory::WindowHistory(AppModel& model) : model_(model) {}

const std::optional<ComparedRevision>& WindowHistory::compared() const { return compared_; }

void WindowHistory::setCompared(std::optional<ComparedRevision> value) {
  if (compared_ == value) return;
  compared_ = std::move(value);
  emit model_.comparedChanged();
}

std::optional<QString> WindowHistory::project() const {
  const auto& past = model_.past();
  const auto& opened = model_.opened();
  if (past) return past->projectId;
  if (opened && opened->revision && !opened->gone && !opened->id.startsWith(QLatin1String("new:")) &&
      !opened->access.contains(QStringLiteral("part")))
    return opened->id;
  return std::nullopt;
}

bool WindowHistory::writable() const {
  const auto& past = model_.past();
  const auto& opened = model_.opened();
  if (past) return past->access.contains(QStringLiteral("saveOwner"));
  return opened && opened->access.contains(QStringLiteral("saveOwner")) && !model_.readOnlyCopy();
}

QCoro::Task<void> WindowHistory::openPast(QString projectId, QString name, std::int64_t revision) {
  // The model (and with it this part) may go at any await: only `self` is touched after one.
  QPointer<AppModel> self(&model_);
  const auto client = self->account().client();
  if (!client) co_return;
  self->setBusy(true);
  self->say(L(QStringLiteral("서버가 r{0} 판을 만들어 보내는 중…"), QString::number(revision)));
  std::optional<ProjectFile> file;
  try {
    file = co_await client->revisionFile(projectId, revision);
  } catch (...) {
    if (!self) co_return;
    self->setError(describe(std::current_exception()));
    self->setBusy(false);
    co_return;
  }
  if (!self) co_return;
  PastRevision past = pastRevision(projectId, name, revision, file->access());
  co_await self->openBytesAsPast(file->bytes(), std::move(past));
  if (self) self->setBusy(false);
}

QCoro::Task<void> WindowHistory::compare(std::optional<std::int64_t> revision, QString label) {
  QPointer<AppModel> self(&model_);
  if (!self->engine()) co_return;
  const std::shared_ptr<CoreEngine> engine = self->engine();
  const auto client = self->account().client();
  const std::optional<QString> project = self->historyProject();
  const auto failed = [self](std::exception_ptr failure) {
    if (self) self->setError(L(QStringLiteral("비교할 판을 받지 못했습니다 — {0}"), describe(failure)));
  };
  if (!revision || !client || !project) {
    try {
      co_await engine->compare(std::nullopt);
    } catch (...) {
      failed(std::current_exception());
      co_return;
    }
    if (!self) co_return;
    self->setCompared(std::nullopt);
    self->redrawScene();
    co_return;
  }
  self->say(L(QStringLiteral("비교할 r{0} 판을 받는 중…"), QString::number(*revision)));
  try {
    const ProjectFile file = co_await client->revisionFile(*project, *revision);
    if (!self) co_return;
    co_await engine->compare(file.bytes());
  } catch (...) {
    failed(std::current_exception());
    co_return;
  }
  if (!self) co_return;
  self->setCompared(ComparedRevision{*revision, label});
  self->say(L(QStringLiteral("비교: {0} → 지금 — 초록 더해짐 · 주황 바뀜 · 빨강 점선 지워짐"), label));
  self->redrawScene();
}

QCoro::Task<void> WindowHistory::askRestore(std::int64_t revision) {
  QPointer<AppModel> self(&model_);
  const QString question = L(QStringLiteral("프로젝트를 r{0} 판과 같게 되돌릴까요? 그 뒤의 편집도 기록에 그대로 남고, "
                                            "되돌리기도 편집 하나라 실행 취소로 되돌릴 수 있습니다."),
                             QString::number(revision));
  if (!self->confirm(question, L(QStringLiteral("되돌리기"))) || !self) co_return;
  co_await self->restore(revision);
}

QCoro::Task<bool> WindowHistory::restore(std::int64_t revision) {
  QPointer<AppModel> self(&model_);
  if (!self->historyWritable()) co_return false;
  const QString number = QString::number(revision);
  const auto client = self->account().client();
  if (self->past() && client) {
    // The past revision's window has no copy of the current model: the server restores, and the
    // window then opens what the project now is.
    const PastRevision past = *self->past();
    try {
      QByteArray body;
      if (const std::shared_ptr<CoreEngine> engine = self->engine()) {
        // With the core's client id and running number, so that a resent request is the same edit.
        body = co_await engine->opBody(kRestoreOp, restoreArgs(revision));
      } else {
        body = bareRestoreBody(revision);
      }
      if (!self) co_return false;
      co_await client->op(past.projectId, body);
    } catch (...) {
      if (self) self->setError(L(QStringLiteral("되돌리지 못했습니다 — {0}"), describe(std::current_exception())));
      co_return false;
    }
    if (!self) co_return false;
    co_await self->open(past.projectId, past.name);
    if (!self) co_return true;
    self->say(L(QStringLiteral("r{0} 판으로 되돌렸습니다 — 지금 판을 열었습니다."), number));
    co_return true;
  }

  const bool wasEditing = self->editing();
  if (!wasEditing) self->setEditing(true);
  const std::optional<std::int64_t> before = self->opened() ? self->opened()->revision : std::nullopt;
  const std::optional<CoreEngine::Applied> result = co_await self->run(kRestoreOp, restoreArgs(revision));
  if (!self) co_return false;
  if (!result) {
    if (!wasEditing) self->setEditing(false);
    co_return false;
  }
  if (self->compared()) {
    co_await self->compare(std::nullopt, QString());
    if (!self) co_return true;
  }
  if (result->revision && result->revision != before)
    self->say(L(QStringLiteral("r{0} 판으로 되돌렸습니다 — 실행 취소로 되돌릴 수 있습니다."), number));
  else
    self->say(L(QStringLiteral("지금과 r{0} 판이 같아 바꿀 것이 없습니다."), number));
  if (!wasEditing) self->setEditing(false);
  co_return true;
}

// The history of a server project seen from the window: which project's history it may show,
// whether that history may be written to, a past revision opened read-only, a past revision laid
// over the current drawing, and the restore to a past revision (one more edit, never a rewrite).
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

std::optional<QString> AppModel::historyProject() const {
  if (past_) return past_->projectId;
  if (opened_ && opened_->revision && !opened_->gone && !opened_->id.startsWith(QLatin1String("new:")) &&
      !opened_->access.contains(QStringLiteral("part")))
    return opened_->id;
  return std::nullopt;
}

bool AppModel::historyWritable() const {
  if (past_) return past_->access.contains(QStringLiteral("saveOwner"));
  return opened_ && opened_->access.contains(QStringLiteral("saveOwner")) && !readOnlyCopy_;
}

QCoro::Task<void> AppModel::openPast(QString projectId, QString name, std::int64_t revision) {
  const auto client = account_.client();
  if (!client) co_return;
  QPointer<AppModel> self(this);
  setBusy(true);
  say(L(QStringLiteral("서버가 r{0} 판을 만들어 보내는 중…"), QString::number(revision)));
  std::optional<ProjectFile> file;
  try {
    file = co_await client->revisionFile(projectId, revision);
  } catch (...) {
    if (!self) co_return;
    setError(describe(std::current_exception()));
    setBusy(false);
    co_return;
  }
  if (!self) co_return;
  PastRevision past = pastRevision(projectId, name, revision, file->access());
  co_await openBytesAsPast(file->bytes(), std::move(past));
  if (self) setBusy(false);
}

QCoro::Task<void> AppModel::compare(std::optional<std::int64_t> revision, QString label) {
  if (!engine_) co_return;
  QPointer<AppModel> self(this);
  const std::shared_ptr<CoreEngine> engine = engine_;
  const auto client = account_.client();
  const std::optional<QString> project = historyProject();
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
    setCompared(std::nullopt);
    redrawScene();
    co_return;
  }
  say(L(QStringLiteral("비교할 r{0} 판을 받는 중…"), QString::number(*revision)));
  try {
    const ProjectFile file = co_await client->revisionFile(*project, *revision);
    if (!self) co_return;
    co_await engine->compare(file.bytes());
  } catch (...) {
    failed(std::current_exception());
    co_return;
  }
  if (!self) co_return;
  setCompared(Compared{*revision, label});
  say(L(QStringLiteral("비교: {0} → 지금 — 초록 더해짐 · 주황 바뀜 · 빨강 점선 지워짐"), label));
  redrawScene();
}

QCoro::Task<void> AppModel::askRestore(std::int64_t revision) {
  QPointer<AppModel> self(this);
  const QString question = L(QStringLiteral("프로젝트를 r{0} 판과 같게 되돌릴까요? 그 뒤의 편집도 기록에 그대로 남고, "
                                            "되돌리기도 편집 하나라 실행 취소로 되돌릴 수 있습니다."),
                             QString::number(revision));
  if (!confirm(question, L(QStringLiteral("되돌리기"))) || !self) co_return;
  co_await restore(revision);
}

QCoro::Task<bool> AppModel::restore(std::int64_t revision) {
  if (!historyWritable()) co_return false;
  QPointer<AppModel> self(this);
  const QString number = QString::number(revision);
  const auto client = account_.client();
  if (past_ && client) {
    // The past revision's window has no copy of the current model: the server restores, and the
    // window then opens what the project now is.
    const PastRevision past = *past_;
    try {
      QByteArray body;
      if (engine_) {
        // With the core's client id and running number, so that a resent request is the same edit.
        body = co_await engine_->opBody(kRestoreOp, restoreArgs(revision));
      } else {
        body = bareRestoreBody(revision);
      }
      if (!self) co_return false;
      co_await client->op(past.projectId, body);
    } catch (...) {
      if (self) setError(L(QStringLiteral("되돌리지 못했습니다 — {0}"), describe(std::current_exception())));
      co_return false;
    }
    if (!self) co_return false;
    co_await open(past.projectId, past.name);
    if (!self) co_return true;
    say(L(QStringLiteral("r{0} 판으로 되돌렸습니다 — 지금 판을 열었습니다."), number));
    co_return true;
  }

  const bool wasEditing = editing_;
  if (!wasEditing) setEditing(true);
  const std::optional<std::int64_t> before = opened_ ? opened_->revision : std::nullopt;
  const std::optional<CoreEngine::Applied> result = co_await run(kRestoreOp, restoreArgs(revision));
  if (!self) co_return false;
  if (!result) {
    if (!wasEditing) setEditing(false);
    co_return false;
  }
  if (compared_) {
    co_await compare(std::nullopt, QString());
    if (!self) co_return true;
  }
  if (result->revision && result->revision != before)
    say(L(QStringLiteral("r{0} 판으로 되돌렸습니다 — 실행 취소로 되돌릴 수 있습니다."), number));
  else
    say(L(QStringLiteral("지금과 r{0} 판이 같아 바꿀 것이 없습니다."), number));
  if (!wasEditing) setEditing(false);
  co_return true;
}

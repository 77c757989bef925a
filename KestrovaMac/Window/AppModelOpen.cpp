// Opening projects into the window: a server project, a local file, a past revision, a
// server-signed file, the Open command and the recent entries; the project's server companions
// (working copy, live channel); closing a project with unsaved edits.
#include "Window/AppModel.h"

#include "Window/FileIO.h"
#include "Window/OpenBusy.h"
#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include <QFileInfo>

using WindowErrors::describe;

AppModel::OpenBusy::OpenBusy(AppModel& model) : model_(&model) {
  ++model.opensBusy_;
  model.setBusy(true);
}

AppModel::OpenBusy::~OpenBusy() {
  if (model_ && --model_->opensBusy_ == 0) model_->setBusy(false);
}

QCoro::Task<void> AppModel::open(QString projectId, QString name) {
  if (!account_.client()) co_return;
  QPointer<AppModel> self(this);
  if (!co_await mayReplace() || !self) co_return;
  co_await download(std::move(projectId), std::move(name));
}

QCoro::Task<void> AppModel::download(QString projectId, QString name) {
  const auto client = account_.client();
  if (!client) co_return;
  QPointer<AppModel> self(this);
  const std::int64_t ticket = ++opening;
  const OpenBusy busy(*this);
  std::exception_ptr failure;
  try {
    const ProjectFile file = co_await client->projectFile(projectId);
    if (!self || !newest(ticket)) co_return; // a newer open owns the window
    co_await read(file.bytes(), projectId, name, file.revision(), file.access(), ticket);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !newest(ticket)) co_return;
  if (failure) {
    const bool missing = WindowErrors::serverCode(failure) == QLatin1String("NOT_FOUND");
    if (missing) forget(projectId);
    // The project the window shows is no longer there for the member: the window keeps it.
    if (missing && opened_ && opened_->id == projectId && opened_->revision && !past_) loseProject();
    else setError(describe(failure));
  }
}

void AppModel::loseProject() {
  stopLive();
  setEditing(false);
  auto lost = *opened_;
  lost.gone = true;
  // Edits made through the window's own working copy never reached the project: they stay the
  // member's to keep as a file.
  const bool ownEdits = scratch && editState_ && editState_->edits > 0;
  lost.access = ownEdits ? QStringList{QStringLiteral("saveOwn")} : QStringList{};
  setOpened(std::move(lost));
  setSelection(std::nullopt); // choosing the project again reads it again
  setError(ownEdits ? L(QStringLiteral("「{0}」을(를) 더 볼 수 없습니다 — 공유가 거두어졌거나 프로젝트가 지워졌습니다. "
                                       "이 창에서 고친 내용은 「사본 저장」으로 파일에 남길 수 있습니다."),
                        opened_->name)
                    : L(QStringLiteral("「{0}」을(를) 더 볼 수 없습니다 — 공유가 거두어졌거나 프로젝트가 지워졌습니다. "
                                       "창에는 마지막으로 받은 내용이 보기 전용으로 남습니다."),
                        opened_->name));
}

QCoro::Task<void> AppModel::openLocal(QString path) {
  QPointer<AppModel> self(this);
  if (!co_await mayReplace() || !self) co_return;
  const std::int64_t ticket = ++opening;
  const OpenBusy busy(*this);
  const QString target = QFileInfo(path).absoluteFilePath();
  std::exception_ptr failure;
  bool took = false;
  try {
    const QByteArray bytes = co_await FileIO::readWhole(target, WindowRules::maxProjectFileBytes);
    if (!self || !newest(ticket)) co_return;
    took = co_await read(bytes, target, WindowRules::baseName(target), std::nullopt, {}, ticket);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !newest(ticket)) co_return;
  if (failure) setError(describe(failure));
  else if (took) setSelection(QStringLiteral("local:") + target);
}

QCoro::Task<void> AppModel::openBytesAsPast(QByteArray bytes, PastRevision past) {
  QPointer<AppModel> self(this);
  if (!co_await mayReplace() || !self) co_return;
  const std::int64_t ticket = ++opening;
  pendingPast = past;
  std::exception_ptr failure;
  try {
    co_await read(std::move(bytes), WindowRules::pastId(past.projectId, past.revision), past.name, std::nullopt, {},
                  ticket);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !newest(ticket)) co_return;
  if (failure) {
    pendingPast.reset();
    setError(describe(failure));
  } else {
    setNotice(std::nullopt); // it held the download's progress
  }
}

QCoro::Task<void> AppModel::openFile(QString path) {
  switch (WindowRules::fileKind(path)) {
  case WindowRules::FileKind::kest: co_await openKest(path); break;
  case WindowRules::FileKind::erwin:
    if (openErwin) co_await openErwin(path);
    break;
  case WindowRules::FileKind::project: co_await openLocal(path); break;
  }
}

QCoro::Task<void> AppModel::openKest(QString path) {
  const auto client = account_.client();
  if (!client) {
    setError(L(QStringLiteral(".kest 는 그 파일을 만든 서버에 로그인해야 열립니다")));
    co_return;
  }
  QPointer<AppModel> self(this);
  setBusy(true);
  try {
    const QByteArray bytes = co_await FileIO::readWhole(path, WindowRules::maxProjectFileBytes);
    if (!self) co_return;
    const UploadedProject made = co_await client->uploadKest(bytes, QFileInfo(path).fileName());
    if (!self) co_return;
    kestFiles.insert(made.projectId, QFileInfo(path).absoluteFilePath());
    if (account_.refreshLists) co_await account_.refreshLists(*this);
    if (!self) co_return;
    setSelection(made.projectId);
    say(L(QStringLiteral(".kest 를 서버 프로젝트로 열었습니다 — {0}"), made.name));
  } catch (...) {
    if (!self) co_return;
    setError(describe(std::current_exception()));
  }
  setBusy(false);
}

void AppModel::chooseFile() {
  if (!asks.openPanel) return;
  if (const auto path = asks.openPanel()) openFile(*path);
}

void AppModel::reopen(const RecentFile& entry) {
  if (entry.kind != RecentFile::Kind::local) {
    if (account_.client()) setSelection(entry.id);
    else setError(L(QStringLiteral("서버 프로젝트는 로그인해야 열립니다")));
    return;
  }
  if (QFileInfo::exists(entry.id)) setSelection(QStringLiteral("local:") + entry.id);
  else setError(L(QStringLiteral("파일이 없습니다 — {0} (옮겼거나 지웠으면 「열기…」로 다시 여세요)"), entry.id));
}

void AppModel::dropScratch() {
  const auto client = account_.client();
  if (!scratch || !client) return;
  const QString id = scratch->id;
  scratch.reset();
  [](std::shared_ptr<KestrovaClient> client, QString id) -> QCoro::Task<void> {
    try {
      co_await client->deleteProject(id);
    } catch (...) {
      // the server's trash rules take a working copy it could not delete now
    }
  }(client, id);
}

// The window's commands reach the edit pipeline through these hooks.
EditLink AppModel::editLink() {
  QPointer<AppModel> self(this);
  EditLink link;
  link.run = [self](QString op, CoreEngine::EditArgs args) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
    if (!self) return []() -> QCoro::Task<std::optional<CoreEngine::Applied>> { co_return std::nullopt; }();
    return self->run(std::move(op), std::move(args));
  };
  link.settled = [self]() -> QCoro::Task<void> {
    if (!self) return []() -> QCoro::Task<void> { co_return; }();
    return self->enqueueStep([]() -> QCoro::Task<void> { co_return; });
  };
  return link;
}

void AppModel::stopLive() {
  if (live) live->stop();
  live.reset();
  setPeers({});
  setLiveState(std::nullopt);
}

void AppModel::startLive() {
  const auto client = account_.client();
  if (!client || !opened_ || !opened_->revision || !engine_ || !liveStarter) return;
  stopLive(); // never two channels for one window
  live = liveStarter(LiveStart{client, opened_->id, *opened_->revision, engine_->clientId()});
  sendPresence();
}

bool AppModel::hasUnsavedEdits() const {
  if (opened_ && opened_->gone) return scratch && editState_ && editState_->edits > 0;
  return opened_ && !opened_->revision && !past_ && editState_ && editState_->dirty;
}

QCoro::Task<bool> AppModel::mayReplace() {
  if (!hasUnsavedEdits()) co_return true;
  QPointer<AppModel> self(this);
  const QString name = opened_->name;
  const UnsavedAnswer answer = asks.unsaved ? asks.unsaved(name) : UnsavedAnswer::cancel;
  bool kept = answer == UnsavedAnswer::cancel;
  if (answer == UnsavedAnswer::save) {
    co_await save();
    if (!self) co_return false;
    kept = hasUnsavedEdits(); // the save did not happen: keep the project
  }
  if (kept && self) {
    // The navigator moved to what was asked for; it goes back to the project that stays.
    if (opened_ && opened_->isLocalFile()) setSelection(QStringLiteral("local:") + opened_->id);
    else setSelection(std::nullopt);
  }
  co_return !kept;
}

QCoro::Task<bool> AppModel::closeProject() {
  QPointer<AppModel> self(this);
  const std::optional<QString> before = error_;
  if (!co_await mayReplace() || !self) co_return false;
  ++opening; // an open still under way no longer lands in this window
  ++switches_;
  stopLive();
  dropScratch();
  setOpened(std::nullopt);
  setPast(std::nullopt);
  pendingPast.reset();
  setReadOnlyCopy(false);
  setScene(nullptr);
  sceneKey.reset();
  wantedKey.reset();
  sceneLines.clear();
  setDiagramId(std::nullopt);
  setSelectedShape(std::nullopt);
  setInspectedNode(std::nullopt);
  setInspected(std::nullopt);
  setFound(std::nullopt);
  setTree({});
  setTreeOpen({});
  forgetThumbs();
  setEditState(std::nullopt);
  setEditing(false);
  setSelection(std::nullopt);
  projectInfoId.reset();
  // A message about the closed project no longer applies; left, it would read as why none opened.
  // One given while the close waited (a session that ended, say) is newer, and stays.
  if (error_ == before) setError(std::nullopt);
  setBusy(false);
  co_return true;
}

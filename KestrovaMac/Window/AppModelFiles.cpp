// Save, Save a Copy, upload and save-to-own, with the two helpers every export uses: the save
// panel and the file writer. Every write goes through QSaveFile: a write that fails leaves the
// old file whole, and there is no second, in-place attempt that could truncate it.
#include "Window/AppModel.h"

#include "Window/FileIO.h"
#include "Window/WindowError.h"
#include "Window/WindowRules.h"

#include "KestrovaServer/Words.h"

#include <QFileInfo>

using WindowErrors::describe;

namespace {
bool isKest(const QString& path) { return QFileInfo(path).suffix().toLower() == QLatin1String("kest"); }
} // namespace

std::optional<QString> AppModel::savePanel(const QString& name, const QStringList& extensions, const QString& folder) {
  if (!asks.savePanel) return std::nullopt;
  return asks.savePanel(name, extensions, folder);
}

bool AppModel::write(const QByteArray& data, const QString& path) {
  if (const auto failure = FileIO::writeAtomically(path, data)) {
    setError(*failure);
    return false;
  }
  setLastWritten(path);
  say(L(QStringLiteral("저장했습니다 — {0}"), QFileInfo(path).fileName()));
  return true;
}

bool AppModel::writeFile(const QByteArray& data, const QString& path) {
  if (const auto failure = FileIO::writeAtomically(path, data)) {
    setError(L(QStringLiteral("저장하지 못했습니다 — {0}"), *failure));
    return false;
  }
  setLastWritten(QFileInfo(path).absoluteFilePath());
  say(L(QStringLiteral("저장했습니다 — {0}"), QFileInfo(path).fileName()));
  return true;
}

QCoro::Task<void> AppModel::settled() {
  if (edits.settled) co_await edits.settled();
}

QCoro::Task<void> AppModel::savedHere() {
  if (!engine_) co_return;
  QPointer<AppModel> self(this);
  const auto engine = engine_;
  try {
    const auto state = co_await engine->markSaved();
    if (self) setEditState(state);
  } catch (...) {
  }
}

QCoro::Task<bool> AppModel::saveVpp(QString path) {
  if (!opened_) co_return false;
  QPointer<AppModel> self(this);
  const auto client = account_.client();
  try {
    if (opened_->revision && client && !opened_->gone) {
      const QString id = opened_->id;
      co_await settled();
      if (!self) co_return false;
      const ProjectFile file = co_await client->projectFile(id);
      if (!self) co_return false;
      co_return writeFile(file.bytes(), path);
    }
    QByteArray bytes = opened_->bytes;
    if (((editState_ && editState_->edits > 0) || scratch) && engine_) {
      const auto engine = engine_;
      bytes = co_await engine->exportVpp();
      if (!self) co_return false;
    }
    co_return writeFile(bytes, path);
  } catch (...) {
    if (self) setError(describe(std::current_exception()));
  }
  co_return false;
}

QCoro::Task<bool> AppModel::saveKest(QString path) {
  const auto client = account_.client();
  if (!opened_ || !client) {
    setError(L(QStringLiteral(".kest 로 저장하려면 서버에 로그인해야 합니다 — 프로젝트 파일로는 저장할 수 있습니다")));
    co_return false;
  }
  QPointer<AppModel> self(this);
  // The project the file was asked for: once another is read, nothing of this one (least of all
  // a working copy made for it) may land on that one.
  const std::int64_t readAt = switches_;
  auto same = [&] { return self && switches_ == readAt; };
  setBusy(true);
  bool ok = false;
  try {
    co_await settled();
    if (same()) {
      std::optional<QString> id;
      if (opened_->revision) {
        id = opened_->id;
      } else {
        // The signed file is made by the server: a project without one gets its working copy.
        const auto target = co_await editTarget(true);
        if (target && same()) id = target->id;
      }
      if (id) {
        const QByteArray bytes = co_await client->kest(*id);
        if (same()) ok = writeFile(bytes, path);
      }
    }
  } catch (...) {
    if (same()) setError(describe(std::current_exception()));
  }
  if (self) setBusy(false);
  co_return ok;
}

QCoro::Task<bool> AppModel::saveAs(QString path) {
  auto saving = isKest(path) ? saveKest(path) : saveVpp(path);
  co_return co_await saving;
}

QCoro::Task<void> AppModel::save() {
  if (!opened_) co_return;
  if (past_ || opened_->gone) {
    co_await saveCopy();
    co_return;
  }
  QPointer<AppModel> self(this);
  const QString id = opened_->id;
  // A save that ended after another project was read says nothing about the one now shown.
  const std::int64_t readAt = switches_;
  auto done = [&](bool ok) -> QCoro::Task<bool> {
    if (!ok || !self || switches_ != readAt) co_return false;
    co_await savedHere();
    co_return true;
  };
  if (!opened_->revision) {
    if (saveTargets.contains(id)) {
      const bool ok = co_await saveAs(saveTargets.value(id));
      co_await done(ok);
      co_return;
    }
    if (opened_->isNew()) {
      // A new project lives on the server as its working copy: Save keeps it there as a project
      // of its own, with every edit so far as its revisions; no file is asked for.
      const bool kept = co_await upload();
      if (kept && self && switches_ == readAt && opened_ && opened_->revision)
        say(L(QStringLiteral("서버에 저장했습니다 — {0} (r{1})"), opened_->name, *opened_->revision));
      co_return;
    }
    const SaveKind kind = asks.saveKind ? asks.saveKind(QFileInfo(id).fileName(), account_.client() != nullptr)
                                        : SaveKind::cancel;
    if (kind == SaveKind::signedFile) {
      const auto chosen = savePanel(WindowRules::baseName(id) + QStringLiteral(".kest"), {QStringLiteral("kest")},
                                    QFileInfo(id).absolutePath());
      if (!chosen) co_return;
      const bool ok = co_await saveKest(*chosen);
      if (co_await done(ok)) saveTargets.insert(id, *chosen);
    } else if (kind == SaveKind::overwrite) {
      const bool ok = co_await saveVpp(id);
      if (co_await done(ok)) saveTargets.insert(id, id);
    }
    co_return;
  }
  const QString target = kestFiles.value(id, saveTargets.value(id));
  if (target.isEmpty()) {
    say(L(QStringLiteral("서버에 저장돼 있습니다 — 편집할 때마다 서버에 바로 저장됩니다(r{0})"), *opened_->revision));
    co_return;
  }
  if (!may(QStringLiteral("saveOwn"))) {
    setError(L(QStringLiteral("저장 권한이 없습니다 — 공유한 사람에게 「본인 저장소에 저장」 권한을 받아야 합니다")));
    co_return;
  }
  const bool ok = co_await saveKest(target);
  co_await done(ok);
}

QCoro::Task<void> AppModel::saveCopy() {
  if (!opened_ || !may(QStringLiteral("saveOwn"))) co_return;
  if (opened_->gone) {
    // Only the window's own edits are left to keep, and only as a project file: the server signs
    // nothing of a project the member may not read. Once written, nothing is left unsaved.
    QPointer<AppModel> self(this);
    const auto chosen = savePanel(WindowRules::safeFileName(opened_->name) + QStringLiteral(".vpp"), {QStringLiteral("vpp")});
    if (chosen && co_await saveVpp(*chosen) && self) dropScratch();
    co_return;
  }
  const QString base = opened_->isLocalFile() && !past_ ? WindowRules::baseName(opened_->id)
                                                        : WindowRules::safeFileName(opened_->name);
  const auto chosen = savePanel(base + QStringLiteral(".kest"), {QStringLiteral("kest"), QStringLiteral("vpp")});
  if (!chosen) co_return;
  // Only ".vpp" writes the project file; any other name gets the server-signed one.
  auto saving = QFileInfo(*chosen).suffix().toLower() == QLatin1String("vpp") ? saveVpp(*chosen) : saveKest(*chosen);
  co_await saving;
}

QCoro::Task<bool> AppModel::upload() {
  const auto client = account_.client();
  if (!opened_ || opened_->revision || !client) co_return false;
  QPointer<AppModel> self(this);
  const QString id = opened_->id;
  auto same = [&] { return self && opened_ && opened_->id == id; };
  setBusy(true);
  bool viaCopy = false;
  try {
    if (scratch) {
      co_await settled();
      if (!same()) {
        if (self) setBusy(false);
        co_return false;
      }
    }
    // Without its working copy now (the edits found it out of step and let it go), the project
    // goes up from the core as it stands.
    if (scratch) {
      viaCopy = true;
      // Taken once every edit has landed: the kept project's revision is the last one the window
      // applied, so its live channel starts right after it and replays none of this window's edits.
      const WorkingCopy copy = *scratch;
      const QString kept = co_await client->keep(copy.id, opened_->name);
      if (!same()) {
        if (self) setBusy(false);
        co_return false;
      }
      scratch.reset();
      OpenedProject now = *opened_;
      now.id = kept;
      now.revision = copy.revision;
      now.access = ownerAccess();
      setOpened(now);
    } else {
      QByteArray bytes = opened_->bytes;
      if (editState_ && editState_->edits > 0 && engine_) {
        const auto engine = engine_;
        bytes = co_await engine->exportVpp();
        if (!same()) {
          if (self) setBusy(false);
          co_return false;
        }
      }
      std::optional<QString> name;
      QString fileName;
      if (past_) {
        name = WindowRules::pastUploadName(past_->name, past_->revision);
        fileName = WindowRules::safeFileName(*name) + QStringLiteral(".vpp");
      } else if (opened_->isNew()) {
        fileName = WindowRules::safeFileName(opened_->name) + QStringLiteral(".vpp");
      } else {
        fileName = QFileInfo(id).fileName();
      }
      const UploadedProject made = co_await client->upload(bytes, fileName, name);
      if (!same()) {
        if (self) setBusy(false);
        co_return false;
      }
      setPast(std::nullopt);
      OpenedProject now = *opened_;
      now.id = made.projectId;
      now.name = made.name;
      now.revision = made.revision;
      now.access = ownerAccess();
      now.bytes = bytes;
      setOpened(now);
    }
  } catch (...) {
    if (!self) co_return false;
    setError(describe(std::current_exception()));
    setBusy(false);
    co_return false;
  }
  std::optional<CoreEngine::EditState> state;
  if (engine_) {
    const auto engine = engine_;
    try {
      state = co_await engine->markSaved();
    } catch (...) {
    }
    if (!self) co_return false;
  }
  setEditState(state);
  startLive();
  if (account_.refreshLists) {
    co_await account_.refreshLists(*this);
    if (!self) co_return false;
  }
  setSelection(opened_->id);
  say(viaCopy ? L(QStringLiteral("서버에 올렸습니다 — {0} (지금까지의 편집 포함)"), opened_->name)
           : L(QStringLiteral("서버에 올렸습니다 — {0}"), opened_->name));
  setBusy(false);
  co_return true;
}

QCoro::Task<void> AppModel::saveToOwn() {
  const auto client = account_.client();
  if (!opened_ || !opened_->revision || opened_->access.contains(QStringLiteral("owner")) ||
      !may(QStringLiteral("saveOwn")) || !client)
    co_return;
  QPointer<AppModel> self(this);
  setBusy(true);
  try {
    const ProjectFile file = co_await client->projectFile(opened_->id);
    if (!self) co_return;
    // Named outside the co_await: g++ 12 destroys a conditional's temporary in one twice.
    const QString fileName = WindowRules::safeFileName(opened_ ? opened_->name : QString()) + QStringLiteral(".vpp");
    const UploadedProject made = co_await client->upload(file.bytes(), fileName, std::nullopt);
    if (!self) co_return;
    if (account_.refreshLists) {
      co_await account_.refreshLists(*this);
      if (!self) co_return;
    }
    setSelection(made.projectId);
    say(L(QStringLiteral("내 프로젝트로 저장했습니다 — {0}"), made.name));
  } catch (...) {
    if (!self) co_return;
    setError(describe(std::current_exception()));
  }
  setBusy(false);
}

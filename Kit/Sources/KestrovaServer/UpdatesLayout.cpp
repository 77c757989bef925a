// The installed layout: <root>/versions/<build>/ per copy and <root>/current naming the one in
// use. An installation unpacks afresh beside the others and swaps `current` in one rename.
#include "KestrovaServer/Updates.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUuid>

#include <cstdio>
#include <unistd.h>

namespace Updates {

// Works back from the resolved program path: /opt/k/versions/123456789012/bin/app gives root
// /opt/k and that build. A file that does not exist has no canonical path and gives nothing.
std::optional<Layout> layoutOf(const QString& executable) {
  const QFileInfo exe(executable);
  const QString real = exe.canonicalFilePath();
  if (real.isEmpty()) return std::nullopt;
  QDir bin = QFileInfo(real).dir();
  if (bin.dirName() != QLatin1String("bin")) return std::nullopt;
  QDir copy = bin;
  if (!copy.cdUp()) return std::nullopt;
  QDir versions = copy;
  if (!versions.cdUp() || versions.dirName() != QLatin1String("versions")) return std::nullopt;
  QDir root = versions;
  if (!root.cdUp()) return std::nullopt;
  const QFileInfo current(root.filePath(QStringLiteral("current")));
  // The copy must be the one `current` resolves to. After install() swaps the link, the old copy
  // still running no longer has a layout, so a second install from it is refused.
  if (!current.isSymLink() || current.canonicalFilePath() != copy.canonicalPath()) return std::nullopt;
  return Layout{root.absolutePath(), copy.dirName()};
}

// Gives the reason for the user, or nothing when replacing is possible. install() relies on the
// latter meaning that layoutOf() succeeded.
std::optional<QString> cannotReplace(const QString& executable) {
  const std::optional<Layout> layout = layoutOf(executable);
  if (!layout)
    return L(QStringLiteral("설치 폴더(…/versions/<빌드>/bin) 밖에서 연 앱입니다 — 새 판을 받아 풀어 쓰거나 설치 폴더에서 다시 여세요."));
  // The trailing slash keeps a folder like /usrdata from matching, while /usr/local does.
  if (layout->root == QLatin1String("/usr") || layout->root.startsWith(QLatin1String("/usr/")))
    return L(QStringLiteral("시스템 폴더({0})에 설치된 앱은 시스템의 패키지 관리자로 업데이트하세요."), layout->root);
  const QString versions = QDir(layout->root).filePath(QStringLiteral("versions"));
  const QStorageInfo volume(layout->root);
  if (volume.isValid() && volume.isReadOnly())
    return L(QStringLiteral("읽기 전용 볼륨({0})에서 연 앱입니다 — 쓸 수 있는 폴더에 풀어 다시 열면 업데이트할 수 있습니다."), layout->root);
  // Both folders are needed: the trial file and the link go into the root, the new copy into
  // versions.
  if (::access(QFile::encodeName(layout->root).constData(), W_OK) != 0 ||
      ::access(QFile::encodeName(versions).constData(), W_OK) != 0)
    return L(QStringLiteral("이 계정은 {0} 에 쓸 수 없습니다 — 그 폴더에 쓸 수 있는 계정으로 새 판을 풀어 넣어 주세요."), layout->root);
  return std::nullopt;
}

QString trialFile(const QString& root) { return QDir(root).filePath(QStringLiteral("trial")); }

// Removes the trial file that install() left. True only if there was one to remove, so a second
// call after the same update gives false.
bool cameUp(const QString& executable) {
  const std::optional<Layout> layout = layoutOf(executable);
  return layout && QFile::remove(trialFile(layout->root));
}

QString gaveWayFile(const QString& root) { return QDir(root).filePath(QStringLiteral("gave-way")); }

std::optional<QString> takeGaveWay(const QString& executable) {
  const std::optional<Layout> layout = layoutOf(executable);
  if (!layout) return std::nullopt;
  QFile file(gaveWayFile(layout->root));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString build = QString::fromLatin1(file.read(64)).trimmed();
  file.close();
  // Removed before the content is judged, so the note is reported once at most and a malformed one
  // does not come back at each start.
  file.remove();
  if (!validBuild(build)) return std::nullopt;
  return build;
}

// Unpacks, checks, moves the copy into place, writes the trial file, swaps `current`, then cleans
// up. Failures before the swap throw with `current` untouched.
void install(const QString& archive, const Release& release, const QString& executable) {
  // Whatever was staged earlier is taken on trust of nothing: the archive and the place are
  // checked again now.
  checkArchive(archive, release);
  if (const std::optional<QString> why = cannotReplace(executable)) throw Failure(Failure::Kind::install, *why);
  const Layout layout = *layoutOf(executable);
  // Must come before the unpacking: for the build in use, the folder cleared further down would be
  // the running copy's own.
  if (release.build == layout.build) throw Failure(Failure::Kind::install, L(QStringLiteral("이미 이 판을 쓰고 있습니다")));
  const QDir root(layout.root);
  const QDir versions(root.filePath(QStringLiteral("versions")));
  const QString tag = QUuid::createUuid().toString(QUuid::Id128);
  // Inside versions, so the later rename stays within one file system. The name is no valid build,
  // and the cleanup at the end finds leftovers by its prefix.
  const QString incoming = versions.filePath(QStringLiteral(".incoming-") + tag);
  extract(archive, incoming);
  try {
    const std::optional<Manifest> found = manifest(incoming);
    if (!found || found->identifier != QLatin1String(identifier)) throw Failure(Failure::Kind::signature, L(QStringLiteral("다른 앱입니다")));
    // Ties the unpacked contents to the signed record, so an archive holding another version or
    // build is not put in place under this build's name.
    if (found->version != release.version || found->build != release.build)
      throw Failure(Failure::Kind::signature, L(QStringLiteral("판이 업데이트 정보와 다릅니다({0} · {1})"),
                                                 found->version.isEmpty() ? QStringLiteral("?") : found->version,
                                                 found->build.isEmpty() ? QStringLiteral("?") : found->build));
    const QFileInfo program(QDir(incoming).filePath(QStringLiteral("bin/kestrova")));
    if (!program.isFile() || !program.isExecutable()) throw Failure(Failure::Kind::image, L(QStringLiteral("묶음 안에 Kestrova 앱이 없습니다")));
    const QString final = versions.filePath(release.build);
    // rename() cannot replace a folder that has files in it.
    QDir(final).removeRecursively(); // an earlier, never used unpacking of the same build
    if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(final).constData()) != 0)
      throw Failure(Failure::Kind::install, QString::fromLocal8Bit(strerror(errno)));
  } catch (...) {
    QDir(incoming).removeRecursively();
    throw;
  }
  // The way back, named before the swap: a new copy that never comes up is replaced by this one.
  {
    // Holds the build being left, not the new one. QSaveFile puts the file in place only on
    // commit, so a half-written one is not seen.
    QSaveFile trial(trialFile(layout.root));
    if (!trial.open(QIODevice::WriteOnly) || trial.write(layout.build.toLatin1()) < 0 || !trial.commit())
      throw Failure(Failure::Kind::install, trial.errorString());
  }
  // A new link, then one rename over `current`: the layout is never without a current copy.
  const QString link = root.filePath(QStringLiteral(".current-") + tag);
  // The target is relative to the root, so the link still holds if the whole folder is moved.
  const QByteArray target = QFile::encodeName(QStringLiteral("versions/") + release.build);
  // symlink() fails on an existing name, hence the temporary link. rename() replaces `current`
  // itself and does not follow it.
  if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0 ||
      ::rename(QFile::encodeName(link).constData(), QFile::encodeName(root.filePath(QStringLiteral("current"))).constData()) != 0) {
    // Read first, since the removals below can change errno.
    const QString why = QString::fromLocal8Bit(strerror(errno));
    QFile::remove(link);
    // No swap took place, so no new copy is on trial.
    QFile::remove(trialFile(layout.root));
    throw Failure(Failure::Kind::install, why);
  }
  // The previous copy stays (the running one, and a way back); older ones and leftovers go.
  for (const QString& name : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (name == release.build || name == layout.build) continue;
    // Folders with other names are left alone. Failed removals are ignored, because the update has
    // already taken effect.
    if (validBuild(name) || name.startsWith(QLatin1String(".incoming-"))) QDir(versions.filePath(name)).removeRecursively();
  }
}

} // namespace Updates

// The update window's road runs inside an installed layout, as only such a copy updates itself.
// Started anywhere else, this program makes <build>/tests/update-road-XXXXXX/versions/000000000001
// with its manifest and bin/ holding this program (a hard link where the file system allows, else
// a copy), `current` naming it, and runs that copy with the same arguments and its own cache
// folder; the layout goes when the copy ends.
#include "PersonRoad.h"

#include "../Kit/Tests/KestrovaServerTests/UpdateFixtures.h"

#include "KestrovaServer/Updates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

int runInLayout(char** argv) {
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  QTemporaryDir root(QStringLiteral(KESTROVA_BUILD_DIR "/tests/update-road-XXXXXX"));
  if (!root.isValid()) return 2;
  const QString build = QStringLiteral("000000000001");
  const QString copy = root.filePath(QStringLiteral("versions/") + build);
  const QString program = copy + QStringLiteral("/bin/") + QFileInfo(self).fileName();
  QDir().mkpath(copy + QStringLiteral("/bin"));
  if (!UpdateFixtures::write(copy + QStringLiteral("/manifest.json"), UpdateFixtures::manifestJson(QStringLiteral("2.0"), build)) ||
      (::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) != 0 && !QFile::copy(self, program)) ||
      !QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
      !QFile::link(QStringLiteral("versions/") + build, root.filePath(QStringLiteral("current"))))
    return 2;
  const QByteArray path = QFile::encodeName(program), cache = QFile::encodeName(root.filePath(QStringLiteral("cache")));
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    setenv("XDG_CACHE_HOME", cache.constData(), 1);
    argv[0] = const_cast<char*>(path.constData());
    execv(path.constData(), argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (!Updates::layoutOf(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())) return runInLayout(argv);
  return PersonRoad::runAll(argc, argv);
}

// The updater after a check found a newer build: the fetch into the staging folder and its
// check off the main thread, the offer, the installation now or at quit, the relaunch, the skip.
#include "Updater/Updater.h"

#include "KestrovaServer/Words.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSettings>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorofuture.h>

#include <unistd.h>

namespace {

// Unpacks the fetched archive into <folder>/app (made afresh) and checks its manifest against the
// record: a failure when they differ.
void unpack(const QString& archive, const QString& app, const Updates::Release& release) {
  QDir(app).removeRecursively();
  Updates::extract(archive, app);
  const auto manifest = Updates::manifest(app);
  if (!manifest || manifest->identifier != QLatin1String(Updates::identifier))
    throw Updates::Failure(Updates::Failure::Kind::signature, L(QStringLiteral("다른 앱입니다")));
  if (manifest->version != release.version || manifest->build != release.build)
    throw Updates::Failure(Updates::Failure::Kind::signature,
                           L(QStringLiteral("판이 업데이트 정보와 다릅니다({0} · {1})"),
                             manifest->version.isEmpty() ? QStringLiteral("?") : manifest->version,
                             manifest->build.isEmpty() ? QStringLiteral("?") : manifest->build));
}

} // namespace

QCoro::Task<void> Updater::fetch(Updates::Release release, bool person) {
  if (!account_) co_return;
  QPointer<Updater> self(this);
  const QString folder = QDir(stagingRoot()).filePath(release.build);
  // The fetch stops when this goes (the window's cancel deletes it).
  auto* stopper = new QObject(this);
  work_ = stopper;
  QPointer<QObject> mine(stopper);
  QElapsedTimer took;
  took.start();
  setPhase(Phase::downloading, release, 0);
  const auto progress = [self, release](qint64 bytes) {
    if (!self || self->phase_ != Phase::downloading || self->release_ != release) return;
    self->setPhase(Phase::downloading, release, std::min(1.0, double(bytes) / double(release.size)));
  };
  QString archive, failure;
  try {
    archive = co_await Updates::download(release, account_->server(), folder, progress, account_->network(), stopper);
  } catch (const Updates::Failure& f) {
    failure = f.describe();
  }
  if (!self) co_return;
  const auto cancelled = [&] { return !mine; };
  if (failure.isEmpty() && !cancelled()) {
    note(QStringLiteral("downloaded %1 %2 bytes in %3s").arg(release.file).arg(release.size).arg(took.elapsed() / 1000.0, 0, 'f', 1));
    const QString app = QDir(folder).filePath(QStringLiteral("app"));
    auto unpacking = Updates::offThread([archive, app, release] { unpack(archive, app, release); });
    const std::optional<Updates::Failure> unpacked = co_await unpacking;
    if (!self) co_return;
    if (unpacked) failure = unpacked->describe();
    if (failure.isEmpty() && !cancelled()) {
      delete mine.data();
      note(QStringLiteral("verified ") + app);
      archive_ = archive;
      staged_ = app;
      blocked_ = Updates::cannotReplace(config_.executable);
      setPhase(Phase::ready, release);
      if (config_.test == QLatin1String("install")) {
        installNow();
      } else {
        offer(release, person);
      }
      co_return;
    }
  }
  QDir(folder).removeRecursively();
  if (cancelled()) co_return; // the window's cancel already set the phase; nothing is shown
  delete mine.data();
  finish(person, failure);
}

void Updater::download() {
  if (phase_ != Phase::available || !release_) return;
  fetch(*release_, true);
}

void Updater::cancel() {
  delete work_.data(); // stops the transfer; the fetch then ends quietly
  setPhase(Phase::idle);
}

void Updater::offer(const Updates::Release& release, bool person) {
  if (!person && config_.test != QLatin1String("window") && shown_.count(release.build)) return;
  shown_.insert(release.build);
  windowWanted_ += 1;
  bump();
}

void Updater::installNow() {
  if (phase_ != Phase::ready || !staged_ || !archive_) return;
  if (const auto why = Updates::cannotReplace(config_.executable)) {
    blocked_ = why;
    bump();
    return;
  }
  installing();
}

QCoro::Task<void> Updater::installing() {
  QPointer<Updater> self(this);
  const Updates::Release release = *release_;
  // Every window goes through its save path first; a person who keeps one open keeps this run.
  if (app.closeWindows) {
    auto closing = app.closeWindows();
    const bool closed = co_await closing;
    if (!self || !closed) co_return;
  }
  setPhase(Phase::installing, release);
  const auto layout = Updates::layoutOf(config_.executable);
  try {
    Updates::install(*archive_, release, config_.executable);
  } catch (const Updates::Failure& f) {
    note(QStringLiteral("failed: ") + f.describe());
    setPhase(Phase::failed, std::nullopt, 0, f.describe());
    if (config_.test == QLatin1String("install")) {
      quit(3);
    } else if (app.reopenWindows) {
      app.reopenWindows();
    }
    co_return;
  }
  staged_.reset();
  note(QStringLiteral("installed %1 at %2 — opening it again").arg(release.build, layout ? layout->root : config_.executable));
  const std::optional<QString> failed = relaunch();
  if (!failed) {
    if (app.quit) app.quit();
    co_return;
  }
  // The new copy is in place but did not start: the install phase ends with the reason, and this
  // run goes on.
  setPhase(Phase::failed, std::nullopt, 0, *failed);
  if (app.reopenWindows) app.reopenWindows();
  if (app.showError) app.showError(*failed);
}

std::optional<QString> Updater::relaunch() {
  const auto layout = Updates::layoutOf(config_.executable);
  QString root = layout ? layout->root : QString();
  if (root.isEmpty()) {
    // After the swap the running copy's own folder is no longer `current`: find the root from it.
    QDir copy(QFileInfo(QFileInfo(config_.executable).canonicalPath()).path());
    copy.cdUp();
    copy.cdUp();
    root = copy.absolutePath();
  }
  QStringList open{QDir(root).filePath(QStringLiteral("current/bin/kestrova"))};
  if (config_.test == QLatin1String("install") && account_) {
    open << QStringLiteral("-memorySession") << QStringLiteral("YES") << QStringLiteral("-server") << account_->server()
         << QStringLiteral("-debugUpdate") << QStringLiteral("done");
    if (config_.log) open << QStringLiteral("-updateLog") << *config_.log;
  }
  // The shell waits for this process to end, then runs the new copy. When that one ends without
  // having come up (the trial file is still there), `current` goes back to the kept copy, which
  // is opened in its place. The arguments reach the shell as arguments, never as script text.
  const QString script = QStringLiteral(
      R"(pid=$1; root=$2; shift 2; while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done; "$@"; )"
      R"([ -f "$root/trial" ] || exit 0; kept=$(cat "$root/trial"); case $kept in ''|*[!0-9]*) exit 1;; esac; )"
      R"sh(failed=$(basename "$(readlink "$root/current")"); )sh"
      R"(ln -sfn "versions/$kept" "$root/.current-back" && mv -fT "$root/.current-back" "$root/current" || exit 1; )"
      R"(printf '%s\n' "$failed" > "$root/gave-way"; )"
      R"(rm -f "$root/trial"; shift; exec "$root/current/bin/kestrova" "$@")");
  const QStringList arguments =
      QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), QString::number(::getpid()), root} + open;
  QString error;
  const bool started = app.startDetached ? app.startDetached(QStringLiteral("/bin/sh"), arguments, &error) : false;
  if (started) return std::nullopt;
  if (error.isEmpty()) error = L(QStringLiteral("프로그램을 시작하지 못했습니다"));
  note(QStringLiteral("could not open again: ") + error);
  return L(QStringLiteral("새 판을 설치했지만 다시 열지 못했습니다 — {0}"), error);
}

void Updater::quitting() {
  if (!installOnQuit_ || phase_ != Phase::ready || !staged_ || !archive_ || !release_) return;
  try {
    // The install checks the archive and the place again: a build staged hours ago is not trusted.
    Updates::install(*archive_, *release_, config_.executable);
    note(QStringLiteral("installed %1 at quit").arg(release_->build));
  } catch (const Updates::Failure& f) {
    note(QStringLiteral("failed at quit: ") + f.describe());
  }
}

void Updater::skip() {
  if (phase_ == Phase::ready && release_) {
    QSettings().setValue(QStringLiteral("kestrova.update.skip"), release_->build);
    installOnQuit_ = false;
    QDir(QDir(stagingRoot()).filePath(release_->build)).removeRecursively();
    staged_.reset();
  } else if (phase_ == Phase::available && release_) {
    QSettings().setValue(QStringLiteral("kestrova.update.skip"), release_->build);
  }
  setPhase(Phase::idle);
  bump();
}

void Updater::openImage() {
  // The archive's folder, for a person who unpacks the build by hand.
  if (archive_) QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*archive_).path()));
}

/*
 * Keeps the updater's state and decides when a check runs and what its answer leads to. attach()
 * schedules start(), which clears old staged builds and arms the timer; tick() and checkNow() both
 * lead to check(), which asks the server, compares builds and goes on to fetch() or offer(), or
 * ends in finish(). Observers learn of changes through bump(), so a field set outside setPhase()
 * needs its own call to it. configure() has to run before the first shared().
 */
#include "Updater/Updater.h"

#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString autoKey = QStringLiteral("kestrova.update.auto");
const QString downloadKey = QStringLiteral("kestrova.update.download");
const QString lastCheckKey = QStringLiteral("kestrova.update.lastCheck");
// Updater::skip() writes this key as a literal, so the two must stay the same.
const QString skipKey = QStringLiteral("kestrova.update.skip");

// A stored Boolean; anything else (missing, another kind of value) is on.
bool storedBool(const QString& key) {
  const QVariant v = QSettings().value(key);
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  // Some QSettings formats hand a Boolean back as text, so the word false counts as off too; a
  // missing key gives an empty text and counts as on.
  const QString text = v.toString();
  return text != QLatin1String("false");
}
} // namespace

namespace {
std::optional<Updater::Config>& pendingConfig() {
  static std::optional<Updater::Config> config;
  return config;
}
} // namespace

void Updater::configure(Config config) { pendingConfig() = std::move(config); }

Updater& Updater::shared() {
  // Built once, on first use: a configure() after that has no effect, and the application object
  // must already exist to give the executable's path.
  static Updater* one = [] {
    Config config = pendingConfig().value_or(Config{});
    if (config.executable.isEmpty()) config.executable = QCoreApplication::applicationFilePath();
    return new Updater(config); // lives as long as the process
  }();
  return *one;
}

Updater::Updater(Config config, QObject* parent) : QObject(parent), config_(std::move(config)) {
  QSettings settings;
  auto_ = storedBool(autoKey);
  autoDownload_ = storedBool(downloadKey);
  const QDateTime stored = settings.value(lastCheckKey).toDateTime();
  if (stored.isValid()) lastCheck_ = stored;
  // The running copy's version and build come from the manifest beside its bin folder; a copy
  // without one (a build run from its build folder) shows what it was built as. Such a build
  // number is never a release's, so it never takes an update.
  if (const QString built = QCoreApplication::applicationVersion(); !built.isEmpty()) version_ = built;
  if (const QString built = qApp ? qApp->property("build").toString() : QString(); !built.isEmpty()) build_ = built;
  if (const auto manifest = Updates::runningManifest(config_.executable)) {
    if (!manifest->version.isEmpty()) version_ = manifest->version;
    if (!manifest->build.isEmpty()) build_ = manifest->build;
  }
  timer_.setInterval(int(times.every.count()));
}

bool Updater::enabled() const {
  // Outside the layout, or a build that is not a release build, nothing is ever replaced.
  if (!Updates::validBuild(build_) || !Updates::layoutOf(config_.executable)) return false;
  // A test mode lifts the two limits below, but not the layout and build conditions above.
  if (config_.test) return true;
  return !config_.memoryOnly && !config_.throwawayKey;
}

bool Updater::unsavedChanges() const {
  if (!account_) return false;
  for (AppModel* model : account_->attached())
    if (model && (model->hasUnsavedEdits() || model->editsPending() > 0)) return true;
  return false;
}

void Updater::setInstallOnQuit(bool on) {
  if (on == installOnQuit_) return;
  installOnQuit_ = on;
  bump();
}

void Updater::setWindowOpened(int value) {
  if (value == windowOpened_) return;
  windowOpened_ = value;
  bump();
}

void Updater::setAutoCheck(bool on) {
  QSettings().setValue(autoKey, on);
  if (on == auto_) return;
  auto_ = on;
  bump();
}

void Updater::setAutoDownload(bool on) {
  QSettings().setValue(downloadKey, on);
  if (on == autoDownload_) return;
  autoDownload_ = on;
  bump();
}

// Replaces all four fields at once: an argument left out resets its field, so
// setPhase(Phase::idle) also drops the release, and a caller that keeps it must pass it again.
// Equal values send no signal, which spares observers a repeated progress report.
void Updater::setPhase(Phase phase, std::optional<Updates::Release> release, double fraction, QString failure) {
  if (phase == phase_ && release == release_ && fraction == fraction_ && failure == failure_) return;
  phase_ = phase;
  release_ = std::move(release);
  fraction_ = fraction;
  failure_ = std::move(failure);
  bump();
}

QString Updater::stagingRoot() const {
  if (!config_.staging.isEmpty()) return config_.staging;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath(QStringLiteral("com.kestrova.app/Updates"));
}

void Updater::note(const QString& text) const {
  if (config_.log) {
    QFile file(*config_.log);
    const QByteArray line = (QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8();
    if (file.open(QIODevice::Append)) {
      file.write(line);
    } else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write(line);
    }
  }
  qInfo("[update] %s", qUtf8Printable(text));
}

// ---- Start and schedule ----

void Updater::attach(ServerAccount& account) {
  // This copy came this far: a trial of it after an installation is over, nothing goes back,
  // whether or not this copy updates itself.
  if (Updates::cameUp(config_.executable)) note(QStringLiteral("came up ") + build_);
  // Opened in place of a new copy that did not come up: said once, over the first window, whether
  // or not this copy updates itself.
  if (const auto failed = Updates::takeGaveWay(config_.executable)) {
    note(QStringLiteral("gave way ") + *failed);
    const QString text =
        L(QStringLiteral("새로 설치한 판(빌드 {0})이 시작되지 않아, 전에 쓰던 이 판(빌드 {1})으로 돌아왔습니다."), *failed, build_);
    QTimer::singleShot(0, this, [this, text] {
      if (app.showError) app.showError(text);
    });
  }
  if (!enabled() || account_) return;
  // While this account lives, a later attach() returns above, so start() is not scheduled twice.
  account_ = &account;
  QPointer<Updater> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->start();
  });
}

void Updater::start() {
  note(QStringLiteral("start %1 (%2) at %3").arg(version_, build_, config_.executable));
  // relaunch() gives the new copy this mode after a test installation: it logs its build and quits
  // a second later, without cleaning or checking.
  if (config_.test == QLatin1String("done")) {
    note(QStringLiteral("running ") + build_);
    QTimer::singleShot(1000, this, [this] {
      if (app.quit) app.quit();
    });
    return;
  }
  clean();
  if (config_.test) {
    check(false);
    return;
  }
  QTimer::singleShot(times.first, this, &Updater::tick);
  timer_.setInterval(int(times.every.count()));
  connect(&timer_, &QTimer::timeout, this, &Updater::tick, Qt::UniqueConnection);
  timer_.start();
}

// Names are compared as builds because fetch() names its folder after the release's build. A
// folder newer than the running copy is kept; that of the build now running has served its
// purpose.
void Updater::clean() {
  QDir root(stagingRoot());
  for (const QString& name : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
    if (!Updates::isNewer(name, build_) && !QDir(root.filePath(name)).removeRecursively()) QFile::remove(root.filePath(name));
}

void Updater::tick() {
  if (!auto_) return;
  // No earlier check counts as long overdue. With the default gap of 21600 seconds, a check five
  // hours ago (18000) waits and one six hours ago runs. lastCheck_ moves only when the server
  // names a release, so after a failed request the next tick tries again.
  const qint64 elapsed = lastCheck_ ? lastCheck_->secsTo(clock()) : std::numeric_limits<qint64>::max();
  if (elapsed >= times.gapSeconds) check(false);
}

// ---- Checks ----

void Updater::checkNow() {
  windowWanted_ += 1;
  bump();
  check(true);
}

QCoro::Task<void> Updater::check(bool person) {
  if (!enabled()) co_return;
  if (phase_ == Phase::checking || phase_ == Phase::downloading || phase_ == Phase::installing) co_return;
  if (!account_) co_return;
  // A fetched build is waiting, and another check would drop release_, so a person's request only
  // asks for the window again.
  if (phase_ == Phase::ready) {
    if (person) {
      windowWanted_ += 1;
      bump();
    }
    co_return;
  }
  // Set before the first co_await, so a second call during the wait returns at the phase test
  // above.
  setPhase(Phase::checking);
  // The updater or the account can be destroyed during the wait: self is tested before members are
  // touched again, and the server is copied for the message below.
  QPointer<Updater> self(this);
  const QString server = account_->server();
  std::optional<Updates::Release> found;
  try {
    found = co_await Updates::latest(server, account_->network(), config_.key);
  } catch (const Updates::Failure& f) {
    if (self) finish(person, f.describe());
    co_return;
  }
  if (!self) co_return;
  if (!found) {
    const QUrl url(server.trimmed());
    finish(person, L(QStringLiteral("이 서버({0})는 Linux 앱 배포본을 두지 않았습니다."), url.host().isEmpty() ? server : url.host()));
    co_return;
  }
  lastCheck_ = clock();
  QSettings().setValue(lastCheckKey, *lastCheck_);
  quietTrouble_.reset();
  bump();
  const Updates::Release release = *found;
  if (!Updates::isNewer(release.build, build_)) {
    setPhase(Phase::upToDate);
    note(QStringLiteral("up to date — the server's ") + release.build);
    if (config_.test == QLatin1String("install")) quit(0);
    co_return;
  }
  int major = 0, minor = 0, patch = 0;
  Updates::systemVersion(major, minor, patch);
  // Tested before the download, so a build that cannot run on this system is reported and not
  // fetched.
  if (!Updates::runs(release, major, minor, patch)) {
    finish(person, L(QStringLiteral("새 판 {0} ({1})은 glibc {2} 이상에서 돕니다."), release.version, release.build,
                     release.minimumSystem.value_or(QString())));
    co_return;
  }
  // A skip binds automatic checks only: a person who asks still gets the build, and a later
  // release has another number and is offered as usual.
  if (!person && !config_.test && QSettings().value(skipKey).toString() == release.build) {
    setPhase(Phase::idle);
    co_return;
  }
  note(QStringLiteral("found ") + release.build);
  setPhase(Phase::available, release);
  if (!autoDownload_ && !person && !config_.test) {
    offer(release, false);
    co_return;
  }
  co_await fetch(release, person);
}

void Updater::finish(bool person, const QString& text) {
  note(QStringLiteral("failed: ") + text);
  if (!person && !config_.test) {
    quietTrouble_ = text;
    setPhase(Phase::idle);
    // setPhase() sends nothing when the phase is already idle, so this announces quietTrouble_ in
    // any case.
    bump();
    return;
  }
  setPhase(Phase::failed, std::nullopt, 0, text);
  if (config_.test == QLatin1String("install")) quit(3);
}

void Updater::quit(int code) {
  // The delay lets the caller return to the event loop first; the hook is looked up when the timer
  // fires.
  QTimer::singleShot(300, this, [this, code] {
    if (app.exit) app.exit(code);
  });
}

// The updater over a scripted feed on loopback and a layout made here: its schedule on a set
// clock, quiet and shown failures, the skipped build, one offer per build, the fetch to ready,
// and what the update window and the settings pane show in each phase.
#include "Updater/UpdateRules.h"
#include "Updater/UpdateSettings.h"
#include "Updater/UpdateView.h"
#include "Updater/Updater.h"

#include "Account/AccountState.h"

#include "../../Kit/Tests/KestrovaServerTests/UpdateFixtures.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimeZone>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace UpdateFixtures;
using Phase = Updater::Phase;

// Gives each test an installed copy of version 2.0, build 1, a signed release 2.1, build 2, and a
// peer on loopback that answers from a list of replies. A test queues replies, lets an updater
// from make() check or fetch, and waits until its phase settles. Updaters made in one test share
// the layout, the staging folder and the stored settings, so what one stores is seen by the next.
class Updating : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid() && settingsDir.isValid());
    // Sends the settings to a temporary folder, so those of the person running the tests stay
    // untouched. This has to come before any QSettings is made here, since a path applies only to
    // objects created after it.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    exe = makeLayout(path(QStringLiteral("kestrova")), QStringLiteral("2.0"), QStringLiteral("000000000001"));
    archive = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000002"));
    Updates::Release r = recordFor(archive, QStringLiteral("2.1"), QStringLiteral("000000000002"));
    r.notes = QStringLiteral("\n\n  Diagrams draw faster on large models.\n  The settings window remembers its page.\n\n");
    // Signing comes last, after the notes are set, because a signature covers the record as it
    // stands at that moment.
    release = key.signedRelease(r);
    account = std::make_unique<AccountState>();
    account->setServer(peer.base());
  }

  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  // Every call gives a new updater, as if the application had been started again. Its clock reads
  // the fixture's now, so time stands still unless a test moves it.
  std::unique_ptr<Updater> make(std::optional<QString> test = std::nullopt) {
    Updater::Config config;
    config.test = std::move(test);
    config.executable = exe;
    config.key = key.publicPem();
    config.throwawayKey = false;
    config.staging = path(QStringLiteral("staging"));
    auto u = std::make_unique<Updater>(config);
    u->clock = [this] { return now; };
    return u;
  }
  QByteArray feed() const { return QByteArray::fromStdString(release.toJson().dump()); }
  // Each check takes one reply, so the count must match the number of checks that follow.
  void serveFeed(int times = 1) {
    for (int i = 0; i < times; ++i) peer.replies << Peer::Reply{200, feed()};
  }
  static bool until(const std::function<bool()>& f) { return QTest::qWaitFor(f, 15000); }
  // The update window and the settings pane as they show the updater now, to build/shots/.
  static void shoot(Updater& u, const QString& name) {
    const QString folder = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
    QDir().mkpath(folder);
    // The view is made anew from the updater's present phase, so the picture does not depend on
    // the phases before it.
    UpdateView view(u, {});
    view.show();
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(QStringLiteral("%1/update-%2.png").arg(folder, name)));
    UpdateSettings pane(u);
    pane.resize(520, pane.sizeHint().height());
    pane.show();
    EXPECT_TRUE(pane.grab().save(QStringLiteral("%1/update-pane-%2.png").arg(folder, name)));
  }
  // True for every phase in which no work is under way, which includes failed and ready. A test
  // must still compare the phase it expects.
  static bool settled(const Updater& u) {
    return u.phase() != Phase::checking && u.phase() != Phase::downloading && u.phase() != Phase::installing;
  }
  // The wait looks at the phase at once, so it relies on check() having entered a busy phase
  // before it returns. A failed assertion leaves only this helper, and the test goes on with its
  // own checks.
  void check(Updater& u, bool person) {
    u.check(person);
    ASSERT_TRUE(until([&] { return settled(u); }));
  }

  // Members are destroyed in reverse order: the account goes before the peer whose address it
  // holds, and the folders go last.
  QTemporaryDir dir, settingsDir;
  SigningKey key;
  Peer peer;
  QString exe;
  QByteArray archive;
  Updates::Release release;
  std::unique_ptr<AccountState> account;
  QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
};

TEST_F(Updating, OnlyACopyInsideTheLayoutWithAReleaseBuildUpdates) {
  auto u = make();
  EXPECT_TRUE(u->enabled());
  EXPECT_EQ(u->version(), QStringLiteral("2.0"));
  EXPECT_EQ(u->build(), QStringLiteral("000000000001"));
  Updater::Config loose;
  loose.executable = QStringLiteral(KESTROVA_BUILD_DIR "/kestrova"); // a development build
  loose.throwawayKey = false;
  // It shows what it was built as, and still never updates.
  const QString appVersion = QCoreApplication::applicationVersion();
  // Version and build belong to the whole process, so they are kept here and put back as soon as
  // the updater is made.
  const QVariant appBuild = qApp->property("build");
  QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
  qApp->setProperty("build", QStringLiteral("512"));
  // Version and build are read while constructing: they are put back on the next two lines, yet
  // the updater still reports 0.1.0 and 512.
  Updater outside(loose);
  QCoreApplication::setApplicationVersion(appVersion);
  qApp->setProperty("build", appBuild);
  EXPECT_FALSE(outside.enabled());
  EXPECT_EQ(outside.version(), QStringLiteral("0.1.0"));
  EXPECT_EQ(outside.build(), QStringLiteral("512"));
  EXPECT_EQ(UpdateRules::status(outside, now), QStringLiteral("개발 빌드는 업데이트하지 않습니다."));
  // A build whose key is a throwaway updates in test modes only.
  Updater::Config throwaway;
  throwaway.executable = exe;
  throwaway.throwawayKey = true;
  // The same installed copy as at the top of this test, so the throwaway key alone turns updating
  // off, and a test mode turns it on again.
  EXPECT_FALSE(Updater(throwaway).enabled());
  throwaway.test = QStringLiteral("window");
  EXPECT_TRUE(Updater(throwaway).enabled());
}

TEST_F(Updating, TheScheduleChecksWhenSixHoursHavePassedSinceTheFeedLastAnswered) {
  auto u = make();
  u->attach(*account);
  // The limit itself counts as due: 21600 seconds ago asks and 18000 does not. An age of -3600
  // puts the stored time an hour ahead of the clock, which counts as not yet due.
  const struct {
    const char* what;
    std::optional<qint64> ago; // seconds before now; none: never checked
    bool autoOn;
    bool asks;
  } cases[] = {
      {"never checked", std::nullopt, true, true},
      {"five hours ago", 5 * 3600, true, false},
      {"six hours ago", 6 * 3600, true, true},
      {"a stored time in the future", -3600, true, false},
      {"automatic checks off", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    // The settings outlive each row's updater, so the time stored by the row before has to go
    // first.
    QSettings().remove(QStringLiteral("kestrova.update.lastCheck"));
    if (c.ago) QSettings().setValue(QStringLiteral("kestrova.update.lastCheck"), now.addSecs(-*c.ago));
    auto v = make();
    v->attach(*account);
    v->setAutoCheck(c.autoOn);
    // A check that does go out meets a missing release, so every row that asks ends in a quiet
    // failure.
    peer.replies = {{404, "none"}};
    // The peer's list of requests grows over all rows, so each row compares with the length before
    // its own tick.
    const qsizetype asked = peer.paths.size();
    v->tick();
    // A row that does not ask is settled from the start and passes this wait immediately.
    ASSERT_TRUE(until([&] { return settled(*v); }));
    EXPECT_EQ(peer.paths.size() > asked, c.asks) << c.what;
    if (c.asks) {
      EXPECT_EQ(v->phase(), Phase::idle) << c.what << ": an automatic failure is quiet";
      ASSERT_TRUE(v->quietTrouble()) << c.what;
      EXPECT_TRUE(v->quietTrouble()->contains(QStringLiteral("127.0.0.1"))) << c.what << ": names the server";
      EXPECT_EQ(v->lastCheck().has_value(), c.ago.has_value()) << c.what << ": a missing release does not move the last check";
    }
  }
  // The last row switched automatic checks off, and that choice is stored, so it is switched on
  // again here.
  QSettings().setValue(QStringLiteral("kestrova.update.auto"), true);
}

TEST_F(Updating, AutomaticFailuresAreQuietAndThePersonsAreShown) {
  auto u = make();
  u->attach(*account);
  peer.replies = {{500, "oops"}};
  // The same reply is served to both checks, so the difference in phase comes only from who asked.
  check(*u, false);
  EXPECT_EQ(u->phase(), Phase::idle);
  ASSERT_TRUE(u->quietTrouble());
  EXPECT_TRUE(u->quietTrouble()->contains(QStringLiteral("서버 응답 500")));
  EXPECT_TRUE(UpdateRules::status(*u, now).startsWith(QStringLiteral("마지막 확인 실패 — ")));
  peer.replies = {{500, "oops"}};
  check(*u, true);
  EXPECT_EQ(u->phase(), Phase::failed);
  EXPECT_TRUE(u->failure().contains(QStringLiteral("서버 응답 500")));
  const UpdateRules::Window w = UpdateRules::window(*u, false);
  EXPECT_EQ(w.title, QStringLiteral("업데이트하지 못했습니다"));
  EXPECT_EQ(w.buttons, (QStringList{QString(), QStringLiteral("close"), QStringLiteral("retry")}));
  shoot(*u, QStringLiteral("failed"));

  // A feed that answers clears the quiet trouble and moves the last check.
  release.build = QStringLiteral("000000000001");
  release.file = Updates::fileName(release.version, release.build);
  release = key.signedRelease(release);
  serveFeed();
  check(*u, false);
  EXPECT_EQ(u->phase(), Phase::upToDate);
  EXPECT_FALSE(u->quietTrouble());
  EXPECT_EQ(u->lastCheck(), now);
  shoot(*u, QStringLiteral("upToDate"));
}

TEST_F(Updating, ASkippedBuildIsLeftAloneByAutomaticChecksAndOfferedOncePerRun) {
  auto u = make();
  u->attach(*account);
  // Without this an automatic check would go on to download instead of stopping at available.
  u->setAutoDownload(false);
  const int wanted = u->windowWanted();
  serveFeed(2);
  check(*u, false);
  EXPECT_EQ(u->phase(), Phase::available);
  EXPECT_EQ(u->windowWanted(), wanted + 1) << "offered";
  check(*u, false);
  EXPECT_EQ(u->phase(), Phase::available);
  EXPECT_EQ(u->windowWanted(), wanted + 1) << "the same build is offered once a run";
  u->skip();
  EXPECT_EQ(u->phase(), Phase::idle);
  // The build is stored, not the version, so another build of the same version would not count as
  // skipped.
  EXPECT_EQ(QSettings().value(QStringLiteral("kestrova.update.skip")).toString(), release.build);
  serveFeed();
  check(*u, false);
  EXPECT_EQ(u->phase(), Phase::idle) << "the skipped build";
  EXPECT_EQ(u->windowWanted(), wanted + 1);

  // The person's check fetches it all the same: to ready, with the window asked for.
  peer.replies = {{200, feed()}, {200, archive}};
  check(*u, true);
  ASSERT_EQ(u->phase(), Phase::ready) << u->failure().toStdString();
  EXPECT_EQ(u->windowWanted(), wanted + 2);
  EXPECT_EQ(peer.paths.last(), QStringLiteral("/download/") + release.file);
  EXPECT_FALSE(u->blocked());
  // Ready means unpacked as well as fetched: the program already lies in a folder named after the
  // build.
  EXPECT_TRUE(QFileInfo::exists(QDir(u->stagingRoot()).filePath(release.build + QStringLiteral("/app/bin/kestrova"))));
  // A check while ready reads nothing and only brings the window.
  const qsizetype asked = peer.paths.size();
  u->checkNow();
  EXPECT_EQ(u->phase(), Phase::ready);
  EXPECT_EQ(peer.paths.size(), asked);
  EXPECT_EQ(u->windowWanted(), wanted + 4) << "one for the menu's request, one for the ready build";
  u->skip();
  EXPECT_FALSE(QFileInfo::exists(QDir(u->stagingRoot()).filePath(release.build))) << "a skipped ready build is dropped";
}

TEST_F(Updating, AFetchThatFailsItsDigestLeavesNothingAndTheWindowsButtonsFollowThePhase) {
  auto u = make();
  u->attach(*account);
  QByteArray changed = archive;
  // One flipped bit keeps the archive's length, so a check of the size would pass and only the
  // digest can tell.
  changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
  peer.replies = {{200, feed()}, {200, changed}};
  check(*u, true);
  EXPECT_EQ(u->phase(), Phase::failed);
  EXPECT_TRUE(u->failure().contains(QStringLiteral("SHA-256 이 다릅니다"))) << u->failure().toStdString();
  // The failed archive must not remain under its build's name, where it could be taken for a
  // finished one.
  EXPECT_FALSE(QFileInfo::exists(QDir(u->stagingRoot()).filePath(release.build)));

  // Available: skip, later, download; downloading: cancel; ready: skip, at quit, install.
  u->setAutoDownload(false);
  serveFeed();
  check(*u, false);
  ASSERT_EQ(u->phase(), Phase::available);
  EXPECT_EQ(UpdateRules::window(*u, false).buttons,
            (QStringList{QStringLiteral("skip"), QString(), QStringLiteral("later"), QStringLiteral("download")}));
  EXPECT_EQ(UpdateRules::window(*u, false).subtitle, QStringLiteral("Kestrova 2.1 (000000000002) — 지금 쓰는 판은 2.0 (000000000001) 입니다."));
  shoot(*u, QStringLiteral("available"));
  peer.replies = {{200, archive, -1, true}};
  u->download();
  // Waits for some bytes to arrive, so that the cancel below meets a transfer in progress with
  // something to clean up.
  ASSERT_TRUE(until([&] { return u->phase() == Phase::downloading && u->fraction() > 0; }));
  EXPECT_EQ(UpdateRules::window(*u, false).buttons, (QStringList{QString(), QStringLiteral("cancel")}));
  EXPECT_TRUE(UpdateRules::window(*u, false).progress);
  shoot(*u, QStringLiteral("downloading"));
  u->cancel();
  EXPECT_EQ(u->phase(), Phase::idle) << "at once";
  // The phase changes at once, but the cancelled transfer ends later on the event loop, and the
  // folder goes only then.
  QTest::qWait(0);
  ASSERT_TRUE(until([&] { return !QFileInfo::exists(QDir(u->stagingRoot()).filePath(release.build)); }));
  // Looked at again because the late end of the transfer must not turn idle into failed.
  EXPECT_EQ(u->phase(), Phase::idle) << "a cancelled fetch shows nothing";

  peer.replies = {{200, feed()}, {200, archive}};
  check(*u, true);
  ASSERT_EQ(u->phase(), Phase::ready);
  // The second argument tells whether there are unsaved changes; it brings the warning and is
  // false for this first look.
  UpdateRules::Window w = UpdateRules::window(*u, false);
  EXPECT_EQ(w.buttons, (QStringList{QStringLiteral("skip"), QString(), QStringLiteral("atQuit"), QStringLiteral("install")}));
  EXPECT_TRUE(w.verified);
  EXPECT_FALSE(w.clock);
  EXPECT_FALSE(UpdateRules::window(*u, true).warning.isEmpty()) << "unsaved changes warn";
  shoot(*u, QStringLiteral("ready"));
  u->setInstallOnQuit(true);
  EXPECT_TRUE(UpdateRules::window(*u, false).clock);
  shoot(*u, QStringLiteral("ready-at-quit"));
  EXPECT_EQ(UpdateRules::status(*u, now), QStringLiteral("새 판 2.1 (000000000002) 을 설치할 준비가 됐습니다."));

  // Installing at quit checks the staged archive again and swaps the layout.
  u->quitting();
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("kestrova/current"))).symLinkTarget().endsWith(QStringLiteral("versions/000000000002")));
}

TEST_F(Updating, SizesShowInDecimalMegabytes) {
  // A megabyte is a million bytes here: 52428800 is 50 binary megabytes and shows as 52.4. One
  // decimal is kept even for whole numbers and zero.
  EXPECT_EQ(UpdateRules::megabytes(52428800), QStringLiteral("52.4 MB"));
  EXPECT_EQ(UpdateRules::megabytes(5000000), QStringLiteral("5.0 MB"));
  EXPECT_EQ(UpdateRules::megabytes(0), QStringLiteral("0.0 MB"));
}

} // namespace

// The swap and the relaunch are separate steps, and only the second fails. The phase must leave
// installing, or the window would stay without a way on, and the windows must come back once.
TEST_F(Updating, ARelaunchThatCannotStartEndsTheInstallPhaseWithTheReason) {
  auto u = make();
  u->attach(*account);
  u->setAutoDownload(true);
  peer.replies = {{200, feed()}, {200, archive}};
  check(*u, true);
  ASSERT_EQ(u->phase(), Phase::ready);
  int reopened = 0;
  u->app.reopenWindows = [&] { ++reopened; };
  // Refuses every start and writes the reason where the caller asked for it, so the same words can
  // be looked for in the failure shown.
  u->app.startDetached = [](const QString&, const QStringList&, QString* error) {
    if (error) *error = QStringLiteral("no shell here");
    return false;
  };
  u->installNow();
  ASSERT_TRUE(until([&] { return settled(*u); }));
  EXPECT_EQ(u->phase(), Phase::failed);
  EXPECT_TRUE(u->failure().contains(QStringLiteral("no shell here"))) << u->failure().toStdString();
  EXPECT_FALSE(UpdateRules::window(*u, false).buttons.isEmpty()) << "the window offers its buttons again";
  EXPECT_EQ(reopened, 1);
  // The new copy is in place, with the way back named until it comes up.
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("kestrova/current"))).symLinkTarget().endsWith(QStringLiteral("versions/000000000002")));
  QFile trial(Updates::trialFile(path(QStringLiteral("kestrova"))));
  ASSERT_TRUE(trial.open(QIODevice::ReadOnly));
  // The trial file names the earlier build while the link already points to the new one. It holds
  // the bare build, with no line end, so it is compared byte for byte.
  EXPECT_EQ(trial.readAll(), QByteArray("000000000001"));
}

// The window model on its roads with the real server and the real core: server projects, past
// revisions, new projects, and the files and server projects that save, copies and upload make,
// each opened again with the same diagrams.
#include "EndToEnd.h"
#include "WindowSettings.h"

#include "Window/AppModel.h"

#include "KestrovaServer/Bundle.h"

#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"

#include <QFile>
#include <QSettings>

#include <sqlite3.h>

namespace {

// A file that can't be opened gives an empty array, just like an empty file. Tests that care about
// the difference check QFile::exists first.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The diagrams as names and types: ids and counts differ between a file and its server copy only
// where the core says so, which is never.
QStringList diagramsOf(const AppModel& m) {
  QStringList out;
  // With nothing open the list stays empty, so two windows that both failed would compare equal.
  // Tests check the size, or that the list isn't empty, before relying on it.
  if (m.opened())
    for (const auto& d : m.opened()->diagrams) out << d.id + QLatin1Char(' ') + d.name + QLatin1Char(' ') + d.type;
  return out;
}

// Stands in for the live channel without any network. It records which project and revision it was
// started for and whether it was stopped, and it drops presence updates.
struct Channel : WindowLive {
  QString project;
  std::int64_t revision = 0;
  bool stopped = false;
  void stop() override { stopped = true; }
  void setPresence(const std::optional<QString>&, const QStringList&, const std::optional<QPointF>&) override {}
};

// Fixture for a window whose account is signed in as the admin. The settings folder and the folder
// for saved files are temporary and separate. Windows made by window() share the one channels
// list, so a test with several windows sees their channels in the order they started.
class WindowRoad : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    ASSERT_TRUE(settingsDir.isValid() && files.isValid());
    useWindowSettings(settingsDir.path());
    account = std::make_unique<WindowAccount>();
    admin = signUpAdmin();
    account->setClient(admin);
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  // Projects of that name in the server's store, working copies included.
  int storedProjects(const QString& name) const {
    // Reads the server's database file directly, because working copies don't show up in the
    // project list the client gets. The result is -1 when the file can't be opened or the query
    // fails, which keeps a failed read from passing as zero projects.
    sqlite3* db = nullptr;
    int count = -1;
    const QByteArray path = (server->data() + QStringLiteral("/kestrova.sqlite3")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM projects WHERE name = ?", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray n = name.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the name, so the binding doesn't
        // depend on how long n lives.
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int(st, 0);
      }
      sqlite3_finalize(st);
    }
    // Closing sits outside the success branch because SQLite usually hands back a handle even when
    // opening fails, and that handle must be released too. A null handle is accepted.
    sqlite3_close(db);
    return count;
  }

  // Builds a window that uses the recording Channel in place of a real one. The starter captures
  // this, so the window must not start channels after the fixture is gone; tests keep their
  // windows as locals, which end first.
  std::unique_ptr<AppModel> window() {
    auto m = std::make_unique<AppModel>(*account);
    m->liveStarter = [this](const LiveStart& start) {
      auto c = std::make_shared<Channel>();
      c->project = start.projectId;
      c->revision = start.revision;
      // The list keeps a second reference, so a channel can still be inspected after the window
      // has let go of it.
      channels.push_back(c);
      return c;
    };
    return m;
  }

  // Each call stores the same sample bytes under another name, so projects made here differ in id
  // and name but not in their diagrams.
  QString uploaded(const QString& name) {
    return await(admin->upload(sampleBytes(), name + QStringLiteral(".vpp"), name)).projectId;
  }

  QTemporaryDir settingsDir;
  QTemporaryDir files;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  std::vector<std::shared_ptr<Channel>> channels;
};

} // namespace

TEST_F(WindowRoad, AServerProjectOpensWithItsRevisionRightsAndChannel) {
  const QString id = uploaded(QStringLiteral("Shop"));
  auto m = window();
  await(m->open(id, QStringLiteral("Shop")));
  ASSERT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
  EXPECT_EQ(m->opened()->id, id);
  // The expected revision is asked from the server separately, so the window can't pass by
  // agreeing with itself.
  EXPECT_EQ(m->opened()->revision, await(admin->projectFile(id)).revision());
  EXPECT_TRUE(m->opened()->access.contains(QStringLiteral("owner")));
  EXPECT_EQ(m->opened()->name, QStringLiteral("Shop"));
  EXPECT_EQ(size_t(m->opened()->diagrams.size()), kestrova::sampleProject().diagrams.rows().size());
  EXPECT_FALSE(m->busy());
  EXPECT_EQ(m->navigator(), AppModel::NavigatorTab::projects) << "a server project leaves the tab alone";
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0]->project, id);
  // Compares the pointers: the window must hold the very channel its starter returned.
  EXPECT_EQ(m->live, channels[0]);
  ASSERT_FALSE(account->recent().isEmpty());
  EXPECT_EQ(account->recent().front().id, id);
  EXPECT_EQ(account->recent().front().kind, RecentFile::Kind::server);
  // The key carries the member's id followed by an @ part, so recent lists of different members
  // are stored apart.
  EXPECT_TRUE(account->recentKey().startsWith(QStringLiteral("kestrova.recent.") + admin->session().member.memberId + "@"));
  EXPECT_TRUE(m->canShare());
  EXPECT_TRUE(m->menuFlags().owner);

  // The next project stops the earlier channel before its own starts.
  const QString other = uploaded(QStringLiteral("Other"));
  await(m->open(other, QStringLiteral("Other")));
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_TRUE(channels[0]->stopped);
  EXPECT_FALSE(channels[1]->stopped);
  EXPECT_EQ(m->opened()->id, other);
}

TEST_F(WindowRoad, TwoQuickOpensTheNewestWins) {
  const QString first = uploaded(QStringLiteral("First"));
  const QString second = uploaded(QStringLiteral("Second"));
  auto m = window();
  // QCoro tasks begin running when they are called, so both opens are under way before either is
  // awaited. That overlap is what the test needs; awaiting the first at once would make the two
  // opens sequential.
  auto a = m->open(first, QStringLiteral("First"));
  auto b = m->open(second, QStringLiteral("Second"));
  // Both tasks are finished before anything is checked, so a late answer to the first open has had
  // its chance to overwrite the second.
  await(std::move(a));
  await(std::move(b));
  ASSERT_TRUE(m->opened());
  EXPECT_EQ(m->opened()->id, second);
  EXPECT_FALSE(m->busy());
  EXPECT_EQ(m->error(), std::nullopt);
}

TEST_F(WindowRoad, AProjectTheServerNoLongerHasIsForgotten) {
  const QString id = uploaded(QStringLiteral("Gone"));
  auto m = window();
  await(m->open(id, QStringLiteral("Gone")));
  // The deletion goes through the client and not the window, so the window finds out only when it
  // opens the project again.
  await(admin->deleteProject(id));
  await(m->open(id, QStringLiteral("Gone")));
  EXPECT_TRUE(m->error());
  EXPECT_FALSE(std::any_of(account->recent().begin(), account->recent().end(),
                           [&](const RecentFile& e) { return e.id == id; }));
  EXPECT_EQ(m->opened()->id, id) << "the window keeps what it showed";
}

TEST_F(WindowRoad, APastRevisionOpensReadOnly) {
  const QString id = uploaded(QStringLiteral("Shop"));
  const qint64 revision = await(admin->projectFile(id)).revision();
  // This is the project's current revision. It opens read-only because it comes in through
  // openBytesAsPast, not because a newer one exists.
  const ProjectFile file = await(admin->revisionFile(id, revision));
  auto m = window();
  await(m->openBytesAsPast(file.bytes(), PastRevision{id, QStringLiteral("Shop"), revision, file.access()}));
  ASSERT_TRUE(m->opened());
  // For a project id abc at revision 3 the window's id is past:abc@r3, which can't be mistaken for
  // the id of the server project itself.
  EXPECT_EQ(m->opened()->id, QStringLiteral("past:%1@r%2").arg(id).arg(revision));
  EXPECT_FALSE(m->canEdit());
  EXPECT_TRUE(m->may(QStringLiteral("print")));
  EXPECT_TRUE(channels.empty()) << "a past revision gets no channel";
}

TEST_F(WindowRoad, ANewProjectIsTheMembersServerProjectFromTheStart) {
  auto m = window();
  // The spaces around the name are deliberate input; the checks below follow the project by its
  // id.
  await(m->newProject(QStringLiteral("  Shop  "), 256, QStringLiteral("Model"), QStringLiteral("ERD")));
  ASSERT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
  const QString id = m->opened()->id;
  EXPECT_FALSE(m->opened()->isNew());
  EXPECT_FALSE(m->scratch) << "no working copy stands between the window and its project";
  EXPECT_EQ(m->opened()->revision, await(admin->projectFile(id)).revision());
  EXPECT_EQ(m->opened()->access, AppModel::ownerAccess());
  EXPECT_TRUE(m->editing());
  EXPECT_FALSE(m->busy());
  EXPECT_FALSE(m->hasUnsavedEdits());
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0]->project, id);
  ASSERT_FALSE(account->recent().isEmpty());
  EXPECT_EQ(account->recent().front().id, id);
  std::vector<ProjectItem> listed = await(admin->projects());
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const ProjectItem& p) { return p.projectId == id; }));
  EXPECT_FALSE(diagramsOf(*m).isEmpty());

  // Save asks nothing and writes no file: every edit is on the server already.
  m->asks.savePanel = [](const QString&, const QStringList&, const QString&) -> std::optional<QString> {
    ADD_FAILURE() << "a new project lives on the server";
    return std::nullopt;
  };
  m->asks.saveKind = [](const QString&, bool) -> SaveKind {
    ADD_FAILURE() << "a new project has no file of its own to overwrite";
    return SaveKind::cancel;
  };
  await(m->save());
  EXPECT_EQ(m->opened()->id, id);
  ASSERT_TRUE(m->notice());
  // At revision 3, for example, the notice must contain (r3).
  EXPECT_TRUE(m->notice()->contains(QStringLiteral("(r%1)").arg(*m->opened()->revision))) << "Save says where it is stored";
}

TEST_F(WindowRoad, ASignedSaveNeverHandsAWorkingCopyToAProjectOpenedMeanwhile) {
  const QString first = files.filePath(QStringLiteral("first.vpp"));
  const QString second = files.filePath(QStringLiteral("second.vpp"));
  // Both files hold the same bytes, so the test tells the projects apart by id alone. Each QFile
  // is closed at the end of its round, which puts the bytes on disk before the window reads them.
  for (const QString& path : {first, second}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(sampleBytes()) == sampleBytes().size());
  }
  auto m = window();
  await(m->openLocal(first));
  ASSERT_FALSE(m->scratch);
  const QString kest = files.filePath(QStringLiteral("first.kest"));
  m->asks.saveKind = [](const QString&, bool) { return SaveKind::signedFile; };
  m->asks.savePanel = [&](const QString&, const QStringList&, const QString&) -> std::optional<QString> { return kest; };
  // While the save waits for the window's edits, another project is opened into the window.
  m->edits.settled = [&]() -> QCoro::Task<void> { co_await m->openLocal(second); };
  await(m->save());
  EXPECT_EQ(m->opened()->id, second);
  EXPECT_FALSE(m->scratch) << "the other project got no working copy";
  EXPECT_FALSE(QFile::exists(kest)) << "nothing of the other project went into the file asked for";
  // No save target may remain either, or a later Save of the second project could be sent to the
  // first one's file.
  EXPECT_TRUE(m->saveTargets.isEmpty());
  EXPECT_FALSE(m->busy());
}

TEST_F(WindowRoad, QueuedRecentCallsReachTheMemberTheyWereMadeFor) {
  const QString one = uploaded(QStringLiteral("One"));
  const QString two = uploaded(QStringLiteral("Two"));
  auto member = signUpMember(*admin, QStringLiteral("member@example.com"), QStringLiteral("Member"));
  auto m = window();
  // The first call is under way when the second is queued; then someone else signs in.
  m->remember(one, QStringLiteral("One"), 1);
  m->remember(two, QStringLiteral("Two"), 1);
  // The client is switched without awaiting in between, so the second call is still queued when
  // the account changes hands.
  account->setClient(member);
  await(account->recentCallsDone());
  QStringList seen;
  // The list is read as the admin, the member the calls were made for. A failed request becomes an
  // empty list and so fails the checks below.
  for (const RecentProject& r : await(admin->recent()).value_or(std::vector<RecentProject>{})) seen << r.projectId;
  EXPECT_TRUE(seen.contains(one));
  EXPECT_TRUE(seen.contains(two)) << "the queued call went out with the client it was made for";
}

TEST_F(WindowRoad, ThumbnailsFollowEditsAndNeverKeepAStaleOne) {
  const QString path = files.filePath(QStringLiteral("shop.vpp"));
  {
    // The inner block closes the file, and with that flushes it, before openLocal reads it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(sampleBytes()) == sampleBytes().size());
  }
  auto m = window();
  await(m->openLocal(path));
  const QString diagram = *m->diagramId();
  const auto before = await(m->thumbnail(diagram, false));
  ASSERT_TRUE(before);
  EXPECT_EQ(m->thumbs.size(), 1);
  m->setEditing(true);
  ASSERT_TRUE(m->editing()) << m->notEditable().toStdString();

  // An edit empties the cache; the diagram's thumbnail is drawn again, with the new table.
  await(m->insert(QStringLiteral("table"), QPointF(40, 40)));
  EXPECT_TRUE(m->thumbs.isEmpty());
  const auto after = await(m->thumbnail(diagram, false));
  ASSERT_TRUE(after);
  EXPECT_NE(*after, *before);

  // A thumbnail drawn while an edit lands is handed out, but not kept for later.
  auto drawing = m->thumbnail(diagram, false);
  await(m->insert(QStringLiteral("table"), QPointF(600, 40)));
  await(std::move(drawing));
  EXPECT_TRUE(m->thumbs.isEmpty());

  // Another project read into the window leaves none of the first one's.
  await(m->thumbnail(diagram, false));
  ASSERT_EQ(m->thumbs.size(), 1);
  // The two inserted tables are unsaved, so opening a file raises this question; discard lets the
  // open go ahead.
  m->asks.unsaved = [](const QString&) { return UnsavedAnswer::discard; }; // the two tables go
  await(m->openLocal(path));
  EXPECT_TRUE(m->thumbs.isEmpty());
}

TEST_F(WindowRoad, ANewProjectTheWindowCannotReadDoesNotStayOnTheServer) {
  auto m = window();
  // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
  // exception is then kept in the task and surfaces when the task is awaited, not at the call.
  m->engineStarter = []() -> QCoro::Task<std::shared_ptr<CoreEngine>> {
    throw CoreEngine::Failure::missing(QStringLiteral("kestrova-core.js"));
    co_return std::shared_ptr<CoreEngine>();
  };
  await(m->newProject(QStringLiteral("Orphan"), 256, QStringLiteral("Model"), QStringLiteral("ERD")));
  ASSERT_TRUE(m->error());
  EXPECT_TRUE(m->error()->startsWith(QStringLiteral("새 프로젝트를 만들지 못했습니다: ")));
  EXPECT_FALSE(m->opened());
  EXPECT_FALSE(m->busy());
  // Working copies are in no list: the server's own table tells. The removal runs on its own.
  int left = -1;
  // The removal isn't awaited by newProject, so events are processed here to let it advance. The
  // loop ends at the first count of 0 or after 100 rounds; a count of -1 keeps it going and fails
  // the check after it.
  for (int i = 0; i < 100 && left != 0; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    left = storedProjects(QStringLiteral("Orphan"));
  }
  EXPECT_EQ(left, 0);
}

TEST_F(WindowRoad, SaveCopiesAndUploadReopenWithTheSameDiagrams) {
  const QString id = uploaded(QStringLiteral("Shop"));
  auto m = window();
  await(m->open(id, QStringLiteral("Shop")));
  const QStringList diagrams = diagramsOf(*m);
  ASSERT_EQ(size_t(diagrams.size()), kestrova::sampleProject().diagrams.rows().size());

  // Save a Copy as a project file, then as a server-signed file.
  const QString vpp = files.filePath(QStringLiteral("copy.vpp"));
  const QString kest = files.filePath(QStringLiteral("copy.kest"));
  // The panel's answer is captured by reference, so assigning chosen between the two saves sends
  // each copy to another file. The suggested name and the extensions are the same both times.
  QString chosen = vpp;
  m->asks.savePanel = [&](const QString& name, const QStringList& extensions, const QString&) -> std::optional<QString> {
    EXPECT_EQ(name, QStringLiteral("Shop.kest"));
    EXPECT_EQ(extensions, (QStringList{QStringLiteral("kest"), QStringLiteral("vpp")}));
    return chosen;
  };
  await(m->saveCopy());
  chosen = kest;
  await(m->saveCopy());
  ASSERT_TRUE(QFile::exists(vpp));
  ASSERT_TRUE(QFile::exists(kest)) << (m->error() ? m->error()->toStdString() : "");
  // The two formats must differ on disk, which shows that the second copy isn't the plain project
  // file under another extension.
  EXPECT_NE(readBytes(kest), readBytes(vpp));

  auto local = window();
  await(local->openLocal(vpp));
  EXPECT_EQ(diagramsOf(*local), diagrams);

  // The .kest goes back through its server as a project of its own.
  auto signedWindow = window();
  await(signedWindow->openFile(kest));
  // After openFile the id of the project made from the .kest is in the selection. The window links
  // that id to the file's path in kestFiles, which is how the later save finds the file to
  // rewrite.
  ASSERT_TRUE(signedWindow->selection()) << (signedWindow->error() ? signedWindow->error()->toStdString() : "");
  const QString fromKest = *signedWindow->selection();
  EXPECT_EQ(signedWindow->kestFiles.value(fromKest), kest);
  await(signedWindow->open(fromKest, QStringLiteral("Shop")));
  EXPECT_EQ(diagramsOf(*signedWindow), diagrams);

  // Save of a project opened from a .kest rewrites that file.
  const QByteArray before = readBytes(kest);
  // With the file removed first, its existence after save() proves that it was written again.
  ASSERT_TRUE(QFile::remove(kest));
  await(signedWindow->save());
  EXPECT_TRUE(QFile::exists(kest)) << (signedWindow->error() ? signedWindow->error()->toStdString() : "");
  EXPECT_FALSE(readBytes(kest).isEmpty());
  Q_UNUSED(before);

  // Upload of the local file makes a server project the window now shows, with every right, at
  // the revision the server stores (the live channel and the first edit start from it).
  ASSERT_TRUE(await(local->upload()));
  ASSERT_TRUE(local->opened()->revision);
  EXPECT_EQ(*local->opened()->revision, await(admin->projectFile(local->opened()->id)).revision());
  EXPECT_EQ(local->opened()->access, AppModel::ownerAccess());
  // Upload turns the local window into a window on the server project: selection, access and
  // revision move to it, and the newest channel in the shared list must be the one this window
  // holds.
  EXPECT_EQ(local->selection(), local->opened()->id);
  EXPECT_EQ(local->live, channels.back());
  // A fresh window reads the project from the server, so the comparison covers what was stored and
  // not what the uploading window still has in memory.
  auto reopened = window();
  await(reopened->open(local->opened()->id, local->opened()->name));
  EXPECT_EQ(diagramsOf(*reopened), diagrams);
}

TEST_F(WindowRoad, SaveOfAServerProjectWithoutFileOnlySaysWhereItIs) {
  const QString id = uploaded(QStringLiteral("Shop"));
  auto m = window();
  await(m->open(id, QStringLiteral("Shop")));
  // This project came from the server and has no .kest behind it, so save() has no file to write
  // and must not ask for one.
  m->asks.savePanel = [](const QString&, const QStringList&, const QString&) -> std::optional<QString> {
    ADD_FAILURE() << "nothing to ask";
    return std::nullopt;
  };
  await(m->save());
  ASSERT_TRUE(m->notice());
  EXPECT_TRUE(m->notice()->contains(QStringLiteral("(r%1)").arg(*m->opened()->revision)));
}

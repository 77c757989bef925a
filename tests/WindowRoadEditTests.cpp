// The window's edit pipeline with the real server, real cores and two windows (two AppModels) on
// one project: edits reach the server in call order, the other window follows, own answers wait
// for the revisions before them, undo and redo are server revisions, a refused step leaves both
// windows equal to the server, tools make their elements, and a local file is edited through one
// working copy.
#include "EndToEnd.h"
#include "WindowSettings.h"
#include "LiveMember.h"

#include "Live/LiveChannel.h"
#include "Live/LiveWindow.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/Words.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QFile>
#include <QSettings>
#include <QUndoStack>

#include <sqlite3.h>

using kestrova::Json;

namespace {

// SetUp uploads the sample as a new server project, and each window a test opens is an AppModel on
// one shared account. The tests compare what a window's core exports with the bytes the server
// stores, so a window that only looks right on screen still fails.
class WindowRoadEdit : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // A fatal failure here leaves SetUp, and googletest then skips the test body.
    ASSERT_TRUE(settingsDir.isValid() && files.isValid());
    useWindowSettings(settingsDir.path());
    admin = signUpAdmin();
    account = std::make_unique<WindowAccount>();
    account->setClient(admin);
    // The upload itself is revision 1, so the first edit in each test below gets revision 2.
    projectId = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), QStringLiteral("Shop"))).projectId;
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  // A window on the project's ER diagram, live, in edit mode.
  std::unique_ptr<AppModel> window(bool live = true) {
    auto m = std::make_unique<AppModel>(*account);
    // The starter and the pending diagram are set before open, because open is what uses them.
    // Without a starter there is no live channel, so the wait for "live" further down is skipped
    // too.
    if (!live) m->liveStarter = nullptr;
    m->pendingDiagram = QString::fromStdString(diagram);
    await(m->open(projectId, QStringLiteral("Shop")));
    // EXPECT rather than ASSERT: googletest's fatal checks return nothing, so they cannot be used
    // in a function that returns a value.
    EXPECT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
    // Waiting here means that a test with two windows starts its edits only when both are
    // connected.
    if (live) EXPECT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));
    m->setEditing(true);
    return m;
  }

  // Reads the file the server stores, not what some window believes, and parses it with the same
  // function as windowModel, so that the two can be compared with ==.
  kestrova::Model serverModel(const QString& id) const { return modelOfBytes(await(admin->projectFile(id)).bytes()); }
  static kestrova::Model windowModel(const AppModel& m) { return modelOfBytes(await(m.engine()->exportVpp())); }
  std::int64_t serverRevision() const { return await(admin->projectFile(projectId)).revision(); }
  // Gives 0 both when nothing is open and when the open project has no revision, as with a local
  // file. Server revisions start at 1, so 0 cannot be mistaken for one of them.
  static std::int64_t revisionOf(const AppModel& m) { return m.opened() ? m.opened()->revision.value_or(0) : 0; }

  // Gives -1 for a diagram that is not in the project's list, which differs from 0, a listed
  // diagram without shapes. The parameter hides the fixture's member of the same name.
  static std::int64_t shapesOn(const AppModel& m, const std::string& diagram) {
    for (const auto& d : m.opened()->diagrams)
      if (d.id.toStdString() == diagram) return d.shapes;
    return -1;
  }

  // Counts the rows in the server's own database file, opened read-only beside the running server.
  // The result stays -1 when the file cannot be opened or the query fails.
  int storedProjects() const {
    sqlite3* db = nullptr;
    int count = -1;
    const QByteArray path = (server->data() + QStringLiteral("/kestrova.sqlite3")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM projects", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int(st, 0);
      // Finalizing a null statement does nothing in SQLite, so this also covers a failed prepare.
      sqlite3_finalize(st);
    }
    // SQLite can hand out a connection even when opening fails, so the close stands outside the
    // if.
    sqlite3_close(db);
    return count;
  }

  QTemporaryDir settingsDir;
  QTemporaryDir files;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
  // Must stay above the ids below: members are initialised in the order they are declared, and
  // each of those ids is looked up in this model. The uploaded project keeps the same ids, so they
  // can be used in edits.
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = kestrova::erDiagram(sample);
  const std::string orders = kestrova::elementNamed(sample, "DBTable", "orders");
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
};

} // namespace

TEST_F(WindowRoadEdit, ThreeQuickEditsReachTheServerInCallOrder) {
  auto a = window();
  std::vector<int> pending;
  // Records the count at each signal, so the test sees the whole sequence and not just the final
  // zero.
  QObject::connect(a.get(), &AppModel::editsPendingChanged, [&] { pending.push_back(a->editsPending()); });
  // None of the three calls is awaited before the next is made, so the later ones are queued while
  // the first is still under way.
  auto first = a->run(QStringLiteral("renameNode"), {orders, "purchase"});
  auto second = a->run(QStringLiteral("renameNode"), {orders, "sales"});
  auto third = a->run(QStringLiteral("move"), {diagram, {kestrova::shapeOf(sample, orders)}, {40, 0}});
  EXPECT_EQ(a->editsPending(), 3);
  const auto r1 = await(std::move(first));
  const auto r2 = await(std::move(second));
  const auto r3 = await(std::move(third));
  ASSERT_TRUE(r1 && r2 && r3) << (a->error() ? a->error()->toStdString() : "");
  // The upload was revision 1, so the three edits become 2, 3 and 4 in the order of the calls.
  EXPECT_EQ(r1->revision, 2);
  EXPECT_EQ(r2->revision, 3);
  EXPECT_EQ(r3->revision, 4);
  // Each call raises the count by one (1, 2, 3) and each answer lowers it by one (2, 1, 0).
  EXPECT_EQ(pending, (std::vector<int>{1, 2, 3, 2, 1, 0}));
  EXPECT_EQ(revisionOf(*a), 4);
  // The server ran them in call order: the second name won.
  const auto server = serverModel(projectId);
  EXPECT_EQ(server.elements.rows().at(orders).at("name"), "sales");
  EXPECT_TRUE(windowModel(*a) == server);
  ASSERT_TRUE(a->editState());
  EXPECT_FALSE(a->editState()->dirty) << "the last edit of a bound project marks the core saved";
  EXPECT_EQ(a->undoStack().count(), 3);
  EXPECT_FALSE(a->error());
}

TEST_F(WindowRoadEdit, AnotherWindowSeesTheMoveAlsoAfterADroppedSocket) {
  auto a = window();
  auto b = window();
  const Json shape = {kestrova::shapeOf(sample, orders)};
  ASSERT_TRUE(await(a->run(QStringLiteral("move"), {diagram, shape, {40, 0}})));
  // The notice comes once B has redrawn.
  const QString said = QStringLiteral("관리자 — ") + Words::translate(QStringLiteral("이동"));
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == 2 && b->notice() == said; }));
  EXPECT_TRUE(windowModel(*b) == serverModel(projectId));

  // The server goes away and comes back; B's channel reconnects and catches up.
  server->stop();
  // The project must survive the restart: the two edits below become revisions 3 and 4, on top of
  // the move that was revision 2.
  ASSERT_TRUE(server->start()) << server->output().toStdString();
  ASSERT_TRUE(await(a->run(QStringLiteral("move"), {diagram, shape, {0, 40}}))) << a->error()->toStdString();
  ASSERT_TRUE(await(a->run(QStringLiteral("renameNode"), {orders, "purchase"})));
  // Waits for the last revision only, since B may pass through 3 between two looks.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == 4; }));
  const auto server = serverModel(projectId);
  EXPECT_TRUE(windowModel(*b) == server);
  EXPECT_TRUE(windowModel(*a) == server);
}

TEST_F(WindowRoadEdit, AnOwnAnswerWaitsForTheRevisionBeforeIt) {
  // Built by hand and not with window(), because this test needs its own starter in place before
  // open.
  auto a = std::make_unique<AppModel>(*account);
  // A channel that hears nothing by itself: the revision before the answer comes only by catching up.
  std::shared_ptr<LiveChannel> channel;
  // The test keeps the same channel object that it gives to the window, so it can ask later how
  // far the channel has applied.
  a->liveStarter = [&](const LiveStart& start) -> std::shared_ptr<WindowLive> {
    channel = liveChannelFor(*a, start);
    return channel;
  };
  await(a->open(projectId, QStringLiteral("Shop")));
  ASSERT_TRUE(channel);
  a->setEditing(true);
  ProjectMember other(admin, projectId, "mo");
  other.edit("renameNode", {orders, "purchase"}); // revision 2, unseen by the window

  // The window still holds revision 1 when the server answers with 3. Applying that answer at once
  // would skip revision 2, and applying 2 afterwards would bring back "purchase", so 2 has to be
  // fetched and applied first.
  const auto applied = await(a->run(QStringLiteral("renameNode"), {orders, "sales"}));
  ASSERT_TRUE(applied) << (a->error() ? a->error()->toStdString() : "");
  EXPECT_EQ(applied->revision, 3);
  // The channel counts the caught-up revision and the window's own answer alike, so it has reached
  // 3.
  EXPECT_EQ(channel->applied(), 3);
  // Applied after revision 2: the window's name is the server's, not the older one.
  const auto server = serverModel(projectId);
  EXPECT_EQ(server.elements.rows().at(orders).at("name"), "sales");
  EXPECT_TRUE(windowModel(*a) == server);
  EXPECT_EQ(revisionOf(*a), 3);
}

TEST_F(WindowRoadEdit, UndoThenRedoAreServerRevisionsThatBothWindowsFollow) {
  auto a = window();
  auto b = window();
  const auto before = windowModel(*a);
  ASSERT_TRUE(await(a->run(QStringLiteral("move"), {diagram, {kestrova::shapeOf(sample, orders)}, {40, 0}})));
  ASSERT_EQ(a->undoStack().count(), 1);
  EXPECT_EQ(a->undoStack().undoText(), Words::translate(QStringLiteral("이동")));

  a->undoAction();
  // undoAction gives nothing to await. No pending edits alone could also be true before the undo
  // has started, so the revision is checked with it.
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && revisionOf(*a) == 3; }));
  EXPECT_TRUE(a->undoStack().canRedo());
  // An undo does not turn the number back: the move is revision 2, its undo 3 and the redo 4.
  EXPECT_EQ(serverRevision(), 3);
  EXPECT_TRUE(windowModel(*a) == serverModel(projectId));
  // While the revision went up, the shape's whole row is again what it was before the move.
  EXPECT_TRUE(windowModel(*a).shapes.rows().at(kestrova::shapeOf(sample, orders)) ==
              before.shapes.rows().at(kestrova::shapeOf(sample, orders)));
  EXPECT_TRUE(a->notice()->startsWith(QStringLiteral("실행 취소 — ")));

  a->redoAction();
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && revisionOf(*a) == 4; }));
  EXPECT_TRUE(a->undoStack().canUndo());
  EXPECT_EQ(serverRevision(), 4);
  // B follows through its own channel, so it needs a wait of its own even though A is done.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == 4; }));
  const auto server = serverModel(projectId);
  EXPECT_TRUE(windowModel(*a) == server);
  EXPECT_TRUE(windowModel(*b) == server);
  EXPECT_FALSE(a->error());
}

TEST_F(WindowRoadEdit, ARefusedUndoShowsTheServersMessageAndBothWindowsMatchTheServer) {
  auto a = window();
  auto b = window();
  const auto table = await(a->run(QStringLiteral("addTable"), {diagram, {900, 900}}));
  ASSERT_TRUE(table && table->focus);
  const std::string made = table->focus->nodeId.toStdString();
  // B must hold the table before it can put a column into it.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == 2; }));
  // B puts a column into A's new table: A's undo would orphan it, so the server refuses it.
  ASSERT_TRUE(await(b->run(QStringLiteral("addColumn"), {made, {{"name", "note"}}})));
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*a) == 3; }));

  // After the refusal the window works with a new live object, so a change from this one shows
  // that it has been loaded again.
  const auto first = a->live;
  a->undoAction();
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && !a->busy() && a->live != first; }));
  ASSERT_TRUE(a->error());
  const QString prefix = QStringLiteral("서버에 저장하지 못했습니다 — ");
  // The size check makes sure that the server's own words follow the window's prefix.
  EXPECT_TRUE(a->error()->startsWith(prefix) && a->error()->size() > prefix.size()) << a->error()->toStdString();
  // A refused step makes no revision: the table was 2, the column 3, and it stays at 3.
  EXPECT_EQ(serverRevision(), 3);
  const auto server = serverModel(projectId);
  EXPECT_TRUE(windowModel(*a) == server) << "the window went back to what the server holds";
  EXPECT_TRUE(windowModel(*b) == server);
  // The entry for the added table is gone as well, so the refused undo cannot be tried again.
  EXPECT_EQ(a->undoStack().count(), 0);
  // The window goes on editing from there.
  ASSERT_TRUE(waitUntil([&] { return a->liveState() == QStringLiteral("live"); }));
  a->setEditing(true);
  ASSERT_TRUE(await(a->run(QStringLiteral("renameNode"), {orders, "purchase"})));
  EXPECT_TRUE(windowModel(*a) == serverModel(projectId));
}

TEST_F(WindowRoadEdit, EveryErToolCreatesItsElement) {
  auto a = window(false);
  await(a->loadPalette());
  ASSERT_FALSE(a->palette().isEmpty());
  // Every shape of the diagram, those the tools made included, is offered as a line's end: the core
  // takes the first one the tool can join.
  auto ends = [&](const std::optional<QString>& not_) {
    QStringList out;
    // Held in a local variable, because the loop runs over rows that belong to this model.
    const auto model = windowModel(*a);
    // An id never equals an empty optional, so std::nullopt leaves out no shape, while a given id
    // leaves out just that one.
    for (const auto& [id, row] : model.shapes.rows())
      if (row.contains("diagram") && row.at("diagram") == diagram && QString::fromStdString(id) != not_)
        out << QString::fromStdString(id);
    return out;
  };
  int made = 0;
  // Each tool moves on by 300 and a drawn area is 200 wide, so areas stay 100 apart: the first
  // covers 1400 to 1600 and the next can start at 1700.
  double x = 1400;
  for (const auto& entry : a->palette()) {
    if (!entry.tool || entry.mode == QLatin1String("pick")) continue;
    if (*entry.tool == QLatin1String("image") || *entry.tool == QLatin1String("screen-capture")) continue;
    SCOPED_TRACE(entry.tool->toStdString());
    const auto shapes = shapesOn(*a, diagram);
    a->paletteClick(*entry.tool, 1);
    ASSERT_TRUE(a->tool());
    if (entry.mode == QLatin1String("place")) {
      ToolEvent place;
      // The event carries both the size and the release point, and they agree: 1400 + 120 = 1520
      // downwards and x + 200 across.
      place.kind = entry.area ? ToolEvent::Area : ToolEvent::Place;
      place.point = {x, 1400};
      place.size = {200, 120};
      place.release = {x + 200, 1520};
      await(a->toolEvent(place));
    } else {
      ToolEvent pick;
      pick.kind = ToolEvent::Shape;
      pick.point = {100, 100};
      pick.shapes = ends(std::nullopt);
      await(a->toolEvent(pick));
      // A tool that joins two shapes remembers its first end and waits for a second pick, which
      // leaves that first shape out. If the first pick already finished the tool, there is nothing
      // more to send.
      if (!entry.single && a->tool() && a->tool()->first) {
        pick.shapes = ends(a->tool()->first);
        await(a->toolEvent(pick));
      }
    }
    x += 300;
    // Greater, not exactly one more, since a tool may add several shapes at once.
    EXPECT_GT(shapesOn(*a, diagram), shapes) << (a->error() ? a->error()->toStdString() : "")
                                             << (a->notice() ? a->notice()->toStdString() : "");
    EXPECT_FALSE(a->tool()) << "a single click's tool goes back to selection";
    ++made;
  }
  // Without this, a palette whose entries were all skipped would pass the loop with nothing
  // tested.
  EXPECT_GT(made, 2);
  EXPECT_TRUE(windowModel(*a) == serverModel(projectId));
}

TEST_F(WindowRoadEdit, APreviewFollowsTheNewestRequestAndTheCommitIsAnEdit) {
  auto a = window(false);
  await(a->show(*a->diagramId(), false));
  ASSERT_TRUE(a->scene());
  const Json shape = {kestrova::shapeOf(sample, orders)};
  // The ten requests, for 10, 20 and so on to 100, come without a turn of the event loop between
  // them. The first is taken up, and of those that wait only the newest is kept, so 10 and 100 are
  // drawn.
  for (int i = 1; i <= 10; ++i) a->previewEdit(QStringLiteral("move"), {shape, {i * 10, 0}});
  ASSERT_TRUE(waitUntil([&] { return a->previewsDrawn == 2; }));
  // The condition never holds, so this is a plain pause in which a third preview would show up.
  waitUntil([] { return false; }, 300);
  EXPECT_EQ(a->previewsDrawn, 2) << "the first request and the newest one";
  EXPECT_TRUE(a->previewScene());

  const auto shown = a->scene();
  // Like previewEdit, this takes the arguments without the diagram id, which run needs as its
  // first one.
  a->commitEdit(QStringLiteral("move"), {shape, {100, 0}});
  // The scene must be a different one and also present, since the pointer may be empty for a
  // moment while the new scene is made.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*a) == 2 && a->scene() != shown && a->scene(); }));
  EXPECT_FALSE(a->previewScene()) << "the new scene comes without the preview";
  EXPECT_TRUE(windowModel(*a) == serverModel(projectId));
  AppModel empty(*account);
  EXPECT_FALSE(empty.lineMenu(QString::fromStdString(kestrova::shapeOf(sample, orders)), std::nullopt))
      << "no diagram shown: the core is not asked";
}

TEST_F(WindowRoadEdit, TheFirstEditOfALocalFileUploadsOneWorkingCopy) {
  const QString path = files.filePath(QStringLiteral("shop.vpp"));
  {
    // The inner block closes the file, so its bytes are on disk before the window opens it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sampleBytes());
  }
  auto a = std::make_unique<AppModel>(*account);
  await(a->openLocal(path));
  ASSERT_TRUE(a->opened() && !a->opened()->revision);
  a->setEditing(true);
  // Counted just before the first edit, so that a difference of one can come only from the working
  // copy.
  const int before = storedProjects();
  std::vector<QString> notices;
  // The upload notice is replaced by the time the edit has been answered, so the notices are
  // collected as they come.
  QObject::connect(a.get(), &AppModel::noticeChanged, [&] { notices.push_back(a->notice().value_or(QString())); });

  const Json shape = {kestrova::shapeOf(sample, orders)};
  ASSERT_TRUE(await(a->run(QStringLiteral("move"), {diagram, shape, {40, 0}}))) << a->error()->toStdString();
  ASSERT_TRUE(a->scratch);
  const QString copy = a->scratch->id;
  EXPECT_EQ(storedProjects(), before + 1);
  EXPECT_EQ(notices.front(), QStringLiteral("편집할 작업 사본을 서버에 올리는 중…"));
  EXPECT_NE(a->notice(), QStringLiteral("편집할 작업 사본을 서버에 올리는 중…")) << "cleared once the edit is in";

  ASSERT_TRUE(await(a->run(QStringLiteral("renameNode"), {orders, "purchase"})));
  EXPECT_EQ(a->scratch->id, copy);
  EXPECT_EQ(storedProjects(), before + 1) << "one working copy for every edit";
  // The working copy has a history of its own: upload 1, move 2, rename 3. The opened local file
  // still has no revision.
  EXPECT_EQ(a->scratch->revision, 3);
  EXPECT_FALSE(a->opened()->revision);
  ASSERT_TRUE(a->editState());
  EXPECT_TRUE(a->editState()->dirty) << "an edit of the working copy never marks the file saved";
  EXPECT_TRUE(windowModel(*a) == serverModel(copy));

  // Answers the save question in place of the user, so that save writes back to the same path.
  a->asks.saveKind = [](const QString&, bool) { return SaveKind::overwrite; };
  await(a->save());
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Read again from disk, so this checks the written file and not what the window keeps in memory.
  const auto written = modelOfBytes(saved.readAll());
  EXPECT_TRUE(written == windowModel(*a));
  EXPECT_EQ(written.elements.rows().at(orders).at("name"), "purchase");
  EXPECT_FALSE(a->editState()->dirty);
}

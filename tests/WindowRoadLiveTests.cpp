// The window's live channel with the real server, the real client's live socket and real cores:
// another member's edits arrive in revision order, a dropped socket and a gap are caught up from
// the server without loss, withdrawn rights end the channel, and a window whose core refuses a
// change reopens the project instead of drifting; one the server reports too far behind refuses
// new edits, lets the one under way end and reads the project again in place.
#include "EndToEnd.h"
#include "LiveMember.h"

#include "Live/LiveChannel.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Bundle.h"

#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"

#include <QSettings>

#include <algorithm>

using kestrova::Json;

namespace {

// A project file's model, to compare what the window's core holds with what the server stores.
kestrova::Model exportedModel(const QByteArray& bytes) {
  kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return kestrova::readProject(db, "x.vpp").model;
}

// A window that follows the project through its LiveChannel into a native core.
struct Follower {
  ProjectMember member;
  std::shared_ptr<LiveChannel> channel;
  std::vector<std::int64_t> order;
  std::vector<LiveChannel::State> states;
  int accessChanged = 0;

  Follower(std::shared_ptr<KestrovaClient> client, const QString& projectId)
      : member(client, projectId, "mf"),
        channel(LiveChannel::make(client, projectId, member.applied, QStringLiteral("mf"))) {
    channel->onChange = [this](const LiveChange& change) {
      order.push_back(change.revision);
      member.session.applyRemote(change.rows);
      member.applied = change.revision;
    };
    channel->onState = [this](LiveChannel::State state) { states.push_back(state); };
    channel->onAccessChanged = [this] { ++accessChanged; };
  }
  ~Follower() { channel->stop(); }

  bool isLive() const { return !states.empty() && states.back() == LiveChannel::State::live; }
};

class WindowRoadLive : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    admin = signUpAdmin();
    projectId = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), std::nullopt)).projectId;
  }

  // Another window of the administrator: a session of its own.
  std::shared_ptr<KestrovaClient> window() {
    return await(KestrovaClient::signIn(server->base(), QString::fromLatin1(adminEmail),
                                        QString::fromLatin1(adminPassword), &network));
  }

  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string orders = elementNamed(sample, "DBTable", "orders");
};

} // namespace

TEST_F(WindowRoadLive, AnotherMembersEditsAreAppliedInRevisionOrder) {
  Follower f(window(), projectId);
  f.channel->connect();
  ASSERT_TRUE(waitUntil([&] { return f.isLive(); }));
  ProjectMember editor(admin, projectId, "me");
  editor.edit("renameNode", {orders, "purchase"});
  editor.edit("addTable", {erDiagram(sample), {900, 900}});
  editor.edit("renameNode", {orders, "sales"});
  ASSERT_TRUE(waitUntil([&] { return f.channel->applied() == editor.applied; }));
  EXPECT_EQ(f.order, (std::vector<std::int64_t>{2, 3, 4}));
  EXPECT_TRUE(f.member.session.model() == editor.serverModel());
}

TEST_F(WindowRoadLive, ADroppedSocketCatchesUpWithoutLoss) {
  Follower f(window(), projectId);
  f.channel->connect();
  ASSERT_TRUE(waitUntil([&] { return f.isLive(); }));
  ProjectMember editor(admin, projectId, "me");
  editor.edit("renameNode", {orders, "purchase"});
  ASSERT_TRUE(waitUntil([&] { return f.channel->applied() == 2; }));

  // The server goes away and comes back on the same port; the edits made meanwhile are not lost.
  server->stop();
  ASSERT_TRUE(server->start()) << server->output().toStdString();
  editor.edit("renameNode", {orders, "purchases"});
  editor.edit("addTable", {erDiagram(sample), {900, 900}});
  ASSERT_TRUE(waitUntil([&] { return f.channel->applied() == editor.applied && f.isLive(); }));
  EXPECT_EQ(f.order, (std::vector<std::int64_t>{2, 3, 4}));
  EXPECT_TRUE(f.member.session.model() == editor.serverModel());
}

TEST_F(WindowRoadLive, AChangeAfterAGapWaitsAndTheMissingOnesAreFetched) {
  Follower f(window(), projectId); // not connected: only the change we hand it arrives
  ProjectMember editor(admin, projectId, "me");
  editor.edit("renameNode", {orders, "purchase"});
  editor.edit("renameNode", {orders, "sales"});
  const Json items = parsed(await(admin->changes(projectId, 2))).at("items");
  ASSERT_EQ(items.size(), 1u);
  Json third = items[0];
  third["t"] = "change";

  f.channel->receive(third);
  // Revision 3 is never applied before 2: it waits, and the server is asked for what is missing.
  EXPECT_TRUE(f.order.empty());
  EXPECT_EQ(f.channel->applied(), 1);
  ASSERT_TRUE(waitUntil([&] { return f.channel->applied() == 3; }));
  EXPECT_EQ(f.order, (std::vector<std::int64_t>{2, 3}));
  EXPECT_TRUE(f.member.session.model() == editor.serverModel());
}

TEST_F(WindowRoadLive, ASocketThatNeverOpensFallsBackToPolling) {
  Follower f(window(), projectId);
  ProjectMember editor(admin, projectId, "me");
  server->stop();
  f.channel->connect();
  // The first connect and two retries fail; then the channel polls.
  ASSERT_TRUE(waitUntil([&] { return !f.states.empty() && f.states.back() == LiveChannel::State::polling; }));
  EXPECT_EQ(std::count(f.states.begin(), f.states.end(), LiveChannel::State::connecting), 3);
  ASSERT_TRUE(server->start()) << server->output().toStdString();
  editor.edit("renameNode", {orders, "purchase"});
  editor.edit("renameNode", {orders, "sales"});
  ASSERT_TRUE(waitUntil([&] { return f.channel->applied() == 3; }));
  EXPECT_EQ(f.order, (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(f.states.back(), LiveChannel::State::polling);
  EXPECT_TRUE(f.member.session.model() == editor.serverModel());
}

TEST_F(WindowRoadLive, WithdrawnRightsEndTheChannel) {
  Follower f(window(), projectId);
  f.channel->connect();
  ASSERT_TRUE(waitUntil([&] { return f.isLive(); }));
  await(admin->trashProject(projectId));
  ASSERT_TRUE(waitUntil([&] { return f.accessChanged > 0; }));
  EXPECT_EQ(f.states.back(), LiveChannel::State::closed);
  EXPECT_TRUE(f.channel->stopped());
  // No reconnect follows.
  waitUntil([] { return false; }, 1500);
  EXPECT_EQ(f.accessChanged, 1);
  EXPECT_EQ(f.states.back(), LiveChannel::State::closed);
}

// The window model itself: its starter connects the channel, others' edits reach its core, and a
// change its core refuses makes it reopen the project from the server.
class WindowRoadLiveModel : public WindowRoadLive {
protected:
  void SetUp() override {
    WindowRoadLive::SetUp();
    ASSERT_TRUE(settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QSettings().clear();
    Bundle::setRoot(QStringLiteral(KESTROVA_BUILD_DIR));
    account = std::make_unique<WindowAccount>();
    account->setClient(admin);
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  QTemporaryDir settingsDir;
  std::unique_ptr<WindowAccount> account;
};

TEST_F(WindowRoadLiveModel, TheWindowFollowsAndReopensWhenItsCoreRefusesAChange) {
  auto m = std::make_unique<AppModel>(*account);
  await(m->open(projectId, QStringLiteral("Shop")));
  ASSERT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
  ASSERT_TRUE(m->live);
  ASSERT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));

  ProjectMember editor(admin, projectId, "me");
  editor.edit("renameNode", {orders, "purchase"});
  ASSERT_TRUE(waitUntil([&] { return m->opened() && m->opened()->revision == 2; }));

  // A change the core cannot take: the window does not go on as if it had.
  const auto first = m->live;
  auto* channel = dynamic_cast<LiveChannel*>(first.get());
  ASSERT_NE(channel, nullptr);
  channel->receive({{"t", "change"}, {"revision", 3}, {"by", "x"}, {"rows", "not rows"}});
  ASSERT_TRUE(waitUntil([&] { return m->live && m->live != first && !m->busy(); }));
  EXPECT_EQ(m->opened()->revision, 2);
  ASSERT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));
}

// A window that the server reports too far behind to catch up reads its project again: new edits
// are refused meanwhile, the one under way still reaches the server, and the window ends with the
// server's model, its diagram and its edit mode.
TEST_F(WindowRoadLiveModel, AReloadRefusesNewEditsLetsTheQueuedOnesEndAndReopensInPlace) {
  auto m = std::make_unique<AppModel>(*account);
  await(m->open(projectId, QStringLiteral("Shop")));
  ASSERT_TRUE(m->opened() && m->live) << (m->error() ? m->error()->toStdString() : "");
  ASSERT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live") && m->diagramId(); }));
  // Not the first diagram, in edit mode: both must survive the reload.
  QString shown;
  for (const auto& d : m->opened()->diagrams)
    if (d.id != *m->diagramId()) shown = d.id;
  ASSERT_FALSE(shown.isEmpty());
  m->setDiagramId(shown);
  m->setEditing(true);

  // Another member edits on.
  ProjectMember editor(admin, projectId, "me");
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
  for (int i = 0; i < 5; ++i) editor.edit("renameNode", {orders, "o" + std::to_string(i)});

  // An edit of this window under way, then the server says the window is too far behind.
  bool ownDone = false;
  std::optional<CoreEngine::Applied> own;
  const auto edit = [](AppModel& m, bool& done, std::optional<CoreEngine::Applied>& out, CoreEngine::EditArgs args) -> QCoro::Task<void> {
    out = co_await m.run(QStringLiteral("renameNode"), std::move(args));
    done = true;
  };
  edit(*m, ownDone, own, CoreEngine::EditArgs{customer, "client"});
  auto* channel = dynamic_cast<LiveChannel*>(m->live.get());
  ASSERT_NE(channel, nullptr);
  channel->receive({{"t", "revision"}, {"revision", 1000}});
  ASSERT_TRUE(waitUntil([&] { return m->reloading(); }));
  // A new edit while the project is read again is refused with the notice.
  bool refusedDone = false;
  std::optional<CoreEngine::Applied> refused = CoreEngine::Applied{};
  edit(*m, refusedDone, refused, CoreEngine::EditArgs{orders, "never"});
  ASSERT_TRUE(waitUntil([&] { return refusedDone; }));
  EXPECT_FALSE(refused);
  EXPECT_TRUE(m->notice().value_or(QString()).contains(QStringLiteral("다시 읽는 중")));

  ASSERT_TRUE(waitUntil([&] { return ownDone && !m->reloading() && !m->busy() && m->liveState() == QStringLiteral("live"); }, 30000));
  const ProjectFile file = await(admin->projectFile(projectId));
  EXPECT_EQ(m->opened()->revision, file.revision());
  EXPECT_EQ(file.revision(), 7) << "five edits of the other member and this window's own";
  const kestrova::Model server = exportedModel(file.bytes());
  EXPECT_EQ(kestrova::text(*server.elements.find(customer), "name"), "client") << "the window's edit is not lost";
  EXPECT_EQ(kestrova::text(*server.elements.find(orders), "name"), "o4");
  EXPECT_TRUE(exportedModel(await(m->engine()->exportVpp())) == server);
  EXPECT_EQ(m->diagramId(), shown);
  EXPECT_TRUE(m->editing());
}

// The real bound: a window cut off while another member makes more edits than the server replays
// is told to reload when it comes back, and ends with the server's model, diagram and edit mode.
TEST_F(WindowRoadLiveModel, AWindowCutOffPastTheCatchUpBoundReadsTheProjectAgain) {
  auto m = std::make_unique<AppModel>(*account);
  await(m->open(projectId, QStringLiteral("Shop")));
  ASSERT_TRUE(m->opened() && m->live) << (m->error() ? m->error()->toStdString() : "");
  ASSERT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live") && m->diagramId(); }));
  const QString shown = *m->diagramId();
  m->setEditing(true);
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
  ASSERT_TRUE(await(m->run(QStringLiteral("renameNode"), CoreEngine::EditArgs{customer, "client"})));
  const std::int64_t before = *m->opened()->revision;

  // Cut off: the channel ends as a lost connection would leave it.
  m->live->stop();
  ProjectMember editor(admin, projectId, "me");
  for (int i = 0; i <= 1000; ++i) editor.edit("renameNode", {orders, "o" + std::to_string(i)});
  ASSERT_EQ(editor.applied, before + 1001);

  // Back again: a channel from where the window stands, as the window starts one.
  m->live = m->liveStarter(LiveStart{admin, projectId, before, m->engine()->clientId()});
  ASSERT_TRUE(waitUntil([&] { return m->reloading(); }, 30000));
  ASSERT_TRUE(waitUntil([&] { return !m->reloading() && !m->busy() && m->liveState() == QStringLiteral("live"); }, 60000));
  const ProjectFile file = await(admin->projectFile(projectId));
  EXPECT_EQ(m->opened()->revision, file.revision());
  const kestrova::Model server = exportedModel(file.bytes());
  EXPECT_EQ(kestrova::text(*server.elements.find(customer), "name"), "client");
  EXPECT_EQ(kestrova::text(*server.elements.find(orders), "name"), "o1000");
  EXPECT_TRUE(exportedModel(await(m->engine()->exportVpp())) == server);
  EXPECT_EQ(m->diagramId(), shown);
  EXPECT_TRUE(m->editing());
}

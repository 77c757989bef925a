// A grantee's window while the owner changes the share: narrowed, it reopens read-only; revoked,
// it reopens and says the project is gone; a one-diagram grantee's window holds that diagram only.
// The real server, the real client and the window model with its live channel.
#include "EndToEnd.h"
#include "LiveMember.h"
#include "WindowSettings.h"

#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "KestrovaServer/Bundle.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

using kestrova::Json;

namespace {

// Fixture with two signed-up members: owner uploads the sample project, and bora's client is the
// one the window account uses. Shares therefore change through owner's client while the window
// under test only learns of them from the server.
class WindowRoadShare : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    owner = signUpAdmin();
    bora = signUpMember(*owner, QStringLiteral("bora@example.com"), QStringLiteral("Bora"));
    projectId = await(owner->upload(sampleBytes(), QStringLiteral("shop.vpp"), std::nullopt)).projectId;
    ASSERT_TRUE(settingsDir.isValid());
    useWindowSettings(settingsDir.path());
    account = std::make_unique<WindowAccount>();
    account->setClient(bora);
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  // Grants go to bora by email. A JSON null for diagram shares the whole project, a diagram id
  // shares that one alone. The edit flag drives both edit and saveOwner, while view stays true, so
  // share(nullptr, false) narrows an earlier grant to viewing instead of removing it.
  Json share(const Json& diagram, bool edit) {
    return await(owner->call(QStringLiteral("PUT"), QStringLiteral("/projects/") + projectId + QStringLiteral("/shares"),
                             Json{{"email", "bora@example.com"}, {"diagramId", diagram}, {"view", true}, {"edit", edit},
                                  {"saveOwner", edit}, {"saveOwn", false}, {"print", false}}));
  }

  std::shared_ptr<KestrovaClient> owner;
  std::shared_ptr<KestrovaClient> bora;
  QString projectId;
  QTemporaryDir settingsDir;
  std::unique_ptr<WindowAccount> account;
};

} // namespace

TEST_F(WindowRoadShare, NarrowedTheWindowReopensReadOnlyRevokedItSaysTheProjectIsGone) {
  share(nullptr, true);
  auto m = std::make_unique<AppModel>(*account);
  await(m->open(projectId, QStringLiteral("Shop")));
  ASSERT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
  EXPECT_TRUE(m->opened()->access.contains(QStringLiteral("saveOwner")));
  ASSERT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));

  // Holding the shared pointer keeps the old channel's address from being reused, so a different
  // value in m->live really means a new channel.
  const auto first = m->live;
  share(nullptr, false);
  // The access list must equal view alone. Merely checking that view is present would already pass
  // before the share was narrowed.
  ASSERT_TRUE(waitUntil([&] { return m->live != first && m->opened() && m->opened()->access == QStringList{QStringLiteral("view")}; }));
  EXPECT_FALSE(m->canEdit());
  ASSERT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live") && !m->busy(); }));

  const std::string shareId = await(owner->call(QStringLiteral("GET"), QStringLiteral("/projects/") + projectId + QStringLiteral("/shares")))
                                  .at("items")[0].at("shareId");
  await(owner->call(QStringLiteral("DELETE"), QStringLiteral("/projects/") + projectId + QStringLiteral("/shares/") + QString::fromStdString(shareId)));
  // The error may arrive while the window is still working, so both conditions are awaited
  // together.
  ASSERT_TRUE(waitUntil([&] { return m->error().has_value() && !m->busy(); }));
  EXPECT_FALSE(m->error()->isEmpty());
}

TEST_F(WindowRoadShare, AOneDiagramGranteesWindowHoldsThatDiagramOnly) {
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = kestrova::erDiagram(sample);
  share(diagram, true);
  auto m = std::make_unique<AppModel>(*account);
  await(m->open(projectId, QStringLiteral("Shop")));
  ASSERT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
  // Even though the share was asked for with edit, a partial project opens with part and view
  // only, without saveOwner.
  EXPECT_EQ(m->opened()->access, (QStringList{QStringLiteral("part"), QStringLiteral("view")}));
  ASSERT_EQ(m->opened()->diagrams.size(), 1);
  EXPECT_EQ(m->opened()->diagrams[0].id.toStdString(), diagram);
}

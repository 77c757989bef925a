// A server restart costs a signed-in member nothing: a request sealed before the restart and
// delivered after it is sealed again and answered, and so is one from a client whose clock has
// moved since it signed in. The session stays.
#include "EndToEnd.h"
#include "GatewayProxy.h"
#include "ProjectMember.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Runs the event loop until `condition` holds; false when it does not within 15 seconds.
template <typename F>
bool eventually(F&& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

} // namespace

TEST_F(EndToEnd, ARequestHeldOverARestartIsSealedAgainAndAnswered) {
  const auto admin = signUpAdmin();
  const QString id = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), std::nullopt)).projectId;

  // A gateway that holds one request, already sealed, while the server behind it restarts; then
  // passes it on, old seal and all.
  std::mutex mutex;
  std::condition_variable changed;
  bool arm = false, holding = false, release = false;
  GatewayProxy gateway(
      server->port(), [](const GatewayProxy::Request&) { return false; },
      [&](const GatewayProxy::Request&) {
        std::unique_lock lock(mutex);
        if (!arm) return;
        arm = false;
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
      });
  Session viaGateway = admin->session();
  viaGateway.server = QStringLiteral("http://127.0.0.1:%1").arg(gateway.port());
  ProjectMember member(std::make_shared<KestrovaClient>(viaGateway, &network), id, "mr");
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");

  {
    std::lock_guard lock(mutex);
    arm = true;
  }
  auto sent = member.send(member.body("renameNode", {customer, "client"}));
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return holding;
  }));
  EXPECT_EQ(server->stop(), 0);
  ASSERT_TRUE(server->start()) << server->output().toStdString();
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();

  const QByteArray answer = await(std::move(sent));
  member.take(parsed(answer), false);
  EXPECT_EQ(member.applied, 2);
  // Answered once and stored once.
  EXPECT_EQ(await(admin->history(id, std::nullopt, 100, std::nullopt)).revision, 2);
  EXPECT_TRUE(member.serverModel() == member.session.model());
}

TEST_F(EndToEnd, AClientWhoseClockHasMovedIsAnsweredAlsoRightAfterARestart) {
  const auto admin = signUpAdmin();
  // Behind by a minute (within the server's window, but before a server that just started), and
  // off by ten minutes either way (outside the window).
  const double offsets[] = {-60'000.0, -600'000.0, 600'000.0};
  for (int run = 0; run < 2; ++run) {
    for (const double offset : offsets) {
      Session moved = admin->session();
      moved.offset += offset;
      QNetworkAccessManager fresh;
      const KestrovaClient client(moved, &fresh);
      EXPECT_EQ(await(client.me()).loginId, QString::fromLatin1(adminEmail)) << offset << " run " << run;
    }
    if (run == 0) {
      EXPECT_EQ(server->stop(), 0);
      ASSERT_TRUE(server->start()) << server->output().toStdString();
    }
  }
  // The session was never ended: the member's own client goes on.
  EXPECT_EQ(await(admin->me()).loginId, QString::fromLatin1(adminEmail));
}

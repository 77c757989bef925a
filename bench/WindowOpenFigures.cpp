// kestrova-bench window: a window opening a 1,000-table server project of the real server (a
// child process on loopback) on the real core.
//   window.open_ms           from AppModel::open to the first diagram's scene prepared
//   window.open_download_ms  the project file's download (median of five)
//   window.open_core_ms      the core opening those bytes (median of five)
//   window.open_scene_ms     the core's scene document of the 1,000-table diagram (median of five)
//   window.open_prepare_ms   that document decoded and prepared (median of five)
//   window.new_project_ms    a new project made as the menu makes it, until its diagram shows
//   window.restore_ms        the 1,000-table project restored to its first revision after an edit
// The canvas paints the prepared scene once one is attached; the window model's part ends here.
#include "BenchSupport.h"

#include "ServerProcess.h"

#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

QCoro::Task<std::shared_ptr<KestrovaClient>> signedUp(ServerProcess& server, QNetworkAccessManager& network) {
  const QString email = QStringLiteral("bench@example.com");
  const auto sent = co_await KestrovaClient::signupCode(server.base(), server.startCode(), email, &network);
  co_return co_await KestrovaClient::signUp(server.base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                            server.lastNumber(), QStringLiteral("bench"),
                                            QStringLiteral("a bench password"), &network);
}

} // namespace

QCoro::Task<int> windowOpenFigures() {
  QTemporaryDir data, settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  ServerProcess server(data.path());
  if (!server.start()) {
    qWarning("kestrova-bench: the server did not start: %s", qPrintable(server.output()));
    co_return 1;
  }
  QNetworkAccessManager network;
  const auto client = co_await signedUp(server, network);
  const auto made = co_await client->upload(Bench::generated().file, QStringLiteral("generated.vpp"), QStringLiteral("generated"));

  WindowAccount account;
  account.setClient(client);
  std::vector<double> totals;
  std::shared_ptr<CoreEngine> engine;
  for (int run = 0; run < 3; ++run) {
    AppModel window(account);
    if (engine) window.engineStarter = [engine]() -> QCoro::Task<std::shared_ptr<CoreEngine>> { co_return engine; };
    const auto start = Clock::now();
    co_await window.open(made.projectId, made.name);
    if (!window.opened() || !window.diagramId()) {
      qWarning("kestrova-bench: the project did not open: %s", qPrintable(window.error().value_or(QString())));
      co_return 1;
    }
    co_await window.show(*window.diagramId(), false);
    if (!window.scene()) co_return 1;
    if (run > 0) totals.push_back(msSince(start)); // the first run starts the core as well
    engine = window.engine();
  }
  print("window.open_ms", Bench::median(totals));

  print("window.open_download_ms", co_await Bench::medianOf(5, [&] { return client->projectFile(made.projectId); }));
  print("window.open_core_ms", co_await Bench::medianOf(5, [&] {
          return engine->open(Bench::generated().file, QStringLiteral("generated"));
        }));
  const auto opened = co_await engine->open(Bench::generated().file, QStringLiteral("generated"));
  const QString diagram = Bench::largestDiagram(opened);
  print("window.open_scene_ms", co_await Bench::medianOf(5, [&] { return engine->sceneDocument(diagram, false, {}); }));
  const QByteArray document = co_await engine->sceneDocument(diagram, false, {});
  std::vector<double> prepares;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const PreparedScene scene = PreparedScene::fromJson(document);
    prepares.push_back(msSince(start));
  }
  print("window.open_prepare_ms", Bench::median(prepares));

  const auto sharing = [engine]() -> QCoro::Task<std::shared_ptr<CoreEngine>> { co_return engine; };
  {
    AppModel window(account);
    window.engineStarter = sharing;
    const auto start = Clock::now();
    co_await window.newProject(QStringLiteral("bench new"), 256, QStringLiteral("Model"), QStringLiteral("ERD"));
    if (window.diagramId()) co_await window.show(*window.diagramId(), false);
    if (!window.opened() || !window.opened()->revision || !window.scene()) {
      qWarning("kestrova-bench: the new project did not open: %s", qPrintable(window.error().value_or(QString())));
      co_return 1;
    }
    print("window.new_project_ms", msSince(start));
  }
  {
    AppModel window(account);
    window.engineStarter = sharing;
    co_await window.open(made.projectId, made.name);
    if (!window.diagramId()) co_return 1;
    co_await window.show(*window.diagramId(), false);
    if (!co_await window.renameDiagram(*window.diagramId(), QStringLiteral("renamed for the bench"))) {
      qWarning("kestrova-bench: the edit before the restore failed: %s", qPrintable(window.error().value_or(QString())));
      co_return 1;
    }
    const auto start = Clock::now();
    if (!co_await window.restore(1)) {
      qWarning("kestrova-bench: the restore failed: %s", qPrintable(window.error().value_or(QString())));
      co_return 1;
    }
    print("window.restore_ms", msSince(start));
  }
  co_return co_await windowEditFigures(client, made.projectId, made.name);
}

// The ERwin import figure:
//   server.erwin_import_ms  a read file of 300 tables, 5 subject areas and 350 relationships made
//                           into a new project of the real server (a child process on loopback) by
//                           the window's import, from its start to the save prompt
#include "BenchSupport.h"

#include "ServerProcess.h"

#include "Window/AppModel.h"
#include "Imports/ErwinImport.h"
#include "Window/WindowAccount.h"

#include "ErwinFixtures.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

// Starts a server process, signs a new account up on it, reads a generated ERwin file through the
// window's import, then times only the run that follows. Each stage needs the one before it, and a
// failed check returns 1 before any figure is printed.
QCoro::Task<int> erwinImportFigures() {
  // Declared before the server and the window, so the directories are destroyed after them, when
  // neither uses the files any more.
  QTemporaryDir data, settings, files;
  // Set before the account and window exist, so settings opened in the default format land in the
  // temporary directory, not the user's own.
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  ServerProcess server(data.path());
  if (!server.start()) {
    qWarning("kestrova-bench: the server did not start: %s", qPrintable(server.output()));
    co_return 1;
  }
  QNetworkAccessManager network;
  const QString email = QStringLiteral("erwin@example.com");
  auto asking = KestrovaClient::signupCode(server.base(), server.startCode(), email, &network);
  const nlohmann::json sent = co_await asking;
  // The verifyId comes from the first answer, and lastNumber is read only once that answer has
  // arrived.
  auto signing = KestrovaClient::signUp(server.base(), QString::fromStdString(sent.at("verifyId").get<std::string>()),
                                        server.lastNumber(), QStringLiteral("bench"), QStringLiteral("a bench password"), &network);
  const auto client = co_await signing;
  const QString path = files.filePath(QStringLiteral("Model.erwin"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) co_return 1;
  // 299 relationships carry a key, 51 are lines only.
  file.write(QByteArray::fromStdString(kestrova::erwinfixtures::large(300, 8, 5, 51)));
  // Closing flushes the buffered bytes, so the import finds the whole file when it opens the path.
  file.close();

  WindowAccount account;
  account.setClient(client);
  AppModel window(account);
  ErwinImport& import = ErwinImport::of(window);
  auto reading = import.read(path);
  co_await reading;
  if (!import.ask()) {
    qWarning("kestrova-bench: the ERwin file was not read: %s", qPrintable(window.error().value_or(QString())));
    co_return 1;
  }
  // A copy, so the run's input does not hang on what the import keeps.
  const ErwinAsk ask = *import.ask();
  const auto start = Clock::now();
  auto running = import.run(ask, true);
  co_await running;
  // Taken before the checks, so they add nothing to the figure.
  const double ms = msSince(start);
  // Five diagrams are expected, one for each of the 5 subject areas generated above.
  if (window.error() || !window.opened() || window.opened()->diagrams.size() != 5) {
    qWarning("kestrova-bench: the ERwin import failed: %s", qPrintable(window.error().value_or(QString())));
    co_return 1;
  }
  print("server.erwin_import_ms", ms);
  co_return 0;
}

// The SQL sheets' figures:
//   window.codetext_recolour_ms  a 1 MB text with 100,000 runs recoloured after one run changed
//                                (the same text: only the changed line is laid out again)
//   window.gensql_option_ms      one option change of the SQL generation sheet for 200 tables, to
//                                every pane shown with the core's colours
#include "BenchSupport.h"

#include "Sql/GenerateSqlSheet.h"
#include "Views/CodeText.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "Kinds.h"
#include "ProjectFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

namespace {

double recolourFigure() {
  QString text;
  QList<qint32> runs;
  int line = 0;
  // Lines of 50 units with five runs each, until the text is 1 MB and holds 100,000 runs.
  while (runs.size() < 300'000) {
    const qint32 at = qint32(text.size());
    text += QStringLiteral("SELECT c%1 FROM t%1 WHERE x = 'v%1' -- note\n").arg(line % 100000, 6, 10, QLatin1Char('0'));
    runs << at << 6 << 1 << at + 15 << 4 << 1 << at + 29 << 9 << 3 << at + 39 << 7 << 4 << at + 7 << 7 << 2;
    ++line;
  }
  while (text.size() < 1'000'000) text += QStringLiteral("-- padding line of the one megabyte text\n");
  CodeText view(true, true);
  view.resize(900, 600);
  view.show();
  view.setContent(text, runs);
  QApplication::processEvents();
  std::vector<double> times;
  for (int i = 0; i < 7; ++i) {
    QList<qint32> next = runs;
    next[3 * (i * 997 % 100000) + 2] = 5 + i % 2; // one run of one line changes its kind
    const auto start = Bench::Clock::now();
    view.setContent(text, next);
    view.repaint();
    times.push_back(Bench::msSince(start));
    runs = next;
  }
  return Bench::median(times);
}

} // namespace

QCoro::Task<int> sqlFigures() {
  Bench::print("window.codetext_recolour_ms", recolourFigure());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("generated.vpp"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(Bench::generated().file) != Bench::generated().file.size()) co_return 1;
  file.close();
  WindowAccount account;
  AppModel window(account);
  co_await window.openLocal(path);
  if (!window.opened()) co_return 1;
  QStringList tables;
  for (const auto& [id, e] : Bench::generated().model.elements.rows())
    if (kestrova::text(e, "type") == "DBTable" && tables.size() < 200) tables << QString::fromStdString(id);
  GenerateSqlSheet sheet(window, tables);
  sheet.show();
  const auto settle = [&]() -> QCoro::Task<bool> {
    for (int i = 0; i < 60'000 && !sheet.coloured(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return sheet.coloured();
  };
  if (!co_await settle()) co_return 1;
  std::vector<double> times;
  auto* comments = sheet.findChild<QCheckBox*>(QStringLiteral("gensql.comments"));
  for (int i = 0; i < 5 && comments; ++i) {
    const auto start = Bench::Clock::now();
    comments->click();
    if (!co_await settle()) co_return 1;
    times.push_back(Bench::msSince(start));
  }
  Bench::print("window.gensql_option_ms", Bench::median(times));
  co_return 0;
}

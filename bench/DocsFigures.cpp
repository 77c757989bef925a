// The descriptions' figures.
// kestrova-bench core:
//   docs.blocks_ms   1 MiB of markdown with 200 SQL code blocks and 50 tables read into blocks by
//                    the core in the script engine (median of 5)
//   docs.diff_ms     the line listing of 10,000 lines against the same with 1,000 changed (median of 5)
// kestrova-bench window:
//   docs.save_ms          a 1 MiB description packed as it crosses to the core (median of 5)
//   docs.reload_ms        an open pane loading again after a change that left its description
//                         alone: the same text, so it keeps its blocks (median of 10)
//   diagrams.filter_ms    one keystroke in the diagram list's search over 2,000 diagrams, the
//                         list filtered and laid out (median of 20)
//   gallery.first_cards_ms  the gallery of 300 diagrams shown until every card in view has its
//                         picture; `gallery.cards_asked` says how many cards asked for one
#include "BenchSupport.h"

#include "Docs/DiagramList.h"
#include "Docs/DocPane.h"
#include "Docs/GallerySheet.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "ModelBuilder.h"
#include "ProjectFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

// About 1 MiB: prose, 200 SQL code blocks and 50 tables between them.
QString longMarkdown() {
  QString text = QStringLiteral("# 주문 관리\n\n");
  for (int i = 0; text.size() < 1'000'000; ++i) {
    text += QStringLiteral("## 절 %1\n\n주문은 *고객* 과 **상품** 을 잇습니다; `orders.id` 는 [[표 %1]] 을 봅니다. ").arg(i);
    text += QStringLiteral("A paragraph of running text that wraps over a few lines of the pane, with a link "
                           "to https://example.org/%1 and some more words to read.\n\n")
                .arg(i);
    if (i % 5 == 0 && i / 5 < 200)
      text += QStringLiteral("```sql\nCREATE TABLE t%1 (\n  id bigint PRIMARY KEY,\n  name varchar(120) NOT NULL,\n"
                             "  amount decimal(12,2) -- what was paid\n);\nSELECT id, name FROM t%1 WHERE amount > 10;\n```\n\n")
                  .arg(i);
    if (i % 20 == 0 && i / 20 < 50)
      text += QStringLiteral("| 열 | 유형 | 설명 |\n|---|---|---|\n| id | bigint | 키 |\n| name | varchar | 이름 %1 |\n\n").arg(i);
    text += QStringLiteral("- 하나\n- 둘\n  - 셋\n\n> 인용 %1\n\n").arg(i);
  }
  return text;
}

QString lines(int count, int changedEvery) {
  QString text;
  for (int i = 0; i < count; ++i)
    text += (changedEvery && i % changedEvery == 0 ? QStringLiteral("changed line %1\n") : QStringLiteral("line %1 of the text\n")).arg(i);
  return text;
}

// A project of `diagrams` ER diagrams spread over 20 packages, each with `tables` tables placed;
// the first diagram has a description of 200 list items.
QByteArray manyDiagrams(int diagrams, int tables) {
  kestrova::ModelBuilder b("Many diagrams", "PostgreSQL");
  const std::string root = b.model("Model");
  std::vector<std::string> packages;
  for (int p = 0; p < 20; ++p) packages.push_back(b.package("Package " + std::to_string(p), root));
  for (int d = 0; d < diagrams; ++d) {
    const std::string& parent = packages[static_cast<size_t>(d % 20)];
    const std::string diagram = b.diagram("ERDiagram", "Diagram " + std::to_string(d), parent);
    for (int t = 0; t < tables; ++t) {
      const std::string table = b.table(parent, "t" + std::to_string(d) + "_" + std::to_string(t),
                                        {{"id", 27, {}, {}, true, false}, {"name", 27}});
      b.placeTable(diagram, table, 40 + t * 260, 40);
    }
    if (d == 0) {
      std::string text = "# 설명\n\n";
      for (int i = 0; i < 200; ++i) text += "- 항목 " + std::to_string(i) + ": `code` 와 *강조* 가 있는 줄\n";
      b.built().documents.put({{"id", diagram}, {"text", text}});
    }
  }
  const auto raw = b.bytes();
  return QByteArray(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
}

// Waits, letting events run, until `done` holds; false after a minute.
template <class Done>
QCoro::Task<bool> until(Done done) {
  for (int i = 0; i < 60'000 && !done(); ++i) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
  co_return done();
}

QCoro::Task<bool> openFile(AppModel& window, QTemporaryDir& dir, const QByteArray& bytes) {
  const QString path = dir.filePath(QStringLiteral("p%1.vpp").arg(bytes.size()));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) co_return false;
  file.close();
  co_await window.openLocal(path);
  co_return window.opened().has_value();
}

QCoro::Task<void> reloadFigure(AppModel& window) {
  co_await window.refreshDocs();
  const auto& diagrams = window.opened()->diagrams;
  if (diagrams.empty()) co_return;
  const auto described = std::find_if(diagrams.cbegin(), diagrams.cend(), [&](const auto& d) { return window.docIds().contains(d.id); });
  if (described == diagrams.cend()) {
    qWarning("kestrova-bench: the project's description was not found");
    co_return;
  }
  const CoreEngine::DiagramInfo diagram = *described;
  DocPane pane(window, diagram, false);
  pane.resize(420, 800);
  pane.show();
  co_await qCoro(&pane, &DocPane::loaded);
  std::vector<double> times;
  for (int i = 0; i < 10; ++i) {
    const auto start = Clock::now();
    auto refreshing = window.refreshDocs();
    co_await refreshing;
    co_await qCoro(&pane, &DocPane::loaded);
    times.push_back(msSince(start));
  }
  print("docs.reload_ms", Bench::median(times));
}

void filterFigure(AppModel& window) {
  DiagramList list(window, [](const WindowTarget&) {});
  list.resize(320, 900);
  list.show();
  QApplication::processEvents();
  auto* field = list.findChild<QLineEdit*>();
  if (!field) return;
  field->setFocus();
  std::vector<double> times;
  const QString typed = QStringLiteral("Diagram 1");
  for (int i = 0; i < 20; ++i) {
    const QChar c = typed.at(i % typed.size());
    const auto start = Clock::now();
    if (i % typed.size() == typed.size() - 1) {
      // The last letter clears the field again, so the next round starts from the whole list.
      field->clear();
    } else {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(field, &press);
    }
    QApplication::processEvents();
    list.repaint();
    times.push_back(msSince(start));
  }
  print("diagrams.filter_ms", Bench::median(times));
}

QCoro::Task<void> galleryFigure(AppModel& window) {
  GallerySheet sheet(window);
  sheet.resize(1100, 800);
  const auto start = Clock::now();
  sheet.show();
  auto* area = sheet.findChild<QScrollArea*>(QStringLiteral("gallery.scroll"));
  const auto cards = [&] {
    QList<QAbstractButton*> out;
    for (auto* card : sheet.findChildren<QAbstractButton*>())
      if (card->objectName().startsWith(QStringLiteral("gallery.")) && card->objectName() != QStringLiteral("gallery.close"))
        out << card;
    return out;
  };
  const auto inView = [&](QAbstractButton* card) {
    if (!area || !card->isVisible()) return false;
    const QRect at(card->mapTo(area->viewport(), QPoint(0, 0)), card->size());
    return at.intersects(area->viewport()->rect());
  };
  const bool done = co_await until([&] {
    int shown = 0;
    for (auto* card : cards())
      if (inView(card)) {
        if (!card->property("pictured").toBool()) return false;
        ++shown;
      }
    return shown > 0;
  });
  if (!done) {
    qWarning("kestrova-bench: the gallery's cards in view were not all drawn");
    co_return;
  }
  print("gallery.first_cards_ms", msSince(start));
  int asked = 0;
  for (auto* card : cards()) asked += card->property("asked").toBool() ? 1 : 0;
  print("gallery.cards_asked", asked);
}

} // namespace

QCoro::Task<void> docsCoreFigures(CoreEngine& engine) {
  const QString markdown = longMarkdown();
  auto blocks = Bench::medianOf(5, [&] { return engine.group(QStringLiteral("docs"), QStringLiteral("blocks"), {CoreArg(markdown)}); });
  print("docs.blocks_ms", co_await blocks);
  const QString before = lines(10'000, 0), after = lines(10'000, 10);
  auto diff = Bench::medianOf(5, [&] { return engine.group(QStringLiteral("docs"), QStringLiteral("diff"), {CoreArg(before), CoreArg(after)}); });
  print("docs.diff_ms", co_await diff);
}

QCoro::Task<int> docsFigures() {
  const QString markdown = longMarkdown();
  std::vector<double> packs;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const auto packed = AppModel::packDoc(markdown);
    packs.push_back(msSince(start));
    if (!packed) co_return 1;
  }
  print("docs.save_ms", Bench::median(packs));

  QTemporaryDir dir;
  {
    WindowAccount account;
    AppModel window(account);
    if (!co_await openFile(window, dir, manyDiagrams(2000, 0))) co_return 1;
    filterFigure(window);
    co_await reloadFigure(window);
  }
  WindowAccount account;
  AppModel window(account);
  if (!co_await openFile(window, dir, manyDiagrams(300, 4))) co_return 1;
  co_await galleryFigure(window);
  co_return 0;
}

// The assistant panel's figures (kestrova-bench window):
//   window.ai_markdown_ms      a 50,000-character partial reply read by the core as markdown and
//                              shown in the panel's writing bubble, painted (median of 5, after
//                              two readings of other replies)
//   window.ai_markdown_core_ms / _view_ms  its two parts: the core's reading, the view's showing
//   window.ai_markdown_stream_ms  the same for a reply that grows as the model writes it, 250
//                              characters between readings, at 49,000 to 50,000 characters
//                              (median of the last 5 of the readings from 45,000 on)
//   window.ai_progress_row_ms  one progress report while that reply is on show: the panel follows
//                              the new count and paints (median of 20)
//   window.ai_markdown_per_s   how often a partial reply is read while reports arrive every 10 ms
//                              for 2 seconds (the panel reads it at most 4 times a second)
#include "BenchSupport.h"

#include "Assistant/AiChatPanel.h"
#include "Assistant/ReplyPacer.h"
#include "Window/AppModel.h"
#include "Assistant/AppModelAi.h"
#include "Window/WindowAccount.h"

#include "ModelBuilder.h"
#include "ProjectFile.h"
#include "SampleProject.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

// An answer being written: prose, lists, a table and SQL blocks, cut at 50,000 characters in
// the middle of whatever it was writing.
QString partialReply(int variant) {
  QString text = QStringLiteral("## 제안 %1\n\n").arg(variant);
  for (int i = 0; text.size() < 50'000; ++i) {
    text += QStringLiteral("주문 테이블에 **배송 상태** 열을 더하고 `orders.status` 를 고칩니다. 고객 %1 은 여러 주문을 가집니다.\n\n").arg(i);
    text += QStringLiteral("- 열 `c%1` — varchar(40)\n- 색인 `ix_%1`\n\n").arg(i);
    if (i % 6 == 0)
      text += QStringLiteral("```sql\nALTER TABLE orders ADD COLUMN c%1 varchar(40);\nCREATE INDEX ix_%1 ON orders (c%1);\n```\n\n").arg(i);
    if (i % 15 == 0) text += QStringLiteral("| 열 | 유형 |\n|---|---|\n| c%1 | varchar |\n\n").arg(i);
  }
  return text.left(50'000);
}

} // namespace

QCoro::Task<int> aiFigures() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sample.vpp"));
  const auto bytes = kestrova::projectBytes(kestrova::sampleProject());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
    co_return 1;
  file.close();
  WindowAccount account;
  AppModel window(account);
  co_await window.openLocal(path);
  if (!window.opened() || !window.engine()) co_return 1;

  QMainWindow main;
  main.resize(1400, 900);
  auto* panel = new AiChatPanel(window, &main);
  main.setCentralWidget(panel);
  main.show();
  QApplication::processEvents();
  const auto& state = panel->state();
  // A question running, the model writing.
  state->busy = true;
  state->askedAt = QDateTime::currentDateTime();
  KestrovaClient::AiProgress report;
  report.writing = true;
  report.chars = 50'000;
  state->progress = report;
  emit state->changed();
  QApplication::processEvents();

  // Two readings first, as a panel has made while the reply grew: the script engine compiles
  // the reader's hot paths over its first readings, which a median of five would still include.
  for (int run = 0; run < 2; ++run) {
    const nlohmann::json blocks = co_await AppModelAi::markdown(window, partialReply(30 + run));
    state->progressBlocks = MdBlock::of(blocks);
    emit state->changed();
    panel->repaint();
  }
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const QString text = partialReply(run);
    const auto start = Clock::now();
    const nlohmann::json blocks = co_await AppModelAi::markdown(window, text);
    state->progressBlocks = MdBlock::of(blocks);
    emit state->changed();
    panel->repaint();
    times.push_back(msSince(start));
  }
  print("window.ai_markdown_ms", Bench::median(times));
  // Its parts: the core reading the text, and the view taking the blocks and painting.
  std::vector<double> reading, showing;
  for (int run = 0; run < 5; ++run) {
    const QString text = partialReply(10 + run);
    auto start = Clock::now();
    const nlohmann::json blocks = co_await AppModelAi::markdown(window, text);
    reading.push_back(msSince(start));
    start = Clock::now();
    state->progressBlocks = MdBlock::of(blocks);
    emit state->changed();
    panel->repaint();
    showing.push_back(msSince(start));
  }
  print("window.ai_markdown_core_ms", Bench::median(reading));
  print("window.ai_markdown_view_ms", Bench::median(showing));

  // A real stream: each reading's text begins with the one before it.
  const QString growing = partialReply(20);
  times.clear();
  for (qsizetype length = 45'000; length <= growing.size(); length += 250) {
    const auto start = Clock::now();
    const nlohmann::json blocks = co_await AppModelAi::markdown(window, growing.left(length));
    state->progressBlocks = MdBlock::of(blocks);
    emit state->changed();
    panel->repaint();
    times.push_back(msSince(start));
  }
  times.erase(times.begin(), times.end() - 5);
  print("window.ai_markdown_stream_ms", Bench::median(times));

  times.clear();
  for (int run = 0; run < 20; ++run) {
    const auto start = Clock::now();
    state->progress->chars += 1;
    emit state->changed();
    panel->repaint();
    times.push_back(msSince(start));
  }
  print("window.ai_progress_row_ms", Bench::median(times));

  AppModel* model = &window;
  auto pacer = ReplyPacer::make([model](QString text) -> QCoro::Task<void> { co_await AppModelAi::markdown(*model, text); });
  const QString whole = partialReply(9);
  const auto start = Clock::now();
  for (int i = 0; msSince(start) < 2000; ++i) {
    pacer->offer(whole.left(std::min<qsizetype>(whole.size(), 1000 + 250 * i)));
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
  }
  print("window.ai_markdown_per_s", pacer->rendered() / (msSince(start) / 1000.0));
  state->busy = false;
  co_return 0;
}

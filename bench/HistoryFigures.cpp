// kestrova-bench window: the history sheet's author groups over 10,000 revisions, five members
// taking turns in runs of a few edits a few minutes apart, with microsecond times as the server
// writes them.
//   history.groups_ms   HistoryGroups::of over the whole list with the sheet's 30-minute gap (median)
#include "BenchSupport.h"

#include "History/HistoryGroups.h"

#include <QDateTime>
#include <QTimeZone>

int historyFigures() {
  std::vector<HistoryItem> items;
  items.reserve(10'000);
  const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
  for (int i = 0; i < 10'000; ++i) {
    HistoryItem item;
    item.revision = 10'000 - i;
    item.by = QStringLiteral("m") + QString::number((i / 7) % 5);
    item.byName = QStringLiteral("member ") + item.by;
    item.at = start.addSecs(qint64(10'000 - i) * 240).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
              QStringLiteral("123Z");
    items.push_back(std::move(item));
  }
  std::vector<double> times;
  size_t groups = 0;
  for (int run = 0; run < 15; ++run) {
    const auto begin = Bench::Clock::now();
    groups = HistoryGroups::of(items, 30).size();
    times.push_back(Bench::msSince(begin));
  }
  if (groups < 1'000) return 1; // the turns of the five members must show
  Bench::print("history.groups_ms", Bench::median(times));
  return 0;
}

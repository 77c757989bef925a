// kestrova-bench window: the server projects sheet over 2,000 own, 500 shared and 200 trashed
// projects, each with a few of 40 tags, as the account's lists hold them after a refresh.
//   projects.filter_ms        one keystroke in the search: the shown tab filtered and sorted, the
//                             tab counts, the tag bar and the known tags (median of 20)
//   projects.sheet_ms         the sheet made and shown with those lists until its first frame
//                             is painted (median of 5)
//   projects.scroll_frame_ms  one step of scrolling the 2,000 rows, painted (median)
#include "BenchSupport.h"

#include "Account/AccountState.h"
#include "Projects/ServerProjectsSheet.h"
#include "Window/AppModel.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QKeyEvent>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

// The day wraps at 700, so the dates run from 2024-01-01 to 2025-11-30 whatever index comes in,
// and the hour and minute stay in range for any n from 0 up. at(3, 5) gives 2024-01-04 at 11:05,
// since 35 % 24 is 11.
QString at(int day, int n) {
  return QDateTime(QDate(2024, 1, 1).addDays(day % 700), QTime((n * 7) % 24, n % 60), Qt::UTC).toString(Qt::ISODateWithMs);
}

// Gives 0 to 3 tags, as n % 4 says. The step of 13 keeps the tags of one item distinct modulo 40:
// n = 7 gives 49, 62 and 75, so tag9, tag22 and tag35.
QStringList tagsOf(int n) {
  QStringList tags;
  for (int k = 0; k < n % 4; ++k) tags.append(QStringLiteral("tag%1").arg((n * 7 + k * 13) % 40));
  return tags;
}

void fill(AccountState& account) {
  std::vector<ProjectItem> own;
  for (int i = 0; i < 2000; ++i) {
    ProjectItem p;
    p.projectId = QStringLiteral("p%1").arg(i);
    p.name = QStringLiteral("프로젝트 %1 plan").arg(i);
    p.sourceFile = QStringLiteral("file-%1.vpp").arg(i);
    p.revision = i % 50;
    p.registeredOn = at(i, i);
    p.modifiedOn = at(i * 3, i + 1);
    // Every tenth project, 200 in all, is shared with one person; the others leave both sharing
    // fields as they were constructed.
    if (i % 10 == 0) {
      p.sharedWith = std::vector<ProjectItem::Person>{{QStringLiteral("a%1@x").arg(i), QStringLiteral("A %1").arg(i)}};
      p.lastSharedOn = at(i * 5, i);
    }
    p.tags = tagsOf(i);
    own.push_back(std::move(p));
  }
  std::vector<SharedItem> shared;
  for (int i = 0; i < 500; ++i) {
    SharedItem s;
    s.projectId = QStringLiteral("s%1").arg(i);
    s.name = QStringLiteral("Shared %1").arg(i);
    s.ownerEmail = QStringLiteral("owner%1@x").arg(i % 30);
    s.ownerName = QStringLiteral("Owner %1").arg(i % 30);
    s.sharedOn = at(i * 2, i);
    s.modifiedOn = at(i * 4, i);
    s.tags = tagsOf(i + 1);
    shared.push_back(std::move(s));
  }
  std::vector<TrashItem> trash;
  for (int i = 0; i < 200; ++i) {
    TrashItem t;
    t.projectId = QStringLiteral("t%1").arg(i);
    t.name = QStringLiteral("Old %1").arg(i);
    t.trashedOn = at(i, i);
    // Counted from the current time, unlike the fixed dates above, so the purge lies 0 to 29 days
    // ahead whenever the bench runs.
    t.purgeOn = QDateTime::currentDateTimeUtc().addDays(i % 30).toString(Qt::ISODate);
    t.tags = tagsOf(i + 2);
    trash.push_back(std::move(t));
  }
  account.setLists(std::move(own), std::move(shared), QDateTime::currentDateTimeUtc());
  account.setTrash(std::move(trash), 30);
}

} // namespace

QCoro::Task<int> projectsFigures() {
  // The settings path is redirected before the account and the model are made, because QSettings
  // applies a new path only to objects created afterwards. The folder is declared first and so
  // outlives them both.
  QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  AccountSwitches switches;
  switches.memoryOnly = true;
  AccountState account(switches);
  fill(account);
  AppModel model(account);
  QWidget host;
  host.resize(1000, 760);
  host.show();

  std::vector<double> shows;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    // A new sheet for each run puts its construction on the clock. render() paints it into the
    // image at once, without waiting for the event loop to deliver a paint event.
    ServerProjectsSheet sheet(model, {}, &host);
    sheet.show();
    QImage image(sheet.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.render(&image);
    shows.push_back(msSince(start));
    // Events left over by this run are handled off the clock, so that they don't count towards the
    // next one.
    QApplication::processEvents();
  }
  print("projects.sheet_ms", Bench::median(shows));

  ServerProjectsSheet sheet(model, {}, &host);
  sheet.show();
  QApplication::processEvents();
  auto* search = sheet.findChild<QLineEdit*>(QStringLiteral("projects.search"));
  std::vector<double> keys;
  const QString typed = QStringLiteral("plan 1");
  for (int i = 0; i < 20; ++i) {
    // The six characters start over at presses 0, 6, 12 and 18, so the search text grows from one
    // to six characters and the last pass ends at "pl". Clearing happens before the clock starts.
    if (i % typed.size() == 0) search->clear();
    const auto start = Clock::now();
    const QString key(typed[i % typed.size()]);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    // sendEvent returns only after the field has handled the key, so the calls below already see
    // the new text. The line edit inserts the event's text, which is why the key code can stay
    // unknown.
    QApplication::sendEvent(search, &press);
    for (const auto tab : {ProjectTab::mine, ProjectTab::sharing, ProjectTab::shared, ProjectTab::trash}) (void)sheet.count(tab);
    (void)sheet.bar();
    (void)sheet.known();
    keys.push_back(msSince(start));
  }
  print("projects.filter_ms", Bench::median(keys));

  search->clear();
  // Lets the list settle with the search empty before its viewport size and scroll range are read.
  QApplication::processEvents();
  QImage frame(sheet.list()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = sheet.list()->verticalScrollBar();
  std::vector<double> frames;
  // Ends after 200 steps or at the bottom, whichever comes first; setValue clamps the last step to
  // the maximum.
  for (int step = 0; step < 200 && bar->value() < bar->maximum(); ++step) {
    const auto start = Clock::now();
    bar->setValue(bar->value() + 120);
    sheet.list()->viewport()->render(&frame);
    frames.push_back(msSince(start));
  }
  print("projects.scroll_frame_ms", Bench::median(frames));
  co_return 0;
}

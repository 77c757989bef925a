// The ERwin reading figures:
//   core.erwin_read_ms         a 10 MB ERwin XML file (1,000 entities, 10,000 attributes, five
//                              subject areas, generated here) read by the core through the bridge,
//                              summary answered (median of three, on an engine of its own)
//   core.erwin_read_growth_mb  how far the first read raised the process's peak memory
//   core.erwin_reads_growth_mb how far the three reads raised it: whatever a read leaves behind
//                              (the copies of the file the script engine has not collected, the
//                              module's memory) adds to the peak the next read reaches
//   core.erwin_reads_above_first_mb what the second and third reads added to the first's peak
#include "BenchSupport.h"

#include "Bridge/CoreErwin.h"

#include "ErwinFixtures.h"


using Bench::Clock;
using Bench::msSince;
using Bench::print;

QCoro::Task<void> erwinCoreFigures() {
  const std::string xml = kestrova::erwinfixtures::large(1000, 10, 5);
  const QByteArray bytes = QByteArray::fromStdString(xml);
  auto starting = CoreEngine::start();
  const std::shared_ptr<CoreEngine> engine = co_await starting;
  const double before = Bench::peakRssMb();
  std::vector<double> times;
  double firstGrowth = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    auto reading = CoreErwin::read(engine, bytes);
    const nlohmann::json answer = co_await reading;
    times.push_back(msSince(start));
    if (i == 0) firstGrowth = Bench::peakRssMb() - before;
    if (answer.value("tables", 0) != 1000) qWarning("erwin figures: the read file counts %s", answer.dump().substr(0, 200).c_str());
  }
  print("core.erwin_read_ms", Bench::median(times));
  print("core.erwin_read_growth_mb", firstGrowth);
  const double growth = Bench::peakRssMb() - before;
  print("core.erwin_reads_growth_mb", growth);
  // What the second and third reads add to the peak the first one reached.
  print("core.erwin_reads_above_first_mb", growth - firstGrowth);
}


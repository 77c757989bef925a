#pragma once
// What the figures of kestrova-bench share: timing, printing, and the generated project they
// measure (1,000 tables on one ER diagram).
#include "Bridge/CoreEngine.h"
#include "Model.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

namespace Bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
double median(std::vector<double> values);
// One "name value" line.
void print(const char* name, double value);
// The process's peak resident memory so far, in MB.
double peakRssMb();

// Times `runs` awaits of the task that `make` gives; answers the median in milliseconds.
template <class Make>
QCoro::Task<double> medianOf(int runs, Make make) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto task = make();
    co_await task;
    times.push_back(msSince(start));
  }
  co_return median(std::move(times));
}

// The measured project: generated once, with its project file's bytes.
struct Project {
  kestrova::Model model;
  QByteArray file;
};
const Project& generated();

// The id of the diagram with the most shapes.
QString largestDiagram(const CoreEngine::Opened& opened);

// A started engine with the generated project open, and its largest diagram.
struct Opened {
  std::shared_ptr<CoreEngine> engine;
  QString diagram;
};
QCoro::Task<Opened> openGenerated();

} // namespace Bench

// The figures of each mode, printed as they are measured; the process's exit status.
QCoro::Task<int> coreFigures();   // CoreBench.cpp
QCoro::Task<int> renderFigures(); // RenderFigures.cpp
QCoro::Task<int> canvasFigures(); // CanvasFigures.cpp
QCoro::Task<int> windowOpenFigures(); // WindowOpenFigures.cpp
QCoro::Task<int> projectsFigures(); // ProjectsFigures.cpp
int historyFigures();                 // HistoryFigures.cpp
QCoro::Task<int> sqlFigures();      // SqlFigures.cpp
QCoro::Task<int> docsFigures();     // DocsFigures.cpp
QCoro::Task<int> exportFigures();   // ExportFigures.cpp
int chatFileFigures();                // ChatFileFigures.cpp
QCoro::Task<int> aiFigures();       // AiFigures.cpp
class KestrovaClient;
QCoro::Task<int> windowEditFigures(std::shared_ptr<KestrovaClient> client, QString projectId, QString name); // WindowEditFigures.cpp
QCoro::Task<void> erwinCoreFigures();  // ErwinFigures.cpp
QCoro::Task<int> erwinImportFigures(); // ErwinImportFigures.cpp

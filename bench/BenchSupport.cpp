#include "BenchSupport.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace Bench {

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void print(const char* name, double value) {
  std::printf("%s %.3f\n", name, value);
  std::fflush(stdout);
}

// The high-water mark of this process's own memory. Not getrusage's ru_maxrss: that survives
// exec, so a figure run in a child process started by a large parent would carry the parent's peak.
double peakRssMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0; // in kB
  return 0;
}

const Project& generated() {
  static const Project project = [] {
    Project p{kestrova::generatedProject(1000), {}};
    const auto raw = kestrova::projectBytes(p.model);
    p.file = QByteArray(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
    return p;
  }();
  return project;
}

QString largestDiagram(const CoreEngine::Opened& opened) {
  const auto largest = std::max_element(opened.diagrams.cbegin(), opened.diagrams.cend(),
                                        [](const auto& a, const auto& b) { return a.shapes < b.shapes; });
  return largest == opened.diagrams.cend() ? QString() : largest->id;
}

QCoro::Task<Opened> openGenerated() {
  auto starting = CoreEngine::start();
  auto engine = co_await starting;
  auto opening = engine->open(generated().file, QStringLiteral("generated.vpp"));
  const CoreEngine::Opened opened = co_await opening;
  co_return Opened{std::move(engine), largestDiagram(opened)};
}

} // namespace Bench

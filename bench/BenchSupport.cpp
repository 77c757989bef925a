#include "BenchSupport.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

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

double peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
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

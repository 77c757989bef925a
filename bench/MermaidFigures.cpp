// Pictures of mermaid code through the bridge, as a description asks for them: a sequence diagram
// of 40 participants with 300 messages and a class diagram of 120 classes, each drawn by the core
// in JavaScriptCore; mermaid.picture_ms is the slower of the two.
#include "BenchSupport.h"

#include <algorithm>
#include <string>

using Bench::print;

namespace {

std::string sequenceCode() {
  std::string code = "sequenceDiagram\n";
  for (int i = 0; i < 40; ++i) code += "  participant P" + std::to_string(i) + "\n";
  for (int m = 0; m < 300; ++m) {
    const int from = (m * 7) % 40, to = (m * 13 + 5) % 40;
    code += "  P" + std::to_string(from) + (m % 3 ? "->>" : "-->>") + "P" + std::to_string(to) + ": step " + std::to_string(m) + "\n";
  }
  return code;
}

std::string classCode() {
  std::string code = "classDiagram\n";
  for (int i = 0; i < 120; ++i) {
    code += "  class C" + std::to_string(i) + " {\n    +String name\n    +int count\n    +save() bool\n  }\n";
    if (i > 0) code += "  C" + std::to_string((i - 1) / 3) + (i % 2 ? " <|-- C" : " *-- C") + std::to_string(i) + "\n";
  }
  return code;
}

} // namespace

QCoro::Task<void> mermaidFigures(CoreEngine& engine) {
  const auto picture = [&engine](const std::string& code) {
    return engine.group(QStringLiteral("docs"), QStringLiteral("picture"), {QString::fromStdString(code), false});
  };
  const std::string sequence = sequenceCode(), classes = classCode();
  auto first = Bench::medianOf(5, [&] { return picture(sequence); });
  const double sequenceMs = co_await first;
  auto second = Bench::medianOf(5, [&] { return picture(classes); });
  const double classMs = co_await second;
  print("mermaid.sequence40x300_ms", sequenceMs);
  print("mermaid.classes120_ms", classMs);
  print("mermaid.picture_ms", std::max(sequenceMs, classMs));
}

// API documents: a 1 MB YAML document of 500 operations read into the reference model, the line
// map and the colouring through the bridge (a text new to the facade each time, and the same text
// asked again), and its 500 resources and 250 classes drawn on a
// class diagram by the native executor, as the server runs it.
#include "BenchSupport.h"

#include "ApiSync.h"
#include "Executor.h"
#include "ModelBuilder.h"
#include "OpenApi.h"
#include "OpenApiRead.h"
#include "Rows.h"

#include <string>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

using kestrova::Json;

// 500 operations on 250 paths and 250 schemas, each described at length, about 1 MB in all.
std::string apiYaml() {
  const std::string words(900, 'w');
  std::string out = "openapi: 3.0.3\ninfo:\n  title: Bench\n  version: 1.0.0\npaths:\n";
  for (int i = 0; i < 250; ++i) {
    const std::string n = std::to_string(i);
    out += "  /items" + n + "/{id}:\n";
    for (const char* method : {"get", "put"}) {
      out += std::string("    ") + method + ":\n      tags: [group" + std::to_string(i % 20) + "]\n      operationId: " + method + n +
             "\n      summary: Item " + n + "\n      description: \"" + words + "\"\n      parameters:\n"
             "        - name: id\n          in: path\n          required: true\n          schema:\n            type: string\n"
             "      responses:\n        '200':\n          description: OK\n          content:\n            application/json:\n"
             "              schema:\n                $ref: '#/components/schemas/Item" + n + "'\n";
    }
  }
  out += "components:\n  schemas:\n";
  for (int i = 0; i < 250; ++i)
    out += "    Item" + std::to_string(i) + ":\n      type: object\n      required: [id]\n      properties:\n"
           "        id:\n          type: string\n        count:\n          type: integer\n          format: int64\n"
           "        tags:\n          type: array\n          items:\n            type: string\n";
  return out;
}

} // namespace

QCoro::Task<void> apiFigures(CoreEngine& engine) {
  const QString text = QString::fromStdString(apiYaml());
  const QString imports = QStringLiteral("imports"), model = QStringLiteral("apiDocModel"),
                lines = QStringLiteral("apiDocLines"), tokens = QStringLiteral("codeTokens"), yaml = QStringLiteral("yaml");
  // Each read on a text of its own (a comment line added), so that no reading is kept from the
  // one before: a member opens or edits a text, and that text is new to the facade.
  int fresh = 0;
  const auto newText = [&text, &fresh] { return text + QStringLiteral("# ") + QString::number(++fresh) + QStringLiteral("\n"); };
  auto reads = Bench::medianOf(5, [&]() -> QCoro::Task<void> {
    const QString own = newText();
    const CoreArgs one{CoreArg(own)}, two{CoreArg(own), CoreArg(yaml)};
    co_await engine.group(imports, model, one);
    co_await engine.group(imports, lines, one);
    co_await engine.group(imports, tokens, two);
  });
  print("core.api_read_ms", co_await reads);
  // The same three questions again on the text just read: what the pane asks when it redraws.
  // Argument lists made outside too: gcc 12 takes a braced list in a coroutine for an array.
  const CoreArgs one{CoreArg(text)}, two{CoreArg(text), CoreArg(yaml)};
  co_await engine.group(imports, model, one);
  auto again = Bench::medianOf(5, [&]() -> QCoro::Task<void> {
    co_await engine.group(imports, model, one);
    co_await engine.group(imports, lines, one);
    co_await engine.group(imports, tokens, two);
  });
  print("core.api_read_again_ms", co_await again);
  // Its parts, each on a text of its own.
  const auto part = [&](QString op, bool withLanguage) {
    return Bench::medianOf(5, [&engine, &newText, op, withLanguage, imports, yaml]() -> QCoro::Task<void> {
      const QString own = newText();
      const CoreArgs args = withLanguage ? CoreArgs{CoreArg(own), CoreArg(yaml)} : CoreArgs{CoreArg(own)};
      co_await engine.group(imports, op, args);
    });
  };
  auto models = part(model, false);
  print("core.api_read_model_ms", co_await models);
  auto lineMaps = part(lines, false);
  print("core.api_read_lines_ms", co_await lineMaps);
  auto colours = part(tokens, true);
  print("core.api_read_tokens_ms", co_await colours);

  auto summary = engine.group(QStringLiteral("imports"), QStringLiteral("api"), {text});
  const auto answer = co_await summary;
  const Json reading = Json::parse(answer.value_or(QByteArray("{}")).toStdString());
  if (reading.value("operations", 0) != 500) throw std::runtime_error("the API document did not read as 500 operations");
  kestrova::ModelBuilder b("api bench");
  const std::string diagram = b.diagram("ClassDiagram", "all", b.model("m"));
  const kestrova::Model project = b.built();
  const Json body = {{"op", "importOpenApi"}, {"args", {diagram, reading["doc"]}}, {"client", "abench"}, {"seq", 1}, {"ids", "abench-1"}};
  std::vector<double> draws;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    kestrova::execute(project, body);
    draws.push_back(msSince(start));
  }
  print("core.api_import_ms", Bench::median(draws));

  // The drawn diagram's own document with every summary edited, planned against the diagram.
  kestrova::Model drawn = project;
  kestrova::applyRows(drawn, kestrova::execute(project, body)["rows"]);
  nlohmann::ordered_json edited = kestrova::openApiDocument(drawn, diagram).document;
  for (auto& [path, item] : edited["paths"].items())
    for (auto& [method, op] : item.items()) op["summary"] = "Edited " + method + " " + path;
  const Json editedReading = {{"doc", edited.dump()}, {"spans", Json::array()}};
  std::vector<double> plans;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    const Json plan = kestrova::apiSyncPlan(drawn, diagram, editedReading);
    plans.push_back(msSince(start));
    if (plan.value("changed", Json::array()).size() != 500) throw std::runtime_error("the sync plan did not change 500 operations");
  }
  print("core.api_sync_plan_ms", Bench::median(plans));
}

// The window's clipboard questions: a picture of the chosen shapes, the DDL of the chosen tables,
// how a clip is pasted here and which project the model is.
#include "Clipboard.h"
#include "CoreError.h"
#include "ExporterSvg.h"
#include "Queries.h"
#include "Scene.h"
#include "SqlGenerator.h"
#include "SqlSchema.h"
#include "Words.h"

#include <cctype>
#include <cmath>
#include <set>

namespace kestrova {
namespace {

// A JSON array of texts handed over as JSON text.
std::vector<std::string> idsText(const Json& args, size_t i, const char* query) {
  const Json list = Json::parse(queryText(args, i, query), nullptr, false);
  if (!list.is_array()) throw CoreError(L("'{0}' 의 {1}번째 값은 목록이어야 합니다", {query, std::to_string(i + 1)}));
  std::vector<std::string> ids;
  for (const Json& id : list)
    if (id.is_string()) ids.push_back(id.get<std::string>());
  return ids;
}

// [diagram, shape ids as JSON text, view]: {text (SVG), scene, width, height, shapes}. The chosen
// shapes are drawn alone, with the lines that join two of them.
Json selectionQuery(const Session& session, const Json& args) {
  const std::string diagram = queryText(args, 0, "clipboard.selection");
  const std::vector<std::string> chosen = idsText(args, 1, "clipboard.selection");
  const Json view = args.size() > 2 && args[2].is_object() ? args[2] : Json::object();
  const Model& model = session.model();
  const Json* d = model.diagrams.find(diagram);
  if (!d) throw CoreError(L("다이어그램 {0} 이(가) 없습니다", {diagram}));
  std::set<std::string> keep;
  for (const std::string& id : chosen) {
    const Json* s = model.shapes.find(id);
    if (s && text(*s, "diagram") == diagram) keep.insert(id);
  }
  if (keep.empty()) throw CoreError(L("고른 도형이 없습니다"));
  // The diagram with only those shapes; pictures stay behind, the SVG takes them from the model.
  Model part;
  part.meta = model.meta;
  part.elements = model.elements;
  part.diagrams = model.diagrams; // boxes may name other diagrams
  for (const std::string& id : model.shapes.with("diagram", diagram)) {
    const Json& s = *model.shapes.find(id);
    const bool line = s.contains("from") && s.contains("to");
    if (keep.count(id) || (line && keep.count(text(s, "from")) && keep.count(text(s, "to")))) part.shapes.put(s);
  }
  const std::string scene = scene::diagramScene(part, nullptr, diagram, false, view, session.measure());
  const SvgDrawing svg = svgOfScene(scene, model, text(*d, "name"), "");
  return {{"text", svg.text},
          {"scene", Json::parse(scene)},
          {"width", std::lround(svg.width)},
          {"height", std::lround(svg.height)},
          {"shapes", keep.size()}};
}

// [diagram, shape ids as JSON text]: the chosen tables' ids as JSON text; null when none is a table.
Json tablesQuery(const Session& session, const Json& args) {
  const std::vector<std::string> tables =
      chosenTables(session.model(), queryText(args, 0, "clipboard.tables"), idsText(args, 1, "clipboard.tables"));
  return tables.empty() ? Json(nullptr) : Json(Json(tables).dump());
}

// [table ids as JSON text]: their CREATE statements in the project's database dialect.
Json ddlQuery(const Session& session, const Json& args) {
  const std::vector<std::string> tables = idsText(args, 0, "clipboard.ddl");
  if (tables.empty()) return nullptr;
  SqlOptions options;
  std::string dialect = text(session.model().meta, "database");
  for (char& c : dialect) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (dialect == "postgresql" || dialect == "oracle" || dialect == "mysql") options.dialect = dialect;
  const SqlSchema schema = readSchema(session.model(), SqlScope::only(std::set<std::string>(tables.begin(), tables.end())));
  return generateSql(schema, options).create;
}

// [diagram, the clip's element ids as JSON text]: "view" or "copy".
Json pasteHowQuery(const Session& session, const Json& args) {
  return pasteHow(session.model(), queryText(args, 0, "clipboard.pasteHow"), idsText(args, 1, "clipboard.pasteHow"));
}

// []: the project's identity; null when it has none.
Json projectIdQuery(const Session& session, const Json&) {
  const auto id = projectIdOf(session.model());
  return id ? Json(*id) : Json(nullptr);
}

} // namespace

void addClipboardQueries(QueryTable& q) {
  q["clipboard.selection"] = selectionQuery;
  q["clipboard.tables"] = tablesQuery;
  q["clipboard.ddl"] = ddlQuery;
  q["clipboard.pasteHow"] = pasteHowQuery;
  q["clipboard.projectId"] = projectIdQuery;
}

} // namespace kestrova

// Small questions of the sheets: the format sheet's choices and a shape's format, what a new
// diagram may be, the project's databases, and which diagrams have a description.
#include "CoreError.h"
#include "DdlRead.h"
#include "Format.h"
#include "Kinds.h"
#include "NewProject.h"
#include "Queries.h"
#include "Words.h"

#include <cctype>

namespace kestrova {
namespace {

Json formatColorsQuery(const Session&, const Json&) { return format::formatColors(); }

// [diagram, shape]: null when the shape is not on the diagram.
Json fillOfQuery(const Session& session, const Json& args) {
  return format::fillOf(session.model(), queryText(args, 0, "imports.fillOf"), queryText(args, 1, "imports.fillOf"));
}
Json lineOfQuery(const Session& session, const Json& args) {
  return format::lineOf(session.model(), queryText(args, 0, "imports.lineOf"), queryText(args, 1, "imports.lineOf"));
}
Json fontOfQuery(const Session& session, const Json& args) {
  return format::fontOf(session.model(), queryText(args, 0, "imports.fontOf"), queryText(args, 1, "imports.fontOf"));
}

// [diagram | null]: {models: [{id, path}], names, defaultKind, defaultModel?}. The new diagram is
// proposed of the shown one's kind, in its model.
Json newDiagramQuery(const Session& session, const Json& args) {
  const Model& model = session.model();
  Json models = Json::array();
  for (const Json* e : model.elements.ordered()) {
    if (!isContainerKind(text(*e, "type"))) continue;
    const std::string id = text(*e, "id");
    models.push_back({{"id", id}, {"path", modelPath(model, id)}});
  }
  Json names = Json::array();
  for (const Json* d : model.diagrams.ordered()) names.push_back(text(*d, "name"));
  Json answer = {{"models", models}, {"names", names}, {"defaultKind", "ERDiagram"}};
  const auto shown = queryOptionalText(args, 0, "imports.newDiagram");
  if (const Json* d = shown ? model.diagrams.find(*shown) : nullptr) {
    answer["defaultKind"] = text(*d, "type");
    if (!text(*d, "parent").empty()) answer["defaultModel"] = text(*d, "parent");
  } else if (!models.empty()) {
    answer["defaultModel"] = models.front()["id"];
  }
  return answer;
}

// []: {dialects: [{id, label, flag}], supported (mask of flags), default?}. A project keeps one
// database; a mask it was given ("databases") widens what it supports.
Json databasesQuery(const Session& session, const Json&) {
  const std::string database = text(session.model().meta, "database");
  Json dialects = Json::array();
  long long supported = 0;
  std::optional<long long> chosen;
  for (long long flag : {256LL, 16LL, 2LL}) {
    const std::string label = *dialectOfFlag(flag);
    std::string id = label;
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    dialects.push_back({{"id", id}, {"label", label}, {"flag", flag}});
    if (label == database) chosen = flag, supported |= flag;
  }
  const Json& mask = session.model().meta.contains("databases") ? session.model().meta["databases"] : Json();
  if (mask.is_number_integer()) supported |= mask.get<long long>();
  Json answer = {{"dialects", dialects}, {"supported", supported}};
  if (chosen) answer["default"] = *chosen;
  return answer;
}

// []: ids of the diagrams that have a description, in the diagrams' order.
Json docsListQuery(const Session& session, const Json&) {
  const Model& model = session.model();
  Json ids = Json::array();
  for (const Json* d : model.diagrams.ordered())
    if (model.documents.has(text(*d, "id"))) ids.push_back(text(*d, "id"));
  return ids;
}

// [text]: what the DDL reader finds in the text (core/docs/ddl-import.md).
Json ddlQuery(const Session&, const Json& args) { return readDdl(queryText(args, 0, "imports.ddl")); }

} // namespace

void addImportQueries(QueryTable& q) {
  q["imports.formatColors"] = formatColorsQuery;
  q["imports.fillOf"] = fillOfQuery;
  q["imports.lineOf"] = lineOfQuery;
  q["imports.fontOf"] = fontOfQuery;
  q["imports.newDiagram"] = newDiagramQuery;
  q["imports.databases"] = databasesQuery;
  q["imports.ddl"] = ddlQuery;
  q["docs.list"] = docsListQuery;
}

} // namespace kestrova

// Descriptions of diagrams as the description views read them: the packed text, the one of the
// revision held for comparison, and the line differences between two texts.
#include "Comparison.h"
#include "DiagramDocs.h"
#include "Mermaid.h"
#include "Queries.h"

namespace kestrova {
namespace {

// [diagramId] → base64 text of the packed description; null when the diagram has none.
Json docGzQuery(const Session& session, const Json& args) {
  const Json* record = session.model().documents.find(queryText(args, 0, "docs.gz"));
  const auto gz = record ? docGz(*record) : std::nullopt;
  return gz ? Json(*gz) : Json();
}

// [diagramId] → as docs.gz, from the revision held for comparison; "none" when that revision has
// no description for the diagram, null when no revision is held.
Json comparedGzQuery(const Session& session, const Json& args) {
  const std::string id = queryText(args, 0, "docs.comparedGz");
  const auto past = heldComparison(session);
  if (!past) return Json();
  const Json* record = past->documents.find(id);
  const auto gz = record ? docGz(*record) : std::nullopt;
  return gz ? Json(*gz) : Json("none");
}

// [old, new] → [{"t": "same" | "add" | "del", "line"}], in display order.
Json diffQuery(const Session&, const Json& args) {
  Json out = Json::array();
  for (const DiffLine& d : lineDiff(queryText(args, 0, "docs.diff"), queryText(args, 1, "docs.diff")))
    out.push_back({{"t", d.kind == '+' ? "add" : d.kind == '-' ? "del" : "same"}, {"line", d.line}});
  return out;
}

// [code, dark] → the scene document of the mermaid code's picture, as text; "none" when the core
// does not draw it (other kinds, code that does not read or is too large).
Json pictureQuery(const Session& session, const Json& args) {
  const std::string code = queryText(args, 0, "docs.picture");
  const bool dark = args.size() > 1 && args[1].is_boolean() && args[1].get<bool>();
  return Json(mermaid::picture(code, dark, session.measure()).value_or("none"));
}

} // namespace

void addDocQueries(QueryTable& q) {
  q["docs.gz"] = docGzQuery;
  q["docs.comparedGz"] = comparedGzQuery;
  q["docs.diff"] = diffQuery;
  q["docs.picture"] = pictureQuery;
}

} // namespace kestrova

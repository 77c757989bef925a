// What the assistant is told about a diagram: which diagram it is, what it holds (as the exported
// documents describe it) and the DDL of its tables in the project's own database dialect.
#include "AiApply.h"
#include "AiProposal.h"
#include "DocExport.h"
#include "Queries.h"
#include "SqlDialect.h"
#include "SqlGenerator.h"
#include "SqlSchema.h"

namespace kestrova {
namespace {

// [diagram] → {diagram: {id, name, type, path}, summary: markdown, ddl?}; null for a diagram the
// project does not hold.
Json aiContextQuery(const Session& session, const Json& args) {
  const std::string id = queryText(args, 0, "aiContext");
  const Model& model = session.model();
  for (const Json& d : session.diagrams()) {
    if (d.value("id", std::string()) != id) continue;
    Json context = {{"diagram",
                     {{"id", id},
                      {"name", d.value("name", std::string())},
                      {"type", d.value("type", std::string())},
                      {"path", d.value("path", std::string())}}},
                    {"summary", markdownOf(diagramBlocks(model, d, Description{}))}};
    const SqlSchema schema = readSchema(model, SqlScope::diagram(model, id));
    if (!schema.tables.empty()) {
      const SqlDialect& dialect = sqlDialectOfDatabase(text(model.meta, "database"));
      context["dialect"] = dialect.id;
      context["ddl"] = sqlDocument(schema, dialect.id, false, false, "colon");
    }
    return context;
  }
  return nullptr;
}

Json applyStartQuery(const Session& session, const Json& args) {
  aiApplyStart(session, args);
  return nullptr;
}

Json applyNextQuery(const Session& session, const Json&) { return aiApplyNext(session); }

Json applyStepQuery(const Session& session, const Json& args) {
  aiApplyStep(session, args);
  return nullptr;
}

} // namespace

void addAiQueries(QueryTable& q) {
  q["imports.aiContext"] = &aiContextQuery;
  q["imports.aiSuggestions"] = &aiSuggestions;
  q["imports.proposal"] = &proposalCard;
  q["imports.aiApplyStart"] = &applyStartQuery;
  q["imports.aiApplyNext"] = &applyNextQuery;
  q["imports.aiApplyStep"] = &applyStepQuery;
}

} // namespace kestrova

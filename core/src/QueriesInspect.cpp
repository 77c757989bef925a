// Looking at the model without changing it: the inspector, the model tree, find and the shape menu.
#include "Find.h"
#include "Inspect.h"
#include "ModelTree.h"
#include "Queries.h"
#include "ShapeMenu.h"

namespace kestrova {
namespace {

// [node?, diagram?, shape?]
Json inspectQuery(const Session& session, const Json& args) {
  return browse::inspectAnswer(session.model(), queryOptionalText(args, 0, "inspect"),
                               queryOptionalText(args, 1, "inspect"), queryOptionalText(args, 2, "inspect"));
}

// [key?]
Json childrenQuery(const Session& session, const Json& args) {
  return browse::treeRows(session.model(), queryOptionalText(args, 0, "children"));
}

// []
Json expandedQuery(const Session& session, const Json&) { return browse::expandedKeys(session.model()); }

// [query]
Json findQuery(const Session& session, const Json& args) {
  return browse::findByName(session.model(), queryText(args, 0, "find"));
}

// [diagram, shape]
Json shapeMenuQuery(const Session& session, const Json& args) {
  return browse::shapeMenu(session.model(), queryText(args, 0, "forms.menu"), queryText(args, 1, "forms.menu"));
}

} // namespace

void addInspectQueries(QueryTable& q) {
  q["inspect"] = inspectQuery;
  q["children"] = childrenQuery;
  q["expanded"] = expandedQuery;
  q["find"] = findQuery;
  q["forms.menu"] = shapeMenuQuery;
}

} // namespace kestrova

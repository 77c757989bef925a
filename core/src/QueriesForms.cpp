// The forms group: element forms, quick editors, the table specification, the shared choice
// lists and parameter texts.
#include "CoreError.h"
#include "Forms.h"
#include "Queries.h"
#include "Words.h"

namespace kestrova {
namespace {

// Reads a required number at zero-based position `i`, for the coordinates of forms.inline.
// Integers pass too and come back as double; a missing value, null or a number written as text
// throws. The message counts from one, so `i` = 2 is reported as value 3.
double queryNumber(const Json& args, size_t i, const char* query) {
  // The size test has to come first, since indexing a const array past its end is undefined.
  if (i >= args.size() || !args[i].is_number())
    throw CoreError(L("'{0}' 의 {1}번째 값은 수여야 합니다", {query, std::to_string(i + 1)}));
  return args[i].get<double>();
}

// [node]
Json formOfQuery(const Session& session, const Json& args) {
  return forms::formOf(session.model(), queryText(args, 0, "forms.of"));
}

// [diagram, shape, x, y, view?]
Json inlineQuery(const Session& session, const Json& args) {
  return forms::inlineAt(session.model(), queryText(args, 0, "forms.inline"), queryText(args, 1, "forms.inline"),
                         queryNumber(args, 2, "forms.inline"), queryNumber(args, 3, "forms.inline"));
}

// [diagram, shape, row, view?]
Json inlineRowQuery(const Session& session, const Json& args) {
  return forms::inlineRow(session.model(), queryText(args, 0, "forms.inlineRow"),
                          queryText(args, 1, "forms.inlineRow"), queryText(args, 2, "forms.inlineRow"));
}

// [diagram?, element or shape]
Json tableSpecQuery(const Session& session, const Json& args) {
  // The optional diagram comes first, so a caller without one must still fill its place: the
  // element or shape is read from index 1 either way.
  return forms::tableSpec(session.model(), queryOptionalText(args, 0, "forms.tableSpec"),
                          queryText(args, 1, "forms.tableSpec"));
}

// []
Json listsQuery(const Session& session, const Json&) { return forms::lists(session.model()); }

// [node, text]
Json operationParametersQuery(const Session& session, const Json& args) {
  return forms::parameterRows(session.model(), params::Family::Operation, queryText(args, 0, "forms.operationParameters"),
                              queryText(args, 1, "forms.operationParameters"));
}

// [node, text], as for operations; the query's name alone picks the parameter family, not the
// node's type.
Json procedureParametersQuery(const Session& session, const Json& args) {
  return forms::parameterRows(session.model(), params::Family::Procedure, queryText(args, 0, "forms.procedureParameters"),
                              queryText(args, 1, "forms.procedureParameters"));
}

} // namespace

// Each name is repeated in its handler's argument errors, so rename both together. forms.menu is
// registered by addInspectQueries instead.
void addFormQueries(QueryTable& q) {
  q["forms.of"] = formOfQuery;
  q["forms.inline"] = inlineQuery;
  q["forms.inlineRow"] = inlineRowQuery;
  q["forms.tableSpec"] = tableSpecQuery;
  q["forms.lists"] = listsQuery;
  q["forms.operationParameters"] = operationParametersQuery;
  q["forms.procedureParameters"] = procedureParametersQuery;
}

} // namespace kestrova

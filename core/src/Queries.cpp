/*
 * Builds the one table from query names to functions, filled on first use by the families' add
 * functions and constant afterwards, and holds the readers that check query arguments.
 */
#include "Queries.h"

#include "CoreError.h"
#include "Words.h"

namespace kestrova {

const QueryTable& queries() {
  static const QueryTable table = [] {
    QueryTable q;
    addInspectQueries(q);
    addColumnQueries(q);
    addDeleteQueries(q);
    addSqlQueries(q);
    addSceneQueries(q);
    addAiQueries(q);
    addFormQueries(q);
    addClipboardQueries(q);
    addImportQueries(q);
    addDocQueries(q);
    addApiQueries(q);
    addSpaceQueries(q);
    addErwinQueries(q);
    addApiSyncQueries(q);
    return q;
  }();
  return table;
}

std::string queryText(const Json& args, size_t i, const char* query) {
  // The message counts from 1, so index 0 is reported as value 1.
  if (i >= args.size() || !args[i].is_string())
    throw CoreError(L("'{0}' 의 {1}번째 값은 글이어야 합니다", {query, std::to_string(i + 1)}));
  return args[i].get<std::string>();
}

std::optional<std::string> queryOptionalText(const Json& args, size_t i, const char* query) {
  // Missing and null both mean absent; any other non-text value still throws in queryText.
  if (i >= args.size() || args[i].is_null()) return std::nullopt;
  return queryText(args, i, query);
}

} // namespace kestrova

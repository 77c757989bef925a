// API documents: a pasted or opened OpenAPI/Swagger document read for the import sheet and the
// document pane, and the diagram's own document as YAML.
#include "CoreError.h"
#include "OpenApi.h"
#include "OpenApiRead.h"
#include "Queries.h"
#include "Words.h"

namespace kestrova {
namespace {

const Json& readingArg(const Json& args, const char* query) {
  if (args.empty() || !args[0].is_object()) throw CoreError(L("'{0}' 의 1번째 값은 객체여야 합니다", {query}));
  return args[0];
}

// [reading]: {title, kind, version, operations, schemas, warnings, doc} or {error}.
Json apiQuery(const Session&, const Json& args) {
  try {
    return apiImportReading(readApiReading(readingArg(args, "imports.api")));
  } catch (const CoreError& e) {
    return {{"error", e.what()}};
  }
}

// [reading]: {model} or {error}.
Json apiDocModelQuery(const Session&, const Json& args) {
  try {
    return apiDocModelJson(readApiReading(readingArg(args, "imports.apiDocModel")));
  } catch (const CoreError& e) {
    return {{"error", e.what()}};
  }
}

// [reading]: [{key, from, to, via?}].
Json apiDocLinesQuery(const Session&, const Json& args) { return apiDocLinesJson(readingArg(args, "imports.apiDocLines")); }

// [diagram]: the diagram's OpenAPI document as YAML text.
Json apiDocTextQuery(const Session& session, const Json& args) {
  return openApiAnswer(session.model(), queryText(args, 0, "imports.apiDocText"), false)["text"];
}

} // namespace

void addApiQueries(QueryTable& q) {
  q["imports.api"] = apiQuery;
  q["imports.apiDocModel"] = apiDocModelQuery;
  q["imports.apiDocLines"] = apiDocLinesQuery;
  q["imports.apiDocText"] = apiDocTextQuery;
}

} // namespace kestrova

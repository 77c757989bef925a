// Documents made from the model: SQL, its colouring, OpenAPI and the exporter's runs.
#include "CoreError.h"
#include "Exporter.h"
#include "OpenApi.h"
#include "Queries.h"
#include "SqlGenerator.h"
#include "SqlTokens.h"
#include "Words.h"

namespace kestrova {
namespace {

// Strict on purpose: a missing argument, null or the number 1 throws instead of counting as false.
// The index counts from 0 but the message counts from 1, so i = 2 is reported as argument 3.
bool queryFlag(const Json& args, size_t i, const char* query) {
  if (i >= args.size() || !args[i].is_boolean())
    throw CoreError(L("'{0}' 의 {1}번째 값은 참/거짓이어야 합니다", {query, std::to_string(i + 1)}));
  return args[i].get<bool>();
}

// Only an absent diagram means the whole project; an empty string is still passed on as a diagram
// id.
SqlScope scopeOf(const Session& session, const std::optional<std::string>& diagram) {
  return diagram ? SqlScope::diagram(session.model(), *diagram) : SqlScope::project();
}

// [text] → [start, length, kind, ...] in UTF-16 units.
Json sqlTokensQuery(const Session&, const Json& args) {
  const std::vector<int32_t> tokens = sqlTokens(queryText(args, 0, "sqlTokens"));
  return Json(tokens);
}

// [diagram | null, dialect, quoteAll, crud, binds] → the SQL text.
Json sqlQuery(const Session& session, const Json& args) {
  const auto diagram = queryOptionalText(args, 0, "sql");
  const std::string dialect = queryText(args, 1, "sql");
  const bool quoteAll = queryFlag(args, 2, "sql");
  const bool crud = queryFlag(args, 3, "sql");
  const std::string binds = queryText(args, 4, "sql");
  // Every argument has been read by now, so a malformed one throws before the model is walked.
  const SqlSchema schema = readSchema(session.model(), scopeOf(session, diagram));
  return sqlDocument(schema, dialect, quoteAll, crud, binds);
}

// [diagram | null, json] → {text, resources, operations}.
Json openapiQuery(const Session& session, const Json& args) {
  const auto diagram = queryOptionalText(args, 0, "openapi");
  return openApiAnswer(session.model(), diagram, queryFlag(args, 1, "openapi"));
}

// [table ids as JSON text, options as JSON text | null] → {options, sql: {pane: text}, names}.
Json generateQuery(const Session& session, const Json& args) {
  // With exceptions turned off, malformed text parses to a discarded value. That is no array, so
  // broken JSON and JSON of the wrong type end in the same CoreError.
  const Json tables = Json::parse(queryText(args, 0, "forms.generate"), nullptr, false);
  if (!tables.is_array()) throw CoreError(L("'{0}' 의 {1}번째 값은 목록이어야 합니다", {"forms.generate", "1"}));
  // Stays an empty object when no options text is given, so fromJson is handed an object either
  // way.
  Json optionsJson = Json::object();
  if (const auto text = queryOptionalText(args, 1, "forms.generate")) {
    optionsJson = Json::parse(*text, nullptr, false);
    if (!optionsJson.is_object()) throw CoreError(L("'{0}' 의 {1}번째 값은 객체여야 합니다", {"forms.generate", "2"}));
  }
  const SqlOptions options = SqlOptions::fromJson(optionsJson);
  // The set folds repeated ids into one, and entries that are not strings are passed over rather
  // than refused.
  std::set<std::string> ids;
  for (const Json& id : tables)
    if (id.is_string()) ids.insert(id.get<std::string>());
  const SqlSchema schema = readSchema(session.model(), SqlScope::only(ids));
  const SqlTexts texts = generateSql(schema, options);
  // Names follow the order of the request, not of the set: ids b, a, b give three names. Ids the
  // schema does not hold are left out, so positions need not match the request.
  Json names = Json::array();
  for (const Json& id : tables)
    if (id.is_string())
      if (const SqlTable* t = schema.table(id.get<std::string>())) names.push_back(t->name);
  // The options go back as SqlOptions read them, not as the caller wrote them.
  return {{"options", options.toJson()},
          {"sql",
           {{"create", texts.create},
            {"drop", texts.drop},
            {"select", texts.select},
            {"insert", texts.insert},
            {"update", texts.update},
            {"delete", texts.remove}}},
          {"names", names}};
}

// A query has to answer with some Json, so a start that raised no error answers null.
Json exporterStartQuery(const Session& session, const Json& args) {
  exporterStart(session, args);
  return nullptr;
}

Json exporterNextQuery(const Session& session, const Json&) { return exporterNext(session); }

} // namespace

void addSqlQueries(QueryTable& q) {
  q["sqlTokens"] = &sqlTokensQuery;
  q["sql"] = &sqlQuery;
  q["openapi"] = &openapiQuery;
  q["forms.generate"] = &generateQuery;
  q["exporter.start"] = &exporterStartQuery;
  q["exporter.next"] = &exporterNextQuery;
}

} // namespace kestrova

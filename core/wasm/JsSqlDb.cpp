#include "JsSqlDb.h"

namespace kestrova {

std::string JsSqlDb::checked(std::string answer) {
  if (!answer.empty() && answer[0] == '!') throw SqlError(answer.substr(1));
  return answer;
}

void JsSqlDb::exec(const std::string& sql) { checked(helper_.call<std::string>("exec", db_, sql)); }

std::vector<Json> JsSqlDb::query(const std::string& sql, const Json& params) {
  const std::string text = checked(helper_.call<std::string>("query", db_, sql, params.dump()));
  Json rows = Json::parse(text, nullptr, false);
  if (!rows.is_array()) throw SqlError("unreadable answer of the SQL engine");
  return rows.get<std::vector<Json>>();
}

void JsSqlDb::run(const std::string& sql, const Json& rows) {
  checked(helper_.call<std::string>("run", db_, sql, rows.dump()));
}

// Rows cross as bytes: the script never decodes their texts into its own strings.
std::string JsSqlDb::queryRows(const std::string& sql) {
  const emscripten::val answer = helper_.call<emscripten::val>("rows", db_, sql);
  if (answer.isString()) throw SqlError(answer.as<std::string>());
  std::string rows(answer["length"].as<size_t>(), '\0');
  emscripten::val(emscripten::typed_memory_view(rows.size(), reinterpret_cast<unsigned char*>(rows.data())))
      .call<void>("set", answer);
  return rows;
}

void JsSqlDb::runText(const std::string& sql, const std::string& param) {
  const emscripten::val view(
      emscripten::typed_memory_view(param.size(), reinterpret_cast<const unsigned char*>(param.data())));
  checked(helper_.call<std::string>("runBytes", db_, sql, view));
}

// sql.js offers no progress handler, length limit or view and trigger switches: on this road the
// reader's own checks of the schema and the records bound what a file can cost.
void JsSqlDb::guard(const ReadBounds&) { checked(helper_.call<std::string>("guard", db_)); }

} // namespace kestrova

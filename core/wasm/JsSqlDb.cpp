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

} // namespace kestrova

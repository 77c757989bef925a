#pragma once
// SQL through the script's SQL engine: `db` is an engine database object and `helper` the facade's
// object whose exec/query/run take JSON text and answer JSON text, or "!" and the engine's message;
// its rows answers a query's rows as bytes (SqlDb::queryRows), or the engine's message.
#include "Sql.h"

#include <emscripten/val.h>

namespace kestrova {

class JsSqlDb : public SqlDb {
public:
  JsSqlDb(emscripten::val db, emscripten::val helper) : db_(std::move(db)), helper_(std::move(helper)) {}

  void exec(const std::string& sql) override;
  std::vector<Json> query(const std::string& sql, const Json& params = Json::array()) override;
  void run(const std::string& sql, const Json& rows) override;
  std::string queryRows(const std::string& sql) override;
  void runText(const std::string& sql, const std::string& param) override;
  void guard(const ReadBounds& bounds) override;

private:
  std::string checked(std::string answer);
  emscripten::val db_;
  emscripten::val helper_;
};

} // namespace kestrova

#pragma once
// The one door through which the core reaches SQL: libsqlite3 in the native build, sql.js in the
// script build. Values cross as JSON: null, integer, real and text (blobs as base64 text).
#include "Json.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class SqlDb {
public:
  virtual ~SqlDb() = default;
  // Runs one or more statements without parameters.
  virtual void exec(const std::string& sql) = 0;
  // Runs one statement with positional parameters and answers every row as a JSON array of values.
  virtual std::vector<Json> query(const std::string& sql, const Json& params = Json::array()) = 0;
  // Runs one statement once per parameter row (a JSON array of arrays), inside the caller's transaction.
  virtual void run(const std::string& sql, const Json& rows) = 0;
  // The first column of the first row as text (none when there is no row or it is NULL). Large
  // answers built inside SQL (JSON documents) cross this way without a second encoding.
  virtual std::optional<std::string> queryText(const std::string& sql) = 0;
  // Runs one statement once with a single text parameter.
  virtual void runText(const std::string& sql, const std::string& param) = 0;
};

// Failures of the SQL engine carry the engine's own message.
class SqlError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace kestrova

#pragma once
// The one door through which the core reaches SQL: libsqlite3 in the native build, sql.js in the
// script build. Values cross as JSON: null, integer, real and text (blobs as base64 text).
#include "Json.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova {

// Bounds for reading a database whose file came from outside.
struct ReadBounds {
  long long steps = 0;  // engine steps for all reading until the next guard
  long long length = 0; // bytes of any one text or blob the engine holds or builds
};

class SqlDb {
public:
  virtual ~SqlDb() = default;
  // Runs one or more statements without parameters.
  virtual void exec(const std::string& sql) = 0;
  // Runs one statement with positional parameters and answers every row as a JSON array of values.
  virtual std::vector<Json> query(const std::string& sql, const Json& params = Json::array()) = 0;
  // Runs one statement once per parameter row (a JSON array of arrays), inside the caller's transaction.
  virtual void run(const std::string& sql, const Json& rows) = 0;
  // Every row of one statement without parameters, as tagged values one after the other (a row's
  // values in the order of its columns, which the caller knows): a text as 't', its length in
  // bytes (4, little-endian) and its bytes as stored; an integer as 'i', the length of its decimal
  // digits (1 byte) and the digits; a REAL as 'r' and its 8 bytes (IEEE 754, little-endian); NULL
  // as 'n'; a blob as 'b' alone. Many rows cross this way at once, with no value encoded twice.
  virtual std::string queryRows(const std::string& sql) = 0;
  // Runs one statement once with a single text parameter.
  virtual void runText(const std::string& sql, const std::string& param) = 0;
  // Readies the database for reading a file from outside, before anything in it is read: nothing
  // in its schema is trusted to run, views and triggers are off where the engine has the switch,
  // and reading fails with SqlError (Interrupted, TooBig) past `bounds` where the engine can count
  // them.
  virtual void guard(const ReadBounds& bounds) = 0;
};

// Failures of the SQL engine carry the engine's own message, and what stopped a guarded read.
class SqlError : public std::runtime_error {
public:
  enum class Kind { Engine, Interrupted, TooBig };
  explicit SqlError(const std::string& message, Kind kind = Kind::Engine) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

private:
  Kind kind_;
};

} // namespace kestrova

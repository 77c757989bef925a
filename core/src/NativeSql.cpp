/*
 * Runs SQL against an in-memory SQLite database and reports failures as SqlError. A connection
 * starts empty or over a copied file image. The methods that bind values or read rows prepare a
 * Statement, step it and check each result code, while exec hands its script straight to SQLite.
 * guard sets limits and a step budget in stepsLeft_, which progress counts down as later
 * statements run, so it has to come before the queries it should bound.
 */
#include "NativeSql.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrova {
namespace {

// The progress handler runs once per this many engine steps.
constexpr int kStepsPerCheck = 1000;

// Extended result codes keep the primary code in the low byte, so 266 (10 + 256) is judged as 10.
SqlError::Kind kindOf(int rc) {
  switch (rc & 0xFF) {
  case SQLITE_INTERRUPT: return SqlError::Kind::Interrupted;
  case SQLITE_TOOBIG: return SqlError::Kind::TooBig;
  default: return SqlError::Kind::Engine;
  }
}

// Finalizes the statement on every way out of a method, exceptions included. The constructor does
// not throw on a bad statement, so callers check rc before they use stmt.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  int rc = SQLITE_OK;
  Statement(sqlite3* db, const std::string& sql) {
    rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt); }
};

// Binds from index 1, as SQLite numbers parameters, and stops at the first failure. Integers are
// tested before the general number case, which would also accept them and round large ones to a
// double. Arrays and objects are bound as their JSON text.
int bind(sqlite3_stmt* stmt, const Json& params) {
  int i = 1;
  for (const Json& v : params) {
    int rc = SQLITE_OK;
    if (v.is_null()) rc = sqlite3_bind_null(stmt, i);
    else if (v.is_boolean()) rc = sqlite3_bind_int(stmt, i, v.get<bool>() ? 1 : 0);
    else if (v.is_number_integer()) rc = sqlite3_bind_int64(stmt, i, v.get<sqlite3_int64>());
    else if (v.is_number()) rc = sqlite3_bind_double(stmt, i, v.get<double>());
    else if (v.is_string()) {
      const auto& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
      const std::string s = v.dump();
      rc = sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) return rc;
    ++i;
  }
  return SQLITE_OK;
}

Json column(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
  case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
  case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
  case SQLITE_NULL: return nullptr;
  default: {
    // The text is fetched before its size because the fetch may convert the value and change the
    // byte count. Blobs take this path too.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
  }
  }
}


} // namespace

// Reads the connection's latest error, so it must be called before another SQLite call replaces
// that message.
void NativeSqlDb::fail(int rc) const {
  throw SqlError(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), kindOf(rc));
}

NativeSqlDb::NativeSqlDb() {
  const int rc = sqlite3_open(":memory:", &db_);
  if (rc != SQLITE_OK) fail(rc);
}

// The delegated constructor has finished when this body runs, so a throw from here still runs the
// destructor and closes db_.
NativeSqlDb::NativeSqlDb(const std::vector<uint8_t>& bytes) : NativeSqlDb() {
  // SQLite owns and may grow the buffer; it frees it on close.
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.empty() ? 1 : bytes.size()));
  if (!buffer) throw SqlError("out of memory");
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  const int rc = sqlite3_deserialize(db_, "main", buffer, size, size,
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) fail(rc);
}

NativeSqlDb::~NativeSqlDb() { sqlite3_close(db_); }

void NativeSqlDb::exec(const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = error ? error : "sqlite error";
    sqlite3_free(error);
    throw SqlError(message, kindOf(rc));
  }
}

std::vector<Json> NativeSqlDb::query(const std::string& sql, const Json& params) {
  Statement s(db_, sql);
  if (s.rc != SQLITE_OK) fail(s.rc);
  if (const int rc = bind(s.stmt, params); rc != SQLITE_OK) fail(rc);
  std::vector<Json> rows;
  const int columns = sqlite3_column_count(s.stmt);
  for (;;) {
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(rc);
    Json row = Json::array();
    for (int i = 0; i < columns; ++i) row.push_back(column(s.stmt, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

void NativeSqlDb::run(const std::string& sql, const Json& rows) {
  Statement s(db_, sql);
  if (s.rc != SQLITE_OK) fail(s.rc);
  for (const Json& row : rows) {
    if (const int rc = bind(s.stmt, row); rc != SQLITE_OK) fail(rc);
    const int rc = sqlite3_step(s.stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
    // A statement must be reset before it can be bound again. Clearing the bindings keeps a
    // shorter row from inheriting values of the row before it.
    sqlite3_reset(s.stmt);
    sqlite3_clear_bindings(s.stmt);
  }
}

// Packs all cells into one string with no row marks, so the reader must know the column count.
// Integers are 'i', a length byte and decimal digits; text is 't', a four-byte length, low byte
// first, and the bytes. The row (42, "hi", NULL) takes 4 + 7 + 1 = 12 bytes.
std::string NativeSqlDb::queryRows(const std::string& sql) {
  Statement s(db_, sql);
  if (s.rc != SQLITE_OK) fail(s.rc);
  std::string out;
  const auto put = [&out](char tag, const void* bytes, size_t size, size_t width) {
    out += tag;
    for (size_t i = 0; i < width; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
    out.append(static_cast<const char*>(bytes), size);
  };
  const int columns = sqlite3_column_count(s.stmt);
  for (;;) {
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(rc);
    for (int i = 0; i < columns; ++i) {
      switch (sqlite3_column_type(s.stmt, i)) {
      case SQLITE_INTEGER: {
        const std::string digits = std::to_string(sqlite3_column_int64(s.stmt, i));
        put('i', digits.data(), digits.size(), 1);
        break;
      }
      case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(s.stmt, i);
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        out += 'r';
        for (int k = 0; k < 8; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xFF);
        break;
      }
      case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(s.stmt, i);
        put('t', text, static_cast<size_t>(sqlite3_column_bytes(s.stmt, i)), 4);
        break;
      }
      case SQLITE_BLOB: out += 'b'; break;
      default: out += 'n'; break;
      }
    }
  }
  return out;
}

void NativeSqlDb::runText(const std::string& sql, const std::string& param) {
  Statement s(db_, sql);
  if (s.rc != SQLITE_OK) fail(s.rc);
  // SQLITE_STATIC avoids a copy: param outlives the statement, which is finalized on return.
  const int bound = sqlite3_bind_text(s.stmt, 1, param.data(), static_cast<int>(param.size()), SQLITE_STATIC);
  if (bound != SQLITE_OK) fail(bound);
  const int rc = sqlite3_step(s.stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(rc);
}

// A nonzero return makes SQLite interrupt the running statement. With 2500 steps allowed, the
// calls leave 1500, 500 and -500, so the third one stops it. The budget is shared by all
// statements run after guard, not renewed for each.
int NativeSqlDb::progress(void* self) {
  auto& db = *static_cast<NativeSqlDb*>(self);
  db.stepsLeft_ -= kStepsPerCheck;
  return db.stepsLeft_ < 0 ? 1 : 0;
}

void NativeSqlDb::guard(const ReadBounds& bounds) {
  for (const int option : {SQLITE_DBCONFIG_TRUSTED_SCHEMA, SQLITE_DBCONFIG_ENABLE_VIEW, SQLITE_DBCONFIG_ENABLE_TRIGGER})
    sqlite3_db_config(db_, option, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // The clamp keeps the value within int for the cast and above zero, since a negative limit would
  // leave the old one in place.
  const long long length = std::clamp<long long>(bounds.length, 1, 1'000'000'000);
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(length));
  stepsLeft_ = bounds.steps;
  sqlite3_progress_handler(db_, kStepsPerCheck, &NativeSqlDb::progress, this);
}

std::vector<uint8_t> NativeSqlDb::bytes() const {
  sqlite3_int64 size = 0;
  unsigned char* data = sqlite3_serialize(db_, "main", &size, 0);
  if (!data) throw SqlError("could not serialise the database");
  std::vector<uint8_t> out(data, data + size);
  sqlite3_free(data);
  return out;
}

} // namespace kestrova

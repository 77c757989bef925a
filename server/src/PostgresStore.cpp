#include "PostgresStore.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace server {
namespace {

// Type ids of the catalogue (pg_type.h), fixed since forever.
constexpr Oid boolOid = 16;
constexpr Oid byteaOid = 17;
constexpr Oid textOid = 25;

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

class PostgresStatement final : public StoreStatement {
public:
  PostgresStatement(PostgresStore& store, std::string name, std::string spelled, std::vector<Oid> types)
      : store_(store), name_(std::move(name)), spelled_(std::move(spelled)), types_(std::move(types)),
        values_(types_.size()), isSet_(types_.size(), false), generation_(store.generation()) {}

  void bindInteger(int index, std::int64_t value) override { set(index, std::to_string(value)); }
  void bindText(int index, std::string_view text) override { set(index, std::string(text)); }
  void bindBlob(int index, std::string_view bytes) override { set(index, std::string(bytes)); }
  void bindNull(int index) override {
    at(index);
    isSet_[std::size_t(index - 1)] = false;
    values_[std::size_t(index - 1)].clear();
  }
  bool step() override {
    if (!result_) run();
    return ++row_ < PQntuples(result_.get());
  }
  bool isNull(int column) const override { return PQgetisnull(result_.get(), row_, column) != 0; }
  std::int64_t integer(int column) const override {
    const char* v = PQgetvalue(result_.get(), row_, column);
    if (PQftype(result_.get(), column) == boolOid) return v[0] == 't' ? 1 : 0;
    return std::strtoll(v, nullptr, 10);
  }
  std::string text(int column) const override {
    const char* v = PQgetvalue(result_.get(), row_, column);
    if (PQftype(result_.get(), column) != byteaOid) return std::string(v, std::size_t(PQgetlength(result_.get(), row_, column)));
    std::size_t size = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &size);
    if (!bytes) throw DatabaseError("PostgreSQL: out of memory");
    std::string out(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return out;
  }
  void reset() override {
    result_.reset();
    row_ = -1;
    for (std::size_t i = 0; i < values_.size(); ++i) {
      isSet_[i] = false;
      values_[i].clear();
    }
  }

private:
  void at(int index) const {
    if (index < 1 || std::size_t(index) > values_.size()) throw DatabaseError("PostgreSQL bind: no parameter " + std::to_string(index));
  }
  void set(int index, std::string value) {
    at(index);
    values_[std::size_t(index - 1)] = std::move(value);
    isSet_[std::size_t(index - 1)] = true;
  }
  void run() {
    store_.reconnectIfLost();
    if (generation_ != store_.generation()) {
      // Prepared on a connection that was lost: prepared again on the new one.
      Result again(store_.checked(PQprepare(store_.connection(), name_.c_str(), spelled_.c_str(), int(types_.size()), types_.data()), "prepare"));
      generation_ = store_.generation();
    }
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size()), formats(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
      values[i] = isSet_[i] ? values_[i].data() : nullptr;
      lengths[i] = int(values_[i].size());
      // Bytes go as they are; everything else as text that the server reads as the parameter's type.
      formats[i] = types_[i] == byteaOid ? 1 : 0;
    }
    PGresult* r = PQexecPrepared(store_.connection(), name_.c_str(), int(values.size()), values.data(), lengths.data(),
                                 formats.data(), 0);
    result_.reset(store_.checked(r, "step"));
    store_.counted(result_.get());
    row_ = -1;
  }

  PostgresStore& store_;
  std::string name_;
  std::string spelled_;
  std::vector<Oid> types_;
  std::vector<std::string> values_;
  std::vector<bool> isSet_;
  Result result_;
  int row_ = -1;
  int generation_;
};

void silence(void*, const char*) {}

} // namespace

pg_conn* openPostgres(const std::string& address) {
  PGconn* conn = PQconnectdb(address.c_str());
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string why = conn ? PQerrorMessage(conn) : "out of memory";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    PQfinish(conn);
    // The address may carry a password: it is not repeated.
    throw DatabaseError("cannot connect to PostgreSQL: " + why);
  }
  PQsetNoticeProcessor(conn, silence, nullptr);
  return conn;
}

PostgresStore::PostgresStore(const std::string& address) : address_(address), conn_(openPostgres(address)) {
  exec("SET client_min_messages = warning");
}

PostgresStore::~PostgresStore() {
  cache_.clear();
  PQfinish(conn_);
}

PGresult* PostgresStore::checked(PGresult* result, std::string_view what) {
  Result r(result);
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return r.release();
  std::string why = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_);
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  const std::string message = "PostgreSQL " + std::string(what) + ": " + why;
  // Unique key taken, serialization failure, deadlock: another transaction came first.
  if (code == "23505" || code == "40001" || code == "40P01") throw DatabaseConflict(message);
  if (PQstatus(conn_) == CONNECTION_BAD) throw DatabaseLost(message, committing_);
  throw DatabaseError(message);
}

void PostgresStore::counted(PGresult* result) {
  // As SQLite's changes(): the rows the last INSERT, UPDATE or DELETE touched.
  const char* status = PQcmdStatus(result);
  if (std::strncmp(status, "INSERT", 6) == 0 || std::strncmp(status, "UPDATE", 6) == 0 ||
      std::strncmp(status, "DELETE", 6) == 0) {
    changes_ = std::strtoll(PQcmdTuples(result), nullptr, 10);
  }
}

namespace {

// Whether the server sent anything, or closed, while the connection stood idle. It has nothing to
// say then (this connection listens for no notifications): what comes is the notice of a
// connection it ended (a restart, an operator), which the next statement would fail on.
bool spokeWhileIdle(PGconn* conn) {
  pollfd socket{PQsocket(conn), POLLIN, 0};
  return socket.fd >= 0 && ::poll(&socket, 1, 0) > 0;
}

} // namespace

void PostgresStore::reconnectIfLost() {
  // Inside a transaction a lost connection fails the transaction, as it must.
  if (inTransaction_) return;
  if (PQstatus(conn_) == CONNECTION_OK && !spokeWhileIdle(conn_)) return;
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) throw DatabaseError("PostgreSQL: the connection is lost");
  PQsetNoticeProcessor(conn_, silence, nullptr);
  ++generation_;
}

StoreStatement& PostgresStore::prepare(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return *it->second;
  reconnectIfLost();
  const std::string name = "k" + std::to_string(++named_);
  const std::string spelled = forPostgres(sql);
  // A parameter the statement does not use (one spelling of a query skips it) has no type to be
  // found: it is declared text.
  std::vector<Oid> declared;
  for (std::size_t at = spelled.find('$'); at != std::string::npos; at = spelled.find('$', at + 1)) {
    std::size_t end = at + 1;
    while (end < spelled.size() && spelled[end] >= '0' && spelled[end] <= '9') ++end;
    if (end == at + 1) continue;
    const std::size_t n = std::stoul(spelled.substr(at + 1, end - at - 1));
    if (declared.size() < n) declared.resize(n, textOid);
    declared[n - 1] = 0;
  }
  // The statement is named in the error: it is the server's own text, without the values.
  Result made(checked(PQprepare(conn_, name.c_str(), spelled.c_str(), int(declared.size()), declared.data()),
                       "prepare of " + spelled));
  Result described(checked(PQdescribePrepared(conn_, name.c_str()), "prepare"));
  std::vector<Oid> types(std::size_t(PQnparams(described.get())));
  for (std::size_t i = 0; i < types.size(); ++i) types[i] = PQparamtype(described.get(), int(i));
  return *cache_.emplace(sql, std::make_unique<PostgresStatement>(*this, name, spelled, std::move(types))).first->second;
}

void PostgresStore::exec(const std::string& sql) {
  reconnectIfLost();
  Result r(checked(PQexec(conn_, sql.c_str()), "exec"));
  counted(r.get());
}

void PostgresStore::notify(std::string_view channel, std::string_view payload) {
  auto& s = prepare("SELECT pg_notify(?, ?)");
  s.bindText(1, channel);
  s.bindText(2, payload);
  s.step();
  s.reset();
}

void PostgresStore::begin() {
  exec("BEGIN");
  inTransaction_ = true;
}

void PostgresStore::commit() {
  inTransaction_ = false;
  // Not on a new connection: a connection lost by now took the transaction with it.
  committing_ = true;
  PGresult* result = PQexec(conn_, "COMMIT");
  struct Done {
    bool& committing;
    ~Done() { committing = false; }
  } done{committing_};
  Result r(checked(result, "commit"));
}

void PostgresStore::rollback() {
  inTransaction_ = false;
  if (PQstatus(conn_) == CONNECTION_OK) exec("ROLLBACK");
}

int PostgresStore::schemaVersion() {
  exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  Result r(checked(PQexec(conn_, "SELECT version FROM schema_version"), "exec"));
  return PQntuples(r.get()) > 0 ? std::atoi(PQgetvalue(r.get(), 0, 0)) : 0;
}

void PostgresStore::setSchemaVersion(int version) {
  exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
  exec("DELETE FROM schema_version");
  exec("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")");
}

} // namespace server

/*
 * Reads the structure of a member's live database by running pg_dump or mariadb-dump, with the
 * request parked until the outcome is there. fetchDdl checks the connection and builds a Job,
 * which runs on a thread of its own or, when the store is shared, goes through the job queue to
 * whichever process claims it. Both ways go through fetchAndAudit, and a Waiting hands the outcome
 * to the parked reply. The gate limits how many fetches this process runs at once, and a slot
 * taken from it must be given back on failures too.
 */
#include "DbFetch.h"

#include "ApiError.h"
#include "App.h"
#include "DbConnections.h"
#include "DbFetchRules.h"
#include "DbTool.h"
#include "Later.h"

#include "DdlRead.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"
#include "Log.h"

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using nlohmann::json;

// When error is set, data stays null and must not be read.
struct FetchOutcome {
  std::optional<ApiError> error;
  json data;
};

// The fetch's shared state between the worker and the parked reply.
struct DbFetches::Waiting {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  FetchOutcome outcome;
  // Weak, so a fetch that outlasts its request does not keep the request's wake alive.
  std::weak_ptr<Wake> wake;

  // The first outcome stands and later calls do nothing. The wake is called after the mutex is
  // released, because the woken side goes on to result(), which locks it again.
  void finish(FetchOutcome o) {
    std::shared_ptr<Wake> w;
    {
      std::lock_guard lock(mutex);
      if (done) return;
      outcome = std::move(o);
      done = true;
      w = wake.lock();
    }
    cv.notify_all();
    if (w && *w) (*w)();
  }
  // Covers a fetch that ended before the reply was parked: finish() then had no wake to call, so
  // it is called here. Both sides test done under the mutex, so the wake-up cannot fall between
  // them.
  void watch(const std::shared_ptr<Wake>& w) {
    {
      std::lock_guard lock(mutex);
      if (!done) {
        wake = w;
        return;
      }
    }
    if (w && *w) (*w)();
  }
  // Waits until `until` at most (a caller that cannot park waits here).
  Result result(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex);
    // Returns at once when the outcome is already there, which is the usual case after a wake.
    if (!cv.wait_until(lock, until, [&] { return done; })) throw ApiError(422, "DB_TIMEOUT");
    if (outcome.error) throw *outcome.error;
    return {200, outcome.data};
  }
};

namespace {

constexpr int fetchesAtOnce = 2;

// Fetches under way, server-wide and by member.
struct Gate {
  std::mutex mutex;
  int running = 0;
  std::set<std::string> members;

  // With A and B running, C is refused; with A alone running, a second fetch by A is refused. A
  // true answer must be matched by one leave().
  bool enter(const std::string& member) {
    std::lock_guard lock(mutex);
    if (running >= fetchesAtOnce || members.count(member)) return false;
    ++running;
    members.insert(member);
    return true;
  }
  void leave(const std::string& member) {
    std::lock_guard lock(mutex);
    --running;
    members.erase(member);
  }
  // The same for a read claimed from a shared store's queue, whose member is counted there.
  bool enterClaimed() {
    std::lock_guard lock(mutex);
    if (running >= fetchesAtOnce) return false;
    ++running;
    return true;
  }
  // Leaves members alone, since enterClaimed put nobody in it.
  void leaveClaimed() {
    std::lock_guard lock(mutex);
    --running;
  }
};

Gate& gate() {
  // Made on first use and shared by the whole process, whichever App asks.
  static Gate g;
  return g;
}

// What a fetch needs, copied out of the request and the options: the worker holds no App.
struct Job {
  std::string member;
  std::string dbms; // POSTGRESQL or MYSQL
  std::string host;
  int port = 0;
  std::string database;
  std::string user;
  std::string schema;
  std::optional<std::string> password;
  DbAllowList allow;
  fs::path tool;
  std::chrono::milliseconds wallClock{60'000};
};

using State = DbFetches::Waiting;

ApiError failure(const char* code, std::string detail = {}) {
  // The std::string makes this compare the text; two const char pointers would be compared by
  // address.
  return ApiError(code == std::string("DB_NOT_ALLOWED") ? 403 : 422, code, std::move(detail));
}

// A fresh 0700 folder, removed with everything in it on every way out.
struct TempHome {
  // Empty when the folder could not be made, so test it before calling write().
  fs::path path;
  TempHome() {
    std::string pattern = (fs::temp_directory_path() / "kestrova-db-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the pattern must be a writable string.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempHome() {
    // The error_code form does not throw on a failed removal, as a destructor must not.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  // A 0600 file made new here; false when it cannot be.
  bool write(const std::string& name, const std::string& content) const {
    const fs::path file = path / name;
    // O_EXCL and O_NOFOLLOW refuse a name that already exists, even as a link. O_CLOEXEC keeps the
    // descriptor out of a tool another thread starts meanwhile.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    std::size_t at = 0;
    while (at < content.size()) {
      // One call may take less than it was given: of 100 bytes with 60 written, the next round
      // sends the last 40. An error ends the loop with `at` short, which the return value reports.
      const ssize_t n = ::write(fd, content.data() + at, content.size() - at);
      if (n <= 0) break;
      at += std::size_t(n);
    }
    // Closing comes first in the test so that the descriptor is closed after a short write too.
    return ::close(fd) == 0 && at == content.size();
  }
};

// An address written out is returned without a lookup. A failed lookup gives an empty list, which
// fetch() turns into its own answer.
std::vector<asio::ip::address> resolve(const std::string& host) {
  boost::system::error_code ec;
  const auto literal = asio::ip::make_address(host, ec);
  if (!ec) return {literal};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the lookup may list one address several times, once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<asio::ip::address> out;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
  for (addrinfo* a = found; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
    const auto address = asio::ip::make_address(text, ec);
    if (!ec && std::find(out.begin(), out.end(), address) == out.end()) out.push_back(address);
  }
  ::freeaddrinfo(found);
  return out;
}

// "pg_dump 15.18": the tool's own --version, asked once per tool.
std::string via(const fs::path& tool, const std::string& name) {
  static std::mutex mutex;
  static std::map<fs::path, std::string> known;
  {
    // Released while the tool runs, so a slow tool does not hold up callers asking for another.
    // Two first callers may both run it; the later answer replaces the earlier.
    std::lock_guard lock(mutex);
    if (const auto it = known.find(tool); it != known.end()) return it->second;
  }
  ToolRun run;
  run.argv = {tool.string(), "--version"};
  run.env = {"LC_ALL=C"};
  run.wallClock = std::chrono::milliseconds(10'000);
  const ToolResult r = runTool(run);
  const std::string line = r.out.substr(0, r.out.find('\n'));
  const std::string text = toolVersion(name, r.end == ToolResult::End::exited && r.status == 0 ? line : "");
  std::lock_guard lock(mutex);
  known[tool] = text;
  return text;
}

// `address` is filled once one is picked and stays empty when the fetch is refused before that, so
// the log can tell the two apart.
FetchOutcome fetch(const Job& job, std::string& address) {
  const auto resolved = resolve(job.host);
  // Only a host the operator named may be told unreachable: for any other, whether a name resolves
  // inside the server's network is not the member's to learn.
  if (resolved.empty()) return {failure(job.allow.names(job.host) ? "DB_UNREACHABLE" : "DB_NOT_ALLOWED"), {}};
  const auto picked = job.allow.pick(job.host, resolved);
  if (!picked) return {failure("DB_NOT_ALLOWED"), {}};
  // The tool is given this address, not the host name, so that a second lookup cannot lead it to
  // one the allow list did not pass.
  address = picked->to_string();
  // Must live until the tool has ended, since the tool reads its password file from here; the
  // folder goes when fetch() returns.
  TempHome home;
  if (home.path.empty()) return {failure("DB_FETCH_FAILED"), {}};
  const bool pg = job.dbms == "POSTGRESQL";
  const std::string name = pg ? "pg_dump" : "mariadb-dump";
  ToolRun run;
  run.wallClock = job.wallClock;
  // HOME, and PGSYSCONFDIR below, point into the fresh folder so that settings of the server's own
  // account are not picked up there.
  run.env = {"HOME=" + home.path.string(), "LC_ALL=C", "LANG=C"};
  if (pg) {
    const fs::path passFile = home.path / "pgpass";
    // The password goes through a file because a command line can be seen by other processes on
    // the machine. Without a password the file is still written, for an empty one.
    if (!home.write("pgpass", pgpassLine(job.password.value_or("")))) return {failure("DB_FETCH_FAILED"), {}};
    run.env.push_back("PGPASSFILE=" + passFile.string());
    run.env.push_back("PGSYSCONFDIR=" + home.path.string());
    run.env.push_back("PGCLIENTENCODING=UTF8");
    run.argv = {job.tool.string(), "--schema-only", "--no-owner", "--no-privileges",
                "--dbname=" + conninfo(address, job.port, job.database, job.user)};
    // pg_dump reads --schema as a pattern, so the name goes through schemaPattern first. No schema
    // means no filter.
    if (!job.schema.empty()) run.argv.push_back("--schema=" + schemaPattern(job.schema));
  } else {
    // mariadb-dump has no connection timeout of its own: the wall clock bounds the connection too.
    const fs::path options = home.path / "client.cnf";
    if (!home.write("client.cnf", clientOptionFile(job.password.value_or("")))) return {failure("DB_FETCH_FAILED"), {}};
    // --defaults-file must be the first argument for the MariaDB tools to accept it, and the
    // database name comes last, as a plain argument.
    run.argv = {job.tool.string(),        "--defaults-file=" + options.string(),
                "--host=" + address,       "--port=" + std::to_string(job.port),
                "--protocol=TCP",          "--user=" + job.user,
                "--no-data",
                "--single-transaction",    "--skip-lock-tables",
                "--default-character-set=utf8mb4", job.database};
  }
  const ToolResult r = runTool(run);
  // Just a tool that ran to its own end goes on to the status test; the other ends have a code of
  // their own.
  switch (r.end) {
  case ToolResult::End::missing:
    return {failure("DB_TOOL_MISSING"), {}};
  case ToolResult::End::timedOut:
    return {failure("DB_TIMEOUT"), {}};
  case ToolResult::End::tooLarge:
    return {failure("DB_OUTPUT_TOO_LARGE"), {}};
  case ToolResult::End::failed:
    return {failure("DB_FETCH_FAILED"), {}};
  case ToolResult::End::exited:
    break;
  }
  if (r.status != 0) {
    // The tool's error text may quote its settings, so the password and the temporary path are
    // handed over for scrubbing before a line of it becomes the detail.
    const std::vector<std::string> secrets = {job.password.value_or(""), home.path.string()};
    return {failure(failureCode(r.err).c_str(), scrubbedLine(r.err, secrets)), {}};
  }
  // The dump becomes a JSON string, and writing JSON out with broken UTF-8 would throw later.
  if (!validUtf8(r.out)) return {failure("DB_FETCH_FAILED"), {}};
  const json read = kestrova::readDdl(r.out);
  // A missing or non-numeric count is answered as 0 rather than failing a dump that succeeded.
  const json tables = read.value("tables", json(0));
  return {std::nullopt, {{"ddl", r.out}, {"via", via(job.tool, name)}, {"tables", tables.is_number() ? tables : json(0)}}};
}

void audit(const Job& job, const std::string& address, const FetchOutcome& outcome, std::int64_t ms) {
  const std::string result = outcome.error ? outcome.error->code : "ok";
  // get_ref measures the dump without copying it. It needs data["ddl"], which fetch() sets on
  // success, so the error is tested first.
  const std::size_t bytes = outcome.error ? 0 : outcome.data["ddl"].get_ref<const std::string&>().size();
  logLine("db fetch member=%s dbms=%s host=%s address=%s port=%d database=%s user=%s: %s, %lld ms, %zu bytes",
               job.member.c_str(), job.dbms.c_str(), job.host.c_str(), address.empty() ? "-" : address.c_str(), job.port,
               job.database.c_str(), job.user.c_str(), result.c_str(), static_cast<long long>(ms), bytes);
}

// Runs the fetch and says what it did in the log.
FetchOutcome fetchAndAudit(const Job& job) {
  const auto started = std::chrono::steady_clock::now();
  // Declared outside the try so that the log still shows the address when fetch() throws after
  // picking it.
  std::string address;
  FetchOutcome outcome;
  // The callers give their gate slot back after this returns, and one of them is a bare thread,
  // where an escaping exception would end the process.
  try {
    outcome = fetch(job, address);
  } catch (const std::exception&) {
    outcome = {failure("DB_FETCH_FAILED"), {}};
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  audit(job, address, outcome, ms.count());
  return outcome;
}

// What the options of this process say of every fetch.
void takeOptions(Job& job, const Options& options) {
  // Needs job.dbms set beforehand to choose the tool. For a queued job these are the options of
  // the process that claimed it, not of the one that took the request.
  job.allow = DbAllowList::parse(options.dbFetchAllow);
  job.tool = job.dbms == "POSTGRESQL" ? options.pgDump : options.mariadbDump;
  job.wallClock = std::chrono::milliseconds(options.dbFetchTimeoutMs);
}

// The context a queued job's password is sealed in: it opens for that job alone.
std::string sealContext(const std::string& jobId) { return "db-fetch:" + jobId; }

// The stored form of an outcome, with either "data" or "error" at the top; outcomeOf reads it back
// and must change along with it.
json outcomeJson(const FetchOutcome& o) {
  if (o.error) return {{"error", {{"status", o.error->status}, {"code", o.error->code}, {"detail", o.error->detail}}}};
  return {{"data", o.data}};
}

FetchOutcome outcomeOf(const std::string& text) {
  const json o = json::parse(text, nullptr, false);
  if (o.is_object() && o.contains("data")) return {std::nullopt, o["data"]};
  if (o.is_object() && o.contains("error") && o["error"].is_object()) {
    const json& e = o["error"];
    return {ApiError(e.value("status", 422), e.value("code", std::string("DB_FETCH_FAILED")), e.value("detail", std::string())), {}};
  }
  // Text that fits neither form ends as a failed fetch, so the reply still gets an answer.
  return {failure("DB_FETCH_FAILED"), {}};
}

// The request's reply once the fetch ends, parked until then.
Result parkedFor(const std::shared_ptr<State>& state, std::chrono::milliseconds wallClock, std::function<void()> done = {}) {
  // The extra 30 seconds let the tool's own timeout be reported first: with a wall clock of 60,000
  // ms the reply waits up to 90 seconds.
  const auto until = std::chrono::steady_clock::now() + wallClock + std::chrono::seconds(30);
  Result parked;
  parked.later = std::make_shared<Later>(Later{
      until,
      [state](const std::shared_ptr<Wake>& wake) { state->watch(wake); },
      [state, until, done = std::move(done)] {
        // Runs `done` when this scope ends, whether result() returns or throws, so the job is
        // cleared up after errors as well.
        struct Done {
          const std::function<void()>& f;
          ~Done() {
            if (f) f();
          }
        } once{done};
        return state->result(until);
      },
  });
  return parked;
}

// The shared store's way: the job goes into the queue; the process that claims it runs the tool.
Result queueFetch(App& app, const Job& job) {
  const std::string id = Wire::hex(Wire::randomBytes(16));
  json payload = {{"dbms", job.dbms},         {"host", job.host}, {"port", job.port},
                  {"database", job.database}, {"user", job.user}, {"schema", job.schema}};
  // Base64 because sealed bytes are not valid JSON text. A job without a password has no such
  // member, which run() tells apart from one it cannot open.
  if (job.password) payload["password"] = Wire::base64(app.secrets().seal(*job.password, sealContext(id)));
  // Registered before the job is queued, so that a job that ends quickly finds its waiting reply.
  auto state = app.dbFetches().wait(id);
  try {
    if (!app.jobs().enqueue("db", id, job.member, payload.dump(), 1)) throw ApiError(429, "DB_FETCH_BUSY");
    app.jobs().claimWaiting();
    if (!app.jobs().awaitClaim(id, claimWaitMs)) throw ApiError(429, "DB_FETCH_BUSY");
  } catch (...) {
    // No reply will be parked after a throw, so nothing else would take this entry out of
    // waiting_.
    app.dbFetches().forget(id);
    throw;
  }
  // Ended before the wait began: the outcome is read now.
  app.dbFetches().ended(app, id);
  return parkedFor(state, job.wallClock, [&app, id] {
    app.dbFetches().forget(id);
    // This runs from a destructor in parkedFor, where an escaping exception would end the process.
    try {
      app.jobs().forget(id);
    } catch (const std::exception& e) {
      logLine("db fetch %s: %s", id.c_str(), e.what());
    }
  });
}

} // namespace

// As many threads as the gate has slots.
DbFetches::DbFetches() : pool_(std::size_t(fetchesAtOnce)) {}

// Waits for posted fetches to finish, as they hold this object and the App by reference.
DbFetches::~DbFetches() { pool_.join(); }

JobQueue::Kind DbFetches::kind(App& app) {
  JobQueue::Kind k;
  // The slot taken here is given back by run() once the fetch is over, or through release.
  k.reserve = [] { return gate().enterClaimed(); };
  k.release = [] { gate().leaveClaimed(); };
  // Posted rather than called, so the caller is not held up for as long as the tool runs.
  k.run = [this, &app](ClaimedJob job) { boost::asio::post(pool_, [this, &app, job = std::move(job)] { run(app, job); }); };
  // A read is only a read: one whose process went is run again.
  k.again = [](const std::string&) { return true; };
  return k;
}

void DbFetches::run(App& app, const ClaimedJob& claimed) {
  FetchOutcome outcome;
  try {
    const json payload = json::parse(claimed.payload, nullptr, false);
    // Thrown to the catch below, so an unreadable payload also ends with a stored outcome and a
    // freed slot.
    if (!payload.is_object()) throw std::runtime_error("unreadable job");
    Job job;
    job.member = claimed.memberId;
    job.dbms = payload.value("dbms", std::string());
    job.host = payload.value("host", std::string());
    job.port = payload.value("port", 0);
    job.database = payload.value("database", std::string());
    job.user = payload.value("user", std::string());
    job.schema = payload.value("schema", std::string());
    takeOptions(job, app.options());
    // Stays true for a job without a password: the fetch is then tried with none.
    bool readable = true;
    if (payload.contains("password")) {
      const auto sealed = Wire::unbase64(payload.value("password", std::string()));
      if (sealed) job.password = app.secrets().open(*sealed, sealContext(claimed.id));
      readable = job.password.has_value();
    }
    // A password this process cannot open (its key differs from the others'): no fetch.
    outcome = readable ? fetchAndAudit(job) : FetchOutcome{failure("DB_FETCH_FAILED"), {}};
  } catch (const std::exception& e) {
    logLine("db fetch %s: %s", claimed.id.c_str(), e.what());
    outcome = {failure("DB_FETCH_FAILED"), {}};
  }
  // Reached after a failure too, because the catch above has turned it into an outcome.
  gate().leaveClaimed();
  try {
    // The error detail may hold broken UTF-8 from the tool; with the default handler dump() would
    // throw and no outcome would be stored.
    app.jobs().end(claimed.id, outcomeJson(outcome).dump(-1, ' ', false, json::error_handler_t::replace));
  } catch (const std::exception& e) {
    logLine("db fetch %s: %s", claimed.id.c_str(), e.what());
  }
}

std::shared_ptr<DbFetches::Waiting> DbFetches::wait(const std::string& jobId) {
  auto state = std::make_shared<Waiting>();
  std::lock_guard lock(mutex_);
  waiting_[jobId] = state;
  return state;
}

// The parked reply has its own shared pointer, so the state outlives its entry here.
void DbFetches::forget(const std::string& jobId) {
  std::lock_guard lock(mutex_);
  waiting_.erase(jobId);
}

// Does nothing for a job this process has no reply waiting for, or one without an outcome yet.
// Calling it again is harmless, since finish() takes one outcome.
void DbFetches::ended(App& app, const std::string& jobId) {
  std::shared_ptr<Waiting> state;
  {
    // Let go before the outcome is read and finish() runs, so other jobs are not held up by the
    // store or the wake.
    std::lock_guard lock(mutex_);
    const auto it = waiting_.find(jobId);
    if (it == waiting_.end()) return;
    state = it->second;
  }
  const auto text = app.jobs().outcome(jobId);
  if (!text) return;
  state->finish(outcomeOf(*text));
}

Result fetchDdl(App& app, Call& call) {
  const json body = call.object();
  const std::string& member = call.member->id;
  ConnectionDraft draft;
  std::optional<std::string> password;
  if (body.contains("connectionId")) {
    const std::string id = requireString(body, "connectionId");
    // Stays null unless one of the member's own records has the id.
    json record;
    for (const json& r : app.connections().list(member))
      if (r.value("connectionId", std::string()) == id) record = r;
    // Another member's record is as unknown as one that never was.
    if (record.is_null()) throw ApiError(404, "NOT_FOUND");
    draft.dbms = record.value("dbms", std::string());
    draft.host = record.value("host", std::string());
    draft.port = record.value("port", std::int64_t(0));
    draft.database = record.value("database", std::string());
    draft.user = record.value("user", std::string());
    draft.options = record.value("options", json::object());
    // A password typed with the request goes before the stored one and is not saved; an empty one
    // falls back to the stored one.
    if (const auto typed = optionalString(body, "password"); typed && !typed->empty()) password = *typed;
    else password = app.connections().password(member, id);
  } else {
    draft = readConnection(body);
    password = draft.password;
  }
  const Options& options = app.options();
  // An ORACLE connection can be saved but not fetched: there is no dump tool for it here.
  if (draft.dbms == "ORACLE") throw ApiError(400, "NOT_SUPPORTED");
  const DbAllowList allow = DbAllowList::parse(options.dbFetchAllow);
  // No list, no fetch; a socket path would pass every address check.
  if (allow.empty() || draft.host.empty() || draft.host.front() == '/') throw failure("DB_NOT_ALLOWED");
  const std::string schema = draft.options.is_object() ? draft.options.value("schema", std::string()) : std::string();
  // These names end up in the tool's arguments, so they are checked before a job is built. An
  // empty schema is allowed and means no filter.
  if (!fetchableName(draft.database) || !fetchableName(draft.user) || !fetchableName(draft.host) ||
      (!schema.empty() && !fetchableName(schema)))
    throw ApiError(400, "DB_NAME_INVALID");
  // Tested for typed and stored passwords alike, since readConnection lets control characters
  // through.
  if (password && !acceptablePassword(*password)) throw ApiError(400, "CONNECTION_CONTROL");

  // Shared with the thread, which goes on after this function has returned.
  auto job = std::make_shared<Job>();
  job->member = member;
  job->dbms = draft.dbms;
  job->host = draft.host;
  job->port = int(draft.port);
  job->database = draft.database;
  job->user = draft.user;
  job->schema = schema;
  job->password = password;
  takeOptions(*job, options);
  // On this path enter() is not called; the gate slot is taken by the process that claims the job.
  if (app.db().shared()) return queueFetch(app, *job);
  if (!gate().enter(member)) throw ApiError(429, "DB_FETCH_BUSY");

  auto state = std::make_shared<State>();
  try {
    std::thread([job, state] {
      FetchOutcome outcome = fetchAndAudit(*job);
      // The slot is given back before the reply is woken, so a member who asks again at once is
      // not refused for the fetch just ended.
      gate().leave(job->member);
      state->finish(std::move(outcome));
    }).detach();
  } catch (...) {
    // Starting a thread can throw when the system has none to give; no worker would then free the
    // slot.
    gate().leave(member);
    throw;
  }
  return parkedFor(state, job->wallClock);
}

} // namespace server

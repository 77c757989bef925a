/*
 * Moves jobs through rows of queued_jobs: enqueue inserts a row, claimOne sets claimed_by, end
 * sets ended_at with the outcome, and forget or dropGone deletes it. A thread wakes on a poke or
 * each second and claims as long as the kinds have room. The process that queued a job can wait in
 * awaitClaim and later read the outcome. Announcements only shorten the waiting; the rows decide
 * who owns a job. The mutex guards the two flags, while row access goes through the database lock.
 */
#include "JobQueue.h"

#include "Database.h"
#include "Log.h"
#include "ProcessLife.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

namespace server {

using nlohmann::json;

namespace {

// Ended jobs whose outcome nobody came for are kept this long.
constexpr std::int64_t endedKeptMs = 3'600'000;

void logFailure(const char* what, const std::exception& e) { logLine("%s: %s", what, e.what()); }

} // namespace

JobQueue::JobQueue(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

JobQueue::~JobQueue() { stop(); }

// The claiming thread reads kinds_ without the mutex, so register the kinds before start. A second
// call for the same kind replaces the first.
void JobQueue::handle(const std::string& kind, Kind what) { kinds_[kind] = std::move(what); }

void JobQueue::start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
}

// The flag is set under the mutex so that the thread cannot miss it between testing and sleeping.
// Must not be called from a kind's callbacks on the queue's thread, which would then join itself.
// A repeated call finds nothing to join, and start may follow again.
void JobQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JobQueue::wake() {
  {
    std::lock_guard lock(mutex_);
    // Remembers a wake that arrives while the thread is busy claiming; several such wakes become
    // one further round.
    poked_ = true;
  }
  cv_.notify_all();
}

void JobQueue::loop() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Each second too: jobs put back by the upkeep, and announcements missed while away.
      cv_.wait_for(lock, std::chrono::seconds(1), [&] { return poked_ || stopping_; });
      if (stopping_) return;
      poked_ = false;
    }
    try {
      claimWaiting();
    } catch (const std::exception& e) {
      logFailure("job claim", e);
    }
  }
}

void JobQueue::announce(const std::string& what, const std::string& id) {
  db_.notify(jobAnnouncements, json{{"o", db_.origin()}, {"k", what}, {"i", id}}.dump());
}

bool JobQueue::enqueue(const std::string& kind, const std::string& id, const std::string& memberId, const std::string& payload,
                       int memberMost, const std::function<void()>& extra) {
  auto lock = db_.lock();
  Transaction t(db_);
  // A member's jobs are counted and added one process at a time.
  db_.prepare("SELECT pg_advisory_xact_lock(7060002, hashtext(?))").bind(1, kind + "/" + memberId).run();
  {
    auto s = db_.prepare("SELECT COUNT(*) FROM queued_jobs WHERE kind = ? AND member_id = ? AND ended_at IS NULL");
    s.bind(1, kind).bind(2, memberId);
    // With memberMost 2, two jobs not yet ended refuse a third. Claimed jobs still count; ended
    // ones do not. Nothing has been inserted at this point and extra has not run.
    if (s.step() && s.integer(0) >= memberMost) return false;
  }
  db_.prepare("INSERT INTO queued_jobs (id, kind, member_id, payload, queued_at, queued_by) VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, kind)
      .bind(3, memberId)
      .bind(4, payload)
      .bind(5, now_())
      .bind(6, db_.origin())
      .run();
  if (extra) extra();
  announce("queued", id);
  t.commit();
  return true;
}

std::optional<ClaimedJob> JobQueue::claimOne(const std::string& kind) {
  auto lock = db_.lock();
  // Oldest first; a row another process is claiming this moment is passed over, not waited for.
  auto s = db_.prepare("UPDATE queued_jobs SET claimed_by = ? WHERE id = ("
                       "SELECT id FROM queued_jobs WHERE kind = ? AND claimed_by IS NULL AND ended_at IS NULL "
                       "ORDER BY queued_at, id LIMIT 1 FOR UPDATE SKIP LOCKED) "
                       "RETURNING id, member_id, payload");
  s.bind(1, db_.origin()).bind(2, kind);
  if (!s.step()) return std::nullopt;
  ClaimedJob job{s.text(0), kind, s.text(1), s.text(2)};
  s.run();
  announce("claimed", job.id);
  return job;
}

void JobQueue::claimWaiting() {
  for (const auto& [kind, what] : kinds_) {
    // The place is taken before the row, so this process claims no job it has no room for. A
    // reserved place goes either to run or back through release. With two places and three waiting
    // jobs, two are claimed and the third reserve fails, leaving that row for another process or a
    // later round.
    while (what.reserve()) {
      std::optional<ClaimedJob> job;
      try {
        job = claimOne(kind);
      } catch (...) {
        what.release();
        throw;
      }
      if (!job) {
        what.release();
        break;
      }
      what.run(std::move(*job));
    }
  }
  std::lock_guard lock(mutex_);
  cv_.notify_all(); // a job claimed here may be awaited here
}

bool JobQueue::awaitClaim(const std::string& id, int ms, const std::function<void()>& withdrawn) {
  // A fixed deadline, so early wakes do not lengthen the wait. The row is looked at before the
  // deadline is tested, so even ms = 0 gives one look.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    {
      auto lock = db_.lock();
      auto s = db_.prepare("SELECT claimed_by FROM queued_jobs WHERE id = ?");
      s.bind(1, id);
      // Gone already: it was claimed, ran and was forgotten.
      if (!s.step() || s.maybeText(0)) return true;
    }
    if (std::chrono::steady_clock::now() >= until) break;
    // The database lock is already released here; holding it while sleeping would keep this
    // process from claiming the job it waits for.
    std::unique_lock lock(mutex_);
    // Woken early when a claim is announced; else looked at again shortly.
    cv_.wait_for(lock, std::chrono::milliseconds(20));
  }
  auto lock = db_.lock();
  Transaction t(db_);
  // The claimed_by condition settles the race with a late claim: either this deletes the row and
  // the job is withdrawn, or no row changes and the claim stands.
  db_.prepare("DELETE FROM queued_jobs WHERE id = ? AND claimed_by IS NULL").bind(1, id).run();
  if (db_.changes() == 0) return true; // claimed at the last moment
  if (withdrawn) withdrawn();
  t.commit();
  return false;
}

void JobQueue::end(const std::string& id, const std::string& outcome) {
  {
    auto lock = db_.lock();
    Transaction t(db_);
    db_.prepare("UPDATE queued_jobs SET ended_at = ?, outcome = ?, payload = '' WHERE id = ?")
        .bind(1, now_())
        .bind(2, outcome)
        .bind(3, id)
        .run();
    announce("ended", id);
    t.commit();
  }
  // Called for jobs ended here as well as those heard of from others, after the commit and outside
  // the database lock, so the callback can already read the outcome.
  if (onEnded) onEnded(id);
  // A place is free here again.
  wake();
}

// None means waiting, running or no such row. An ended job without a stored outcome gives an empty
// string, as do jobs that dropGone ends.
std::optional<std::string> JobQueue::outcome(const std::string& id) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT outcome FROM queued_jobs WHERE id = ? AND ended_at IS NOT NULL");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return s.maybeText(0).value_or("");
}

void JobQueue::forget(const std::string& id) {
  auto lock = db_.lock();
  db_.prepare("DELETE FROM queued_jobs WHERE id = ?").bind(1, id).run();
}

// Works in two steps: old ended rows are deleted, then the unfinished jobs of each vanished
// process are requeued or ended. Only the second step counts towards the answer. Owners and jobs
// are read into vectors first, so no query is still being stepped through while rows change.
std::size_t JobQueue::dropGone() {
  auto lock = db_.lock();
  db_.prepare("DELETE FROM queued_jobs WHERE ended_at <= ?").bind(1, now_() - endedKeptMs).run();
  std::vector<std::string> owners;
  {
    auto s = db_.prepare("SELECT DISTINCT claimed_by FROM queued_jobs WHERE claimed_by IS NOT NULL AND claimed_by <> ? "
                         "AND ended_at IS NULL");
    s.bind(1, db_.origin());
    while (s.step()) owners.push_back(s.text(0));
  }
  std::size_t dropped = 0;
  bool again = false;
  for (const std::string& owner : owners) {
    if (!processGone(db_, owner)) continue;
    std::vector<std::pair<std::string, std::string>> jobs;
    {
      auto s = db_.prepare("SELECT id, kind FROM queued_jobs WHERE claimed_by = ? AND ended_at IS NULL");
      s.bind(1, owner);
      while (s.step()) jobs.emplace_back(s.text(0), s.text(1));
    }
    for (const auto& [id, kind] : jobs) {
      const auto what = kinds_.find(kind);
      Transaction t(db_);
      // A kind not registered here, or one without an again callback, has its job ended. The
      // callback runs inside the transaction that changes the row.
      if (what != kinds_.end() && what->second.again && what->second.again(id)) {
        db_.prepare("UPDATE queued_jobs SET claimed_by = NULL WHERE id = ? AND claimed_by = ?").bind(1, id).bind(2, owner).run();
        again = true;
      } else {
        db_.prepare("UPDATE queued_jobs SET ended_at = ?, outcome = '', payload = '' WHERE id = ?").bind(1, now_()).bind(2, id).run();
        announce("ended", id);
      }
      t.commit();
      ++dropped;
    }
  }
  if (again) {
    // One announcement covers all requeued jobs; the id can be empty because heard does not read
    // it for this kind.
    announce("queued", "");
    wake();
  }
  return dropped;
}

void JobQueue::heard(const std::string& payload) {
  const json said = json::parse(payload, nullptr, false);
  // Parsing is told not to throw, so text that is not JSON arrives here as a non-object and simply
  // triggers a look at the queue.
  if (!said.is_object()) {
    wake();
    return;
  }
  const std::string kind = said.value("k", std::string());
  if (kind == "queued") {
    wake();
  } else if (kind == "claimed") {
    std::lock_guard lock(mutex_);
    cv_.notify_all();
  } else if (kind == "ended" && onEnded) {
    onEnded(said.value("i", std::string()));
  }
}

} // namespace server

/*
 * Keeps project models in memory and turns edits into numbered revisions. acquire hands out a
 * project's Entry with its mutex held, loading it from the newest snapshot and the logged changes
 * after it. edit works out a change on that model, stores it through log_ and only then applies
 * its rows. Snapshots are written by the worker thread when one runs, and maintain unloads idle
 * projects. A thread holding an Entry's mutex may take mapMutex_, but never the other way round.
 */
#include "Workspace.h"

#include "ApiError.h"
#include "ChangeFacts.h"
#include "Database.h"
#include "Log.h"
#include "ProjectStore.h"
#include "RevisionLog.h"

#include "CoreError.h"
#include "Executor.h"
#include "JsonDepth.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "Restore.h"
#include "Rows.h"
#include "Words.h"

#include "KestrovaWire/Cipher.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace server {

using nlohmann::json;

// One project's model and its bookkeeping, guarded by mutex. The model stands at revision; the
// distance back to snapshotRevision is what a fresh load would have to replay.
struct Workspace::Entry {
  std::mutex mutex;
  bool ready = false;
  bool gone = false; // left the map: whoever waited for it must look again
  kestrova::Model model;
  std::int64_t revision = 0;
  std::int64_t snapshotRevision = 0;
  std::int64_t lastUsed = 0;
  bool snapshotQueued = false;
};

// An Entry together with its lock. Members are destroyed in reverse order, so on destruction the
// mutex is released before the last reference can free it.
struct Workspace::Held {
  std::shared_ptr<Entry> entry;
  std::unique_lock<std::mutex> lock;
  Entry* operator->() const { return entry.get(); }
};

std::string projectFileBytes(const kestrova::Model& model) {
  kestrova::NativeSqlDb db;
  kestrova::writeProject(model, db);
  const std::vector<std::uint8_t> bytes = db.bytes();
  return std::string(bytes.begin(), bytes.end());
}

kestrova::Model modelOfFile(const std::string& bytes, const std::string& fileName) {
  try {
    kestrova::NativeSqlDb db(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, fileName).model;
  } catch (const kestrova::SqlError& e) {
    throw kestrova::CoreError(e.what());
  }
}

Workspace::Workspace(ProjectStore& projects, RevisionLog& log, NowMs now, WorkspaceOptions options)
    : projects_(projects), log_(log), now_(std::move(now)), options_(options) {}

Workspace::~Workspace() { stopBackground(); }

// mapMutex_ is held only to find or make the slot, so loading one project does not hold up the
// others. A second caller for the same project waits on the entry's mutex and then finds it ready.
Workspace::Held Workspace::acquire(const std::string& projectId) {
  for (;;) {
    std::shared_ptr<Entry> entry;
    {
      std::lock_guard lock(mapMutex_);
      auto& slot = entries_[projectId];
      if (!slot) slot = std::make_shared<Entry>();
      entry = slot;
    }
    std::unique_lock lock(entry->mutex);
    // Whoever sets gone also erases the entry from the map before releasing this mutex, so the
    // next round finds or makes a fresh one.
    if (entry->gone) continue;
    try {
      if (!entry->ready) {
        fill(projectId, *entry);
        entry->ready = true;
      } else if (options_.shared) {
        catchUp(projectId, *entry);
      }
    } catch (...) {
      // A half-filled model must not be used: those already waiting see gone and start over, later
      // callers get a new entry, and this caller gets the error.
      entry->gone = true;
      std::lock_guard mapLock(mapMutex_);
      if (const auto it = entries_.find(projectId); it != entries_.end() && it->second == entry) entries_.erase(it);
      throw;
    }
    entry->lastUsed = now_();
    return Held{std::move(entry), std::move(lock)};
  }
}

// With a snapshot at 40 and the log at 43, the model is read at 40 and changes 41, 42 and 43 are
// applied in order.
void Workspace::fill(const std::string& projectId, Entry& entry) {
  const auto snapshot = projects_.snapshot(projectId, INT64_MAX);
  // Every project is stored with its first snapshot; none means it was deleted meanwhile.
  if (!snapshot) throw ApiError(404, "NOT_FOUND");
  entry.model = modelOfFile(snapshot->bytes, projectId + ".vpp");
  entry.revision = entry.snapshotRevision = snapshot->revision;
  for (const auto& [revision, change] : log_.changes(projectId, snapshot->revision, INT64_MAX)) {
    kestrova::applyRows(entry.model, change.at("rows"));
    entry.revision = revision;
  }
}

void Workspace::catchUp(const std::string& projectId, Entry& entry) {
  for (const auto& [revision, change] : log_.changes(projectId, entry.revision, INT64_MAX)) {
    // The callback sees the model as it was before the change, just as committed_ does in edit.
    // The revision moves with each change, so model and number advance together.
    if (caughtUp_) caughtUp_(projectId, revision, change, entry.model);
    kestrova::applyRows(entry.model, change.at("rows"));
    entry.revision = revision;
  }
}

std::int64_t Workspace::load(const std::string& projectId) { return acquire(projectId)->revision; }

namespace {

// Edits whose run takes long enough that the project must not wait for it.
bool runsLong(const json& body) { return body.value("op", json()) == "tidy"; }

} // namespace

json Workspace::edit(const std::string& projectId, const std::string& memberId, const std::string& bodyText, bool step) {
  if (!kestrova::jsonDepthWithin(bodyText)) throw ApiError(400, "BAD_JSON");
  json body = json::parse(bodyText, nullptr, false);
  if (body.is_discarded() || !body.is_object()) throw ApiError(400, "BAD_JSON");
  const bool isStep = body.contains("op") && body["op"] == "$rows";
  if (isStep != step) throw ApiError(400, "BAD_REQUEST");
  std::optional<std::string> client;
  std::optional<std::int64_t> seq;
  if (body.contains("client") && body["client"].is_string()) client = body["client"].get<std::string>();
  if (body.contains("seq") && body["seq"].is_number_integer()) seq = body["seq"].get<std::int64_t>();
  const std::string hash = Wire::sha256(bodyText);

  const bool restore = !step && body.contains("op") && body["op"] == kestrova::kRestoreOp;

  Held held = acquire(projectId);
  // The store's connection lost under the edit before its COMMIT kept nothing of it: the edit
  // runs again on a new one (a few times), instead of being refused and lost. One lost with its
  // COMMIT may have landed, and fails as before.
  int lost = 0;
  // The bare throw passes on the exception being handled, so this may be called only from a catch
  // block. Three losses are retried; the fourth is thrown.
  const auto again = [&lost](const DatabaseLost& e) {
    if (e.duringCommit() || ++lost > 3) throw;
  };
  // Another server process on the shared store may take the revision first: the model then
  // catches up with it and the edit runs again on top, so revisions stay one after another.
  for (int attempt = 0;; ++attempt) {
  // An edit resent under the same client and seq gets the answer found in the log instead of a
  // second revision. The log is asked again on each pass; an edit lacking either value skips this.
  if (client && seq) {
    std::optional<json> same;
    try {
      same = log_.sameEdit(projectId, *client, *seq, hash);
    } catch (const DatabaseLost& e) {
      again(e);
      continue;
    }
    if (same) return *same;
  }
  const auto run = [&](const kestrova::Model& model) {
    try {
      return restore ? restoreChange(projectId, model, held->revision, body) : kestrova::execute(model, body);
    } catch (const kestrova::CoreError& e) {
      throw ApiError(422, "EDIT_REFUSED", e.what());
    } catch (const json::exception& e) {
      throw ApiError(422, "EDIT_REFUSED", e.what());
    }
  };
  json change;
  if (runsLong(body)) {
    // A long edit runs on a copy, so that the project's other edits and reads go on meanwhile; it
    // counts only if no revision landed while it ran (it tries once more, then asks for a retry).
    for (int attempt = 0;; ++attempt) {
      const kestrova::Model copy = held->model;
      const std::int64_t base = held->revision;
      held.lock.unlock();
      change = run(copy);
      held.lock.lock();
      if (held->gone) held = acquire(projectId);
      if (held->revision == base) break;
      if (attempt == 1) throw ApiError(503, "PROJECT_BUSY", kestrova::L("프로젝트가 바뀌는 중이라 계산을 마치지 못했습니다. 잠시 뒤 다시 해 주세요."));
    }
  } else {
    change = run(held->model);
  }
  const json& rows = change.at("rows");
  // Nothing to change, nothing to keep: no revision, no live message. A resent restore lands here.
  // The change goes back whole: an edit that only reads (a copy) answers with what it read.
  if (rows.empty()) return json{{"change", std::move(change)}};
  RevisionRecord record;
  record.projectId = projectId;
  record.revision = held->revision + 1;
  record.memberId = memberId;
  record.at = now_();
  if (change.contains("label") && change["label"].is_string() && !change["label"].get<std::string>().empty()) {
    record.label = change["label"].get<std::string>();
  }
  record.rowCount = std::int64_t(rows.size());
  record.diagrams = diagramsTouched(held->model, rows);
  record.change = change.dump();
  record.client = client;
  record.seq = seq;
  record.bodyHash = hash;
  RevisionLog::Commit outcome = RevisionLog::Commit::gone;
  try {
    outcome = log_.commit(record);
  } catch (const DatabaseLost& e) {
    again(e);
    continue;
  }
  if (outcome == RevisionLog::Commit::gone) throw ApiError(404, "NOT_FOUND");
  if (outcome == RevisionLog::Commit::behind) {
    if (attempt == 20) throw ApiError(503, "PROJECT_BUSY", kestrova::L("프로젝트가 바뀌는 중이라 계산을 마치지 못했습니다. 잠시 뒤 다시 해 주세요."));
    // The lock stays held while catching up, so the next pass works the change out anew on the
    // newer model and takes the number after it.
    catchUp(projectId, *held.entry);
    continue;
  }
  // Called with the entry's mutex still held, so a project's revisions are announced in order,
  // each with the model from before its change. The callback must not come back into the workspace
  // for the same project: it would wait for a lock its own thread holds.
  if (committed_) committed_(projectId, record.revision, memberId, change, held->model);
  try {
    kestrova::applyRows(held->model, rows);
  } catch (...) {
    // The revision is stored; the model in memory is not trusted any more and loads afresh.
    held->gone = true;
    std::lock_guard mapLock(mapMutex_);
    if (const auto it = entries_.find(projectId); it != entries_.end() && it->second == held.entry) entries_.erase(it);
    throw;
  }
  held->revision = record.revision;
  held->lastUsed = record.at;
  // With snapshotEvery at 50 and the last snapshot at 100, revision 150 is the first due.
  // snapshotQueued keeps the edits after it from queueing the project again.
  const bool due = held->revision - held->snapshotRevision >= options_.snapshotEvery && !held->snapshotQueued;
  if (due) held->snapshotQueued = true;
  // Without a worker, snapshotDue writes the snapshot on this thread and locks the entry itself,
  // so the lock must be gone by then.
  held.lock.unlock();
  if (due) snapshotDue(projectId);
  return json{{"revision", record.revision}, {"change", std::move(change)}};
  }
}

// The store is asked first because acquire can answer from memory without checking that the
// project still exists. look runs under the entry's mutex: it must not call back in for this
// project or keep the reference past the call.
std::int64_t Workspace::read(const std::string& projectId, const std::function<void(const kestrova::Model&)>& look) {
  if (!projects_.find(projectId)) throw ApiError(404, "NOT_FOUND");
  Held held = acquire(projectId);
  look(held->model);
  return held->revision;
}

// A snapshot at the current revision is served as stored, without loading the model. Otherwise the
// file is written from memory under the entry's mutex, so that bytes and revision belong together.
Workspace::File Workspace::current(const std::string& projectId) {
  const auto project = projects_.find(projectId);
  if (!project) throw ApiError(404, "NOT_FOUND");
  if (projects_.latestSnapshot(projectId) == project->revision) {
    if (auto snapshot = projects_.snapshot(projectId, project->revision)) {
      if (snapshot->revision == project->revision) return {std::move(snapshot->bytes), snapshot->revision};
    }
  }
  File file;
  {
    Held held = acquire(projectId);
    file = {projectFileBytes(held->model), held->revision};
  }
  // Written anyway: it may as well serve as the snapshot.
  if (projects_.storeSnapshot(projectId, file.revision, file.bytes)) {
    std::shared_ptr<Entry> entry;
    {
      std::lock_guard lock(mapMutex_);
      const auto it = entries_.find(projectId);
      if (it != entries_.end()) entry = it->second;
    }
    if (entry) {
      std::lock_guard lock(entry->mutex);
      entry->snapshotRevision = std::max(entry->snapshotRevision, file.revision);
    }
    projects_.thinSnapshots(projectId, 4, options_.snapshotEvery * 16);
  }
  return file;
}

// With a floor of 10, a current revision of 50 and the nearest earlier snapshot at 20, asking for
// 30 replays 21 to 30 on that snapshot; 9 and 51 are answered with 404.
Workspace::File Workspace::at(const std::string& projectId, std::int64_t revision) {
  const auto project = projects_.find(projectId);
  if (!project) throw ApiError(404, "NOT_FOUND");
  if (revision < projects_.floor(projectId) || revision > project->revision) throw ApiError(404, "NOT_FOUND");
  if (revision == project->revision) return current(projectId);
  const auto snapshot = projects_.snapshot(projectId, revision);
  if (!snapshot) throw ApiError(404, "NOT_FOUND");
  if (snapshot->revision == revision) return {snapshot->bytes, revision};
  return {projectFileBytes(pastModel(projectId, revision)), revision};
}

// Builds its own model from the store and takes no entry's mutex, which matters because
// restoreChange calls it while edit holds the project's.
kestrova::Model Workspace::pastModel(const std::string& projectId, std::int64_t revision) {
  const auto snapshot = projects_.snapshot(projectId, revision);
  if (!snapshot) throw ApiError(404, "NOT_FOUND");
  kestrova::Model model = modelOfFile(snapshot->bytes, projectId + ".vpp");
  for (const auto& [r, change] : log_.changes(projectId, snapshot->revision, revision)) {
    kestrova::applyRows(model, change.at("rows"));
  }
  return model;
}

json Workspace::restoreChange(const std::string& projectId, const kestrova::Model& model, std::int64_t revision,
                              const json& body) {
  const json& args = body.contains("args") ? body["args"] : json();
  if (!args.is_array() || args.size() != 1 || !args[0].is_number_integer())
    throw kestrova::CoreError(kestrova::L("되돌릴 판 번호는 정수 하나여야 합니다"));
  const std::int64_t to = args[0].get<std::int64_t>();
  const std::int64_t floor = projects_.floor(projectId);
  if (to < floor || to > revision)
    throw kestrova::CoreError(kestrova::L("r{0} 판으로는 되돌릴 수 없습니다 — r{1}부터 r{2}까지의 판만 됩니다",
                                          {std::to_string(to), std::to_string(floor), std::to_string(revision)}));
  // The current revision is the model in hand; a past one is built as its file is.
  if (to == revision) return kestrova::restoreChange(model, model, body, to);
  return kestrova::restoreChange(model, pastModel(projectId, to), body, to);
}

void Workspace::snapshotDue(const std::string& projectId) {
  {
    std::lock_guard lock(queueMutex_);
    if (worker_.joinable()) {
      queue_.push_back(projectId);
      wake_.notify_one();
      return;
    }
  }
  writeSnapshot(projectId);
}

// Locks the entry twice, briefly: once to copy the model, once to record the result. The file is
// made and stored between the two, unlocked.
void Workspace::writeSnapshot(const std::string& projectId) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mapMutex_);
    const auto it = entries_.find(projectId);
    if (it == entries_.end()) return;
    entry = it->second;
  }
  kestrova::Model copy;
  std::int64_t revision = 0;
  {
    std::lock_guard lock(entry->mutex);
    // Cleared even when nothing gets written, so a later edit can queue the project again.
    entry->snapshotQueued = false;
    if (!entry->ready || entry->gone || entry->revision <= entry->snapshotRevision) return;
    // A copy, so that edits go on while the file is written.
    copy = entry->model;
    revision = entry->revision;
  }
  const std::string bytes = projectFileBytes(copy);
  if (!projects_.storeSnapshot(projectId, revision, bytes)) return;
  {
    std::lock_guard lock(entry->mutex);
    // current may have recorded a newer snapshot meanwhile, and the mark must not go back.
    entry->snapshotRevision = std::max(entry->snapshotRevision, revision);
  }
  projects_.thinSnapshots(projectId, 4, options_.snapshotEvery * 16);
}

// The idle conditions are checked under the mutex again, since maintain let go of it after
// deciding. With onlyIfIdle a model ahead of its snapshot stays loaded; forget drops it
// regardless.
void Workspace::evict(const std::string& projectId, bool onlyIfIdle) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mapMutex_);
    const auto it = entries_.find(projectId);
    if (it == entries_.end()) return;
    entry = it->second;
  }
  std::lock_guard lock(entry->mutex);
  if (onlyIfIdle && (entry->revision != entry->snapshotRevision || now_() - entry->lastUsed < options_.unloadMs)) return;
  entry->gone = true;
  std::lock_guard mapLock(mapMutex_);
  const auto it = entries_.find(projectId);
  // While this call waited for the mutex, the slot may have gone to a fresh entry, which must
  // stay.
  if (it != entries_.end() && it->second == entry) entries_.erase(it);
}

void Workspace::forget(const std::string& projectId) { evict(projectId, false); }

// Works on a copied list, so mapMutex_ is not held while waiting for a busy project. A project due
// for both steps is snapshotted in this round and unloaded in a later one.
void Workspace::maintain() {
  std::vector<std::pair<std::string, std::shared_ptr<Entry>>> all;
  {
    std::lock_guard lock(mapMutex_);
    all.assign(entries_.begin(), entries_.end());
  }
  const std::int64_t now = now_();
  for (const auto& [id, entry] : all) {
    bool snapshot = false, unload = false;
    {
      std::lock_guard lock(entry->mutex);
      if (!entry->ready || entry->gone) continue;
      const std::int64_t idle = now - entry->lastUsed;
      snapshot = entry->revision > entry->snapshotRevision && idle >= options_.idleMs;
      unload = !snapshot && idle >= options_.unloadMs;
    }
    if (snapshot) trySnapshot(id);
    if (unload) evict(id, true);
  }
}

std::size_t Workspace::flush() {
  std::vector<std::string> ids;
  {
    std::lock_guard lock(mapMutex_);
    for (const auto& [id, entry] : entries_) ids.push_back(id);
  }
  // One project whose snapshot fails must not cost the others theirs; its revisions are all in
  // the log, so it still loads, only with more to replay.
  std::size_t failed = 0;
  for (const std::string& id : ids) {
    if (!trySnapshot(id)) ++failed;
  }
  return failed;
}

// Turns a failed snapshot into a log line and false, so that one project's error ends neither the
// worker's loop nor flush. True also covers a project that needed no snapshot.
bool Workspace::trySnapshot(const std::string& projectId) {
  try {
    writeSnapshot(projectId);
    return true;
  } catch (const std::exception& e) {
    logLine("snapshot of %s: %s", projectId.c_str(), e.what());
    return false;
  }
}

std::size_t Workspace::loaded() {
  std::lock_guard lock(mapMutex_);
  return entries_.size();
}

void Workspace::startBackground(std::function<void()> tick) {
  // The new thread takes this mutex first in run, so it cannot look at the queue before worker_ is
  // set.
  std::lock_guard lock(queueMutex_);
  if (worker_.joinable()) return;
  stopping_ = false;
  worker_ = std::thread([this, tick = std::move(tick)] { run(tick); });
}

void Workspace::stopBackground() {
  {
    std::lock_guard lock(queueMutex_);
    if (!worker_.joinable()) return;
    stopping_ = true;
    wake_.notify_all();
  }
  // Joined without queueMutex_, which run needs in order to see stopping_ and leave.
  worker_.join();
  std::deque<std::string> left;
  {
    std::lock_guard lock(queueMutex_);
    worker_ = std::thread();
    left.swap(queue_);
  }
  for (const std::string& id : left) trySnapshot(id);
}

// queueMutex_ is released around snapshots and upkeep, so edits can queue meanwhile. Queued
// snapshots come before the tick, and stopping_ is looked at between any two of them.
void Workspace::run(std::function<void()> tick) {
  auto nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.tickMs);
  std::unique_lock lock(queueMutex_);
  while (!stopping_) {
    if (queue_.empty()) wake_.wait_until(lock, nextTick, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    if (!queue_.empty()) {
      const std::string id = queue_.front();
      queue_.pop_front();
      lock.unlock();
      trySnapshot(id);
      lock.lock();
      continue;
    }
    if (std::chrono::steady_clock::now() >= nextTick) {
      lock.unlock();
      try {
        maintain();
        if (tick) tick();
      } catch (const std::exception& e) {
        logLine("upkeep: %s", e.what());
      }
      lock.lock();
      // Counted from the end of the upkeep: with tickMs at 1000, a round that takes 3000 ms is
      // followed by a full 1000 ms of waiting, not by overdue ticks.
      nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.tickMs);
    }
  }
}

} // namespace server

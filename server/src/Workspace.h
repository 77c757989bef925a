#pragma once
// The projects in use, each as a model in memory, and the edits that change them. A model is
// loaded from the project's newest snapshot plus the change rows after it, kept while it is used
// and dropped after a long idle spell. Edits of one project run one at a time under its lock;
// edits of different projects run side by side. Every answered revision is committed before its
// answer; snapshots are written every `snapshotEvery` revisions and when a project falls idle, so
// that a load never replays more than that many rows and a crash in between loses nothing.
#include "Clock.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace server {

class ProjectStore;
class RevisionLog;

struct WorkspaceOptions {
  std::int64_t snapshotEvery = 1000;
  std::int64_t idleMs = 30'000;         // a project idle this long gets its snapshot
  std::int64_t unloadMs = 10 * 60'000;  // and leaves memory after this long
  std::int64_t catchUpMost = 1000;      // a member further behind reloads instead
  std::int64_t tickMs = 1000;           // how often the background looks around
  // Other server processes edit the same store: a model in memory reads the revisions they added
  // before each use.
  bool shared = false;
};

// The project file of a model, as the core writes it.
std::string projectFileBytes(const kestrova::Model& model);
// The model of a project file; throws kestrova::CoreError with the core's text.
kestrova::Model modelOfFile(const std::string& bytes, const std::string& fileName);

class Workspace {
public:
  Workspace(ProjectStore& projects, RevisionLog& log, NowMs now, WorkspaceOptions options = {});
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Runs an edit body against the project's model, stores the change as the next revision and
  // answers {revision, change}; a change without rows is not stored and answers {change} alone.
  // "restoreRevision" [R] is worked out here: the rows that make the model equal to revision R.
  // A body the core refuses is EDIT_REFUSED with the core's text.
  // `step` bodies are undo or redo steps ("$rows"); other bodies may not be.
  nlohmann::json edit(const std::string& projectId, const std::string& memberId, const std::string& body, bool step);

  struct File {
    std::string bytes;
    std::int64_t revision = 0;
  };
  // The project file of the current revision.
  File current(const std::string& projectId);
  // The project file of a past revision, rebuilt from the snapshot before it.
  File at(const std::string& projectId, std::int64_t revision);

  // Shows `look` the current model while the project's edits wait; answers its revision.
  std::int64_t read(const std::string& projectId, const std::function<void(const kestrova::Model&)>& look);

  // Loads the project if it is not in memory; answers the revision it stands at.
  std::int64_t load(const std::string& projectId);
  // Forgets the project's model (the project was deleted).
  void forget(const std::string& projectId);
  // One look around: snapshots of idle projects, long-idle projects out of memory.
  void maintain();
  // Snapshots of every project whose latest revisions have none, before a clean stop; answers how
  // many could not be written (each is logged, and the others are written all the same).
  std::size_t flush();
  std::size_t loaded();

  // A thread that writes the snapshots that fall due and runs maintain() and `tick` now and then.
  // Without it (tests), snapshots are written inline, right after the edit that makes them due.
  void startBackground(std::function<void()> tick);
  void stopBackground();

  const WorkspaceOptions& options() const { return options_; }

  // Told of every committed revision while the project's edits are still held, so that it sees
  // the revisions of one project in order. Set once, before edits run; it must not throw.
  // `before` is the project's model as the change found it.
  using Committed = std::function<void(const std::string& projectId, std::int64_t revision, const std::string& memberId,
                                       const nlohmann::json& change, const kestrova::Model& before)>;
  void onCommitted(Committed listener) { committed_ = std::move(listener); }
  // Shared store: told of every revision of another process that a model in memory takes on,
  // with the model as the change found it, under the project's lock; it must not throw.
  using CaughtUp = std::function<void(const std::string& projectId, std::int64_t revision, const nlohmann::json& change,
                                      const kestrova::Model& before)>;
  void onCaughtUp(CaughtUp listener) { caughtUp_ = std::move(listener); }

private:
  struct Entry;
  struct Held;
  Held acquire(const std::string& projectId);
  // The model at a past revision: the snapshot before it and the change rows after that.
  kestrova::Model pastModel(const std::string& projectId, std::int64_t revision);
  // The change that takes `model` (the project at `revision`) back to the revision the body names;
  // refused with the core's error when that revision is no integer or out of reach.
  nlohmann::json restoreChange(const std::string& projectId, const kestrova::Model& model, std::int64_t revision,
                               const nlohmann::json& body);
  void fill(const std::string& projectId, Entry& entry);
  // Applies the revisions stored after the model's own.
  void catchUp(const std::string& projectId, Entry& entry);
  void snapshotDue(const std::string& projectId);
  void writeSnapshot(const std::string& projectId);
  // writeSnapshot that logs a failure instead of throwing; false when it failed.
  bool trySnapshot(const std::string& projectId);
  void evict(const std::string& projectId, bool onlyIfIdle);
  void run(std::function<void()> tick);

  ProjectStore& projects_;
  RevisionLog& log_;
  NowMs now_;
  WorkspaceOptions options_;
  Committed committed_;
  CaughtUp caughtUp_;

  std::mutex mapMutex_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;

  std::mutex queueMutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

} // namespace server

#pragma once
// Project records: who owns each project, its name, revision and trash state, the shares that
// give other members rights on it, and the snapshot files from which its model is loaded.
// Snapshots are project files written by the core; the change rows after a snapshot live in
// RevisionLog.
#include "Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

struct ProjectRow {
  std::string id;
  std::string ownerId;
  std::string name;
  std::optional<std::string> sourceFile;
  bool scratch = false; // a working copy: never listed, only its owner reaches it
  std::int64_t revision = 0;
  std::int64_t createdAt = 0;
  std::int64_t modifiedAt = 0;
  std::optional<std::int64_t> trashedAt;
  std::optional<std::int64_t> purgeAt;
};

struct ShareRow {
  std::string memberId;
  std::string diagramId; // empty for the whole project
  bool view = false, edit = false, saveOwner = false, saveOwn = false, print = false;
  std::int64_t sharedAt = 0;
  std::string shareId; // given when the share is first stored
};

struct NewProject {
  std::string ownerId;
  std::string name;
  std::optional<std::string> sourceFile;
  bool scratch = false;
  std::string snapshot; // the project file of revision 1
  std::int64_t records = 0; // records in it, the row count of revision 1
};

class ProjectStore {
public:
  ProjectStore(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

  // A new project's revision: its snapshot and an empty first record.
  static constexpr std::int64_t kFirstRevision = 1;
  // Makes the project at kFirstRevision with its snapshot; answers its id.
  std::string create(const NewProject& project);
  std::optional<ProjectRow> find(std::string_view id);
  // The member's own projects, not scratch, in or out of the trash.
  std::vector<ProjectRow> owned(std::string_view memberId, bool trashed);
  void rename(std::string_view id, std::string_view name);
  // A working copy becomes an ordinary project under the name.
  void keep(std::string_view id, std::string_view name);
  void trash(std::string_view id, std::int64_t at, std::int64_t purgeAt);
  void restore(std::string_view id);
  // Deletes the project with its revisions, snapshots, versions, shares, tags and recent entries.
  void remove(std::string_view id);
  // Projects whose time in the trash is over, and working copies untouched since `scratchBefore`.
  std::vector<std::string> due(std::int64_t now, std::int64_t scratchBefore);

  // Shares of one project, for one member or for all.
  std::vector<ShareRow> shares(std::string_view projectId, std::optional<std::string_view> memberId = std::nullopt);
  // Projects that others share with the member, not in the trash.
  std::vector<std::string> sharedWith(std::string_view memberId);
  // Stores the share, or takes the new rights into the member's share of that scope, which keeps
  // its id and the time it was made; answers the share's id.
  std::string share(std::string_view projectId, const ShareRow& share);

  // Snapshots. The newest at or before a revision; none when there is none.
  struct Snapshot {
    std::int64_t revision = 0;
    std::string bytes;
  };
  std::optional<Snapshot> snapshot(std::string_view projectId, std::int64_t atOrBefore);
  std::optional<std::int64_t> latestSnapshot(std::string_view projectId);
  // The oldest revision a snapshot can rebuild.
  std::int64_t floor(std::string_view projectId);
  // Stores a snapshot; false when the project is gone.
  bool storeSnapshot(std::string_view projectId, std::int64_t revision, std::string_view bytes);
  // Keeps the first snapshot, the newest `keepNewest`, and the oldest one in each stretch of
  // `spacing` revisions; deletes the rest. Past revisions stay reachable within `spacing` rows.
  void thinSnapshots(std::string_view projectId, int keepNewest, std::int64_t spacing);
  std::vector<std::int64_t> snapshotRevisions(std::string_view projectId);

private:
  Database& db_;
  NowMs now_;
};

// Which snapshot revisions (ascending) the thinning keeps.
std::vector<std::int64_t> snapshotsToKeep(const std::vector<std::int64_t>& revisions, int keepNewest,
                                          std::int64_t spacing);

} // namespace server

#pragma once
// The revisions of every project: one row per answered edit with its member, time, label, the
// diagrams it touched and the change itself, so that members can catch up row by row and a model
// can be rebuilt from a snapshot. Named versions point at revisions.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

// The store's channel on which server processes announce each committed revision.
inline constexpr const char* liveAnnouncements = "kestrova_live";

struct RevisionRecord {
  std::string projectId;
  std::int64_t revision = 0;
  std::string memberId;
  std::int64_t at = 0;
  std::optional<std::string> label; // absent for an edit without a name
  std::int64_t rowCount = 0;
  std::vector<std::string> diagrams;
  std::string change; // the change as JSON text, exactly as answered
  std::optional<std::string> client;
  std::optional<std::int64_t> seq;
  std::string bodyHash;
};

class RevisionLog {
public:
  explicit RevisionLog(Database& db) : db_(db) {}

  enum class Commit { done, gone, behind };
  // Stores the revision and moves the project to it, in one transaction, when the project stands
  // at the revision before it: gone when the project is, behind when another server process on
  // the same store took that revision first. Committed before it returns, so an answered revision
  // survives a crash.
  Commit commit(const RevisionRecord& record);
  // The answer {revision, change} stored for an edit of the same client, number and body bytes:
  // a request sent again after its answer was lost gets the same answer instead of a second edit.
  std::optional<nlohmann::json> sameEdit(std::string_view projectId, std::string_view client, std::int64_t seq,
                                         std::string_view bodyHash);
  // The change rows of the revisions after `after`, up to `upTo`, in order, for rebuilding a model.
  std::vector<std::pair<std::int64_t, nlohmann::json>> changes(std::string_view projectId, std::int64_t after,
                                                               std::int64_t upTo);
  // Catch-up: {"reload", "revision", "items"} with the revisions after `since`, each item the
  // change with "revision", "by" and "name"; "reload" and no items when more than `most` are
  // missing or `since` is not a revision the project has had.
  nlohmann::json since(std::string_view projectId, std::int64_t since, std::int64_t current, std::int64_t most);
  // The same for a member who follows only those diagrams: each revision with no rows, or "reload"
  // when any of them touched one of the diagrams (the member reads their part again).
  nlohmann::json partSince(std::string_view projectId, std::int64_t since, std::int64_t current, std::int64_t most,
                           const std::set<std::string>& diagrams);
  // One page of history, newest first: {"items", "next"?}.
  nlohmann::json page(std::string_view projectId, std::optional<std::int64_t> before, std::int64_t limit,
                      const std::optional<std::string>& diagram);

  // Named versions, oldest first, as the client's NamedVersion reads them.
  nlohmann::json versions(std::string_view projectId);
  void addVersion(std::string_view projectId, std::int64_t revision, std::string_view name,
                  const std::optional<std::string>& note, std::string_view memberId, std::int64_t at);
  // The member who named the version; none when the project has no such version.
  std::optional<std::string> versionAuthor(std::string_view projectId, std::int64_t versionId);
  void deleteVersion(std::string_view projectId, std::int64_t versionId);

private:
  Database& db_;
};

} // namespace server

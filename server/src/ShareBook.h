#pragma once
// The shares of a project as their owner manages them: listed with the grantees' names, stored
// under the rules the server keeps whatever a client sends, and taken back by id.
#include "Members.h"
#include "ProjectStore.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

struct Grant {
  ShareRow share;
  std::string granteeEmail;
  std::string granteeName;
};

// What a share may grant: view always; a share of one diagram never edits the project (its
// recipient edits a working copy); saving into the owner's project only with edit.
ShareRow grantable(ShareRow asked);

class ShareBook {
public:
  static constexpr std::size_t mostPerProject = 200;

  ShareBook(Database& db, ProjectStore& projects) : db_(db), projects_(projects) {}

  // The project's shares, oldest first, with their grantees.
  std::vector<Grant> list(std::string_view projectId);

  struct Put {
    ShareRow stored;
    bool changed = false; // made, or its rights differ from before
    bool made = false;
  };
  // Stores the share under grantable(); SHARES_TOO_MANY when it would be one past the most.
  Put put(std::string_view projectId, const ShareRow& asked);

  // The project's share of that id; none when the project has none of that id.
  std::optional<ShareRow> find(std::string_view projectId, std::string_view shareId);
  void remove(std::string_view projectId, std::string_view shareId);

private:
  Database& db_;
  ProjectStore& projects_;
};

} // namespace server

#pragma once
// What one member may do with one project, worked out from the project's record and the shares
// that name the member. The server checks these on every project route; the access words go to
// the client with each project file.
#include "ProjectStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

struct Rights {
  bool see = false;     // the project exists for the member at all
  bool owner = false;
  bool whole = false;   // sees the whole project, not only some of its diagrams
  bool write = false;   // edits go into this project
  bool saveOwn = false; // may keep a copy of it as an own project or a signed file
  bool print = false;
  std::vector<std::string> words;

  // The words joined by single spaces, as the x-kestrova-access header carries them.
  std::string header() const;
};

// Trashed projects and working copies exist only for their owner; a share of a single diagram
// gives "part" and no edits here (a diagram share edits through its own working copy).
Rights rightsOf(const ProjectRow& project, std::string_view memberId, const std::vector<ShareRow>& shares);

} // namespace server

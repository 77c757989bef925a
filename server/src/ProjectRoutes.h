#pragma once
// Handlers of the project routes: uploads and working copies, signed files, downloads of the
// current and past revisions, edits and undo steps, catch-up, history and named versions, tags,
// trash and delete.
#include "ProjectStore.h"
#include "Rights.h"
#include "Routes.h"

#include <set>
#include <string>

namespace server {

// The project of a route as the calling member reaches it. NOT_FOUND when it does not exist for
// the member, or lies in the trash unless `trashedToo`.
struct Reached {
  ProjectRow project;
  Rights rights;
};
Reached reach(App& app, const Call& call, const std::string& id, bool trashedToo = false);
Reached reachFor(App& app, const std::string& memberId, const std::string& id, bool trashedToo = false);
// What the live channel of a project needs: reached, whole or in part (a part's socket gets only
// what each change does to its diagrams).
bool mayFollow(App& app, const std::string& memberId, const std::string& id);
// The diagrams of the project shared with the member one by one (empty when none is).
std::set<std::string> sharedDiagrams(App& app, const std::string& projectId, const std::string& memberId);

// Project ids are ours: letters, digits, "-" and "_", at most 64.
bool idAcceptable(std::string_view id);

Result kestPublicKey(App& app, Call& call);
Result listProjects(App& app, Call& call);
Result uploadProject(App& app, Call& call);
Result uploadKest(App& app, Call& call);
Result newProject(App& app, Call& call);
Result deleteProject(App& app, Call& call);
Result projectFile(App& app, Call& call);
Result kestFile(App& app, Call& call);
Result keepProject(App& app, Call& call);
Result runOp(App& app, Call& call);
Result changesSince(App& app, Call& call);
Result runStep(App& app, Call& call);
Result history(App& app, Call& call);
Result revisionFile(App& app, Call& call);
Result addVersion(App& app, Call& call);
Result deleteVersion(App& app, Call& call);
Result setTags(App& app, Call& call);
Result trashProject(App& app, Call& call);
Result restoreProject(App& app, Call& call);

} // namespace server

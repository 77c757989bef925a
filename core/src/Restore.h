#pragma once
// Taking a project back to one of its past revisions. History is never rewritten: the restore is
// one more change whose rows turn the current model into the past one, so that every member
// applies it like any edit and undo takes it back like any edit.
#include "Model.h"

namespace kestrova {

// The edit's name. The client cannot run it (it has no copy of the past revision): its body is
// built without running, and the server works out the rows.
inline constexpr const char* kRestoreOp = "restoreRevision";

// The rows that turn `current` into `target`, matched by id in one pass over each table:
// deletes first (lines before boxes, children before parents, dependants before what they hang
// on), then inserts (parents and boxes first), then updates of the changed fields only, for every
// table and the meta. Equal models give no rows.
Json rowsToMatch(const Model& current, const Model& target);

// The change of a restore to `revision`: the rows above, checked by the rules every change keeps,
// with a label that names the revision and the body's client and seq.
Json restoreChange(const Model& current, const Model& target, const Json& body, long long revision);

} // namespace kestrova

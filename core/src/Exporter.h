#pragma once
// The document exporter behind the group `exporter`: `start` begins a run for one diagram or the
// whole project, and each `next` writes a part of it and answers {"wait": true} until the
// document is done, then {name, text}. A run belongs to its session; starting another replaces it.
#include "Session.h"

#include <string>

namespace kestrova {

// [kind, diagram id | null, docs (JSON text: diagram id -> description), name, time in ms, read
// (JSON text: diagram id -> the description as the script facade reads it, see Description)].
// Kinds: "md" and "html" for a diagram or the whole project, "svg" (the diagram drawn) for one
// diagram. A CoreError for an unknown kind or diagram or unreadable docs.
void exporterStart(const Session& session, const Json& args);
// {"wait": true}, {"name", "text"} when done (a drawing adds its "width" and "height" in
// points), or {"error"} when no run is under way.
Json exporterNext(const Session& session);

// The file name offered for a document: `name` with characters that file systems refuse made
// "_", then "." and the kind ("Kestrova.md" for an empty name).
std::string exportFileName(const std::string& name, const std::string& kind);

} // namespace kestrova

#pragma once
// The plan that applies an assistant's proposal, handed out one ordinary edit at a time. The
// window runs each step through its own edit pipeline and reports back what became of it, so a
// proposal changes the model exactly as the member's own edits would.
//
//   start [diagramId, proposalText]  begins a plan (DDL through importParsed first, then the
//                                    operations in order); a plan begun before is dropped
//   next  []                         {"op", "args", "busy"?} | {"done": {...}} | {"error"}
//   step  [reportText]               {"error"} or {"focus", "rest"} of the step just handed out
//
// Operation arguments may name what earlier steps made: "$diagram" is the diagram the plan works
// on (a diagram the plan made, once there is one), "$N.shape" / "$N.node" the shape and element
// the N-th operation focused (counted from 1).
#include "Session.h"

namespace kestrova {

void aiApplyStart(const Session& session, const Json& args);
Json aiApplyNext(const Session& session);
void aiApplyStep(const Session& session, const Json& args);

} // namespace kestrova

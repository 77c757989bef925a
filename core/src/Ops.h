#pragma once
// The operation families of the executor, each in its own file, and what they share.
#include "Executor.h"
#include "Kinds.h"
#include "Tx.h"
#include "Words.h"

namespace kestrova {

void addGeometryOps(OpTable& ops); // OpsGeometry.cpp
void addNamingOps(OpTable& ops);   // OpsNaming.cpp
void addDiagramOps(OpTable& ops);  // OpsDiagram.cpp
void addColumnOps(OpTable& ops);   // OpsColumns.cpp
void addCreateOps(OpTable& ops);   // OpsCreate.cpp
void addDeleteOps(OpTable& ops);   // OpsDelete.cpp

} // namespace kestrova

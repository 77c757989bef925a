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

// Shared by the families.
bool isLine(const Json& shape);
// The shape `id` on diagram `diagram`; refused when either is gone or the shape is elsewhere.
const Json& shapeOn(const Tx& tx, const std::string& diagram, const std::string& id);
// A route: at least two [x, y] points, each a pair of numbers.
Json pointsArg(const Tx& tx, size_t i);
// A text argument with white space trimmed, refused when empty.
std::string nameArg(const Tx& tx, size_t i);
// The next free "ord" among the children of `parent`.
double nextOrd(const Tx& tx, TableId table, const std::string& field, const std::string& parent);

} // namespace kestrova

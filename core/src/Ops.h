#pragma once
// The operation families of the executor, each in its own file, and what they share.
#include "Executor.h"
#include "Kinds.h"
#include "Tx.h"
#include "Words.h"

#include <unordered_map>

namespace kestrova {

void addGeometryOps(OpTable& ops); // OpsGeometry.cpp
void addNamingOps(OpTable& ops);   // OpsNaming.cpp
void addDiagramOps(OpTable& ops);  // OpsDiagram.cpp
void addColumnOps(OpTable& ops);   // OpsColumns.cpp
void addCreateOps(OpTable& ops);   // OpsCreate.cpp
void addDeleteOps(OpTable& ops);   // OpsDelete.cpp
void addElementOps(OpTable& ops);  // OpsElements.cpp: every kind of the notations, pictures, drawings
void addMemberOps(OpTable& ops);   // OpsMembers.cpp: attributes, operations, procedures, triggers, indexes
void addSequenceOps(OpTable& ops); // OpsSequence.cpp: fragments, operands, return messages
void addFieldOps(OpTable& ops);    // OpsFields.cpp: the single fields the forms set
void addTidyOps(OpTable& ops);     // OpsTidy.cpp: automatic arrangement
void addDocOps(OpTable& ops);      // OpsDocs.cpp: a diagram's description
void addProjectOps(OpTable& ops);  // OpsProject.cpp: the project's databases
void addImportOps(OpTable& ops);   // ImportParsed.cpp: a parsed DDL placed on a diagram
void addApiImportOps(OpTable& ops); // ImportOpenApi.cpp: an OpenAPI document drawn on a class diagram
void addPlaceOps(OpTable& ops);    // OpsPlaces.cpp: boxes to given places, plain relationship lines
void addApiSyncOps(OpTable& ops);  // ApiSyncOps.cpp: REST resources and classes set from an API document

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
// The model a new element of `diagram` goes into: the diagram's own model.
std::string ownerOf(const Tx& tx, const std::string& diagram);
// An [x, y] argument, rounded to whole units.
std::pair<double, double> pointArg(const Tx& tx, size_t i);
// "TABLE1", "TABLE2", ...: the first name of that stem that no element of the kind uses under `owner`.
std::string freeName(const Tx& tx, const std::string& owner, const std::string& type, const std::string& stem);

// What a diagram shows before an import writes to it: the highest shape "ord", the lowest edge
// and leftmost side of its boxes (any: whether it has a box), and each element's box.
struct DiagramBoxes {
  double shapeOrd = -1, lowest = 0, left = 0;
  bool any = false;
  std::unordered_map<std::string, std::string> shapeOf;
};
DiagramBoxes boxesOn(const Tx& tx, const std::string& diagram);

// Where a new box goes: its top-left corner and its size.
struct Spot {
  std::pair<double, double> at;
  std::pair<double, double> size;
};
// A new element of `type` in the diagram's model with its box on the diagram; answers the
// element's id and focuses its shape.
std::string placeElement(Tx& tx, const std::string& diagram, const std::string& type, const std::string& name,
                         Json props, const Spot& spot);

} // namespace kestrova

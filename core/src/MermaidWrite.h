#pragma once
// A diagram as Mermaid code, for the markdown export: ER diagrams as `erDiagram`, class diagrams
// as `classDiagram`, every other kind as a `flowchart` of its placed elements and lines.
#include "Model.h"

#include <string>

namespace kestrova {

// Empty when the diagram shows nothing Mermaid can say.
std::string mermaidOf(const Model& model, const Json& diagram);

// Mermaid's cardinality mark for a multiplicity ("1", "0..1", "0..*", "1..*", ...), on the
// left side of a relationship; the right side is its mirror.
std::string erMarkLeft(const std::string& multiplicity);
std::string erMarkRight(const std::string& multiplicity);

} // namespace kestrova

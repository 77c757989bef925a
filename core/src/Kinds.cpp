/*
 * Classifies type names by exact, case-sensitive comparison with the spellings in Kinds.h.
 */
#include "Kinds.h"

namespace kestrova {

bool isDiagramType(const std::string& type) {
  for (const char* t : kDiagramTypes)
    if (type == t) return true;
  return false;
}

bool isContainerKind(const std::string& type) { return type == kind::Model || type == kind::Package; }

} // namespace kestrova

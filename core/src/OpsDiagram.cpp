#include "Ops.h"

namespace kestrova {

void addDiagramOps(OpTable& ops) { (void)ops; }

} // namespace kestrova

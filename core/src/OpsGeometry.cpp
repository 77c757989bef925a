#include "Ops.h"

namespace kestrova {

void addGeometryOps(OpTable& ops) { (void)ops; }

} // namespace kestrova

#include "Ops.h"

namespace kestrova {

void addColumnOps(OpTable& ops) { (void)ops; }

} // namespace kestrova

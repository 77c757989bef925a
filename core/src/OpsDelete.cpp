#include "Ops.h"

namespace kestrova {

void addDeleteOps(OpTable& ops) { (void)ops; }

} // namespace kestrova

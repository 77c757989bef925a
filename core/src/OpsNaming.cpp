#include "Ops.h"

namespace kestrova {

void addNamingOps(OpTable& ops) { (void)ops; }

} // namespace kestrova

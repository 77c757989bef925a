#include "Ops.h"

namespace kestrova {

void addCreateOps(OpTable& ops) { (void)ops; }

} // namespace kestrova

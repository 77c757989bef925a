#include "Queries.h"

namespace kestrova {

void addInspectQueries(QueryTable& q) { (void)q; }

} // namespace kestrova

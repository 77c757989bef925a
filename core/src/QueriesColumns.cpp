#include "Queries.h"

namespace kestrova {

void addColumnQueries(QueryTable& q) { (void)q; }

} // namespace kestrova

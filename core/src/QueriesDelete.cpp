#include "Queries.h"

namespace kestrova {

void addDeleteQueries(QueryTable& q) { (void)q; }

} // namespace kestrova

namespace kestrova {
Json comparePast(const Session&, const Model*, const Json&) { return nullptr; }
} // namespace kestrova

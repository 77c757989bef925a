#pragma once
// Handlers of sharing: a project's shares as its owner lists, makes and takes them back, and the
// member search the owner picks recipients from.
#include "Routes.h"

namespace server {

Result listShares(App& app, Call& call);
Result putShare(App& app, Call& call);
Result deleteShare(App& app, Call& call);
Result searchMembersRoute(App& app, Call& call);

} // namespace server

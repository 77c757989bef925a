#pragma once
// Handlers of the member's lists: shares, trash, the recent list and settings.
#include "Routes.h"

namespace server {

Result listShared(App& app, Call& call);
Result listTrash(App& app, Call& call);
Result emptyTrash(App& app, Call& call);
Result listRecent(App& app, Call& call);
Result clearRecent(App& app, Call& call);
Result openedProject(App& app, Call& call);
Result pinRecent(App& app, Call& call);
Result forgetRecent(App& app, Call& call);
Result getSettings(App& app, Call& call);
Result putSettings(App& app, Call& call);

} // namespace server

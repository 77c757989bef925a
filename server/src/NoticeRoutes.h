#pragma once
// Handlers of the notice routes: the member's notice list, marking read, the e-mail option, and
// devices for push delivery.
#include "Routes.h"

namespace server {

Result listNotices(App& app, Call& call);
Result readNotice(App& app, Call& call);
Result readAllNotices(App& app, Call& call);
Result noticeSettings(App& app, Call& call);
Result addPushSubscription(App& app, Call& call);

} // namespace server

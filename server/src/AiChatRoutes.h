#pragma once
// The member's saved chats: GET /ai/chats?project=&diagram= (newest first), GET and DELETE
// /ai/chats/{id}, PUT /ai/chats/{id}/turns/{n} {"applied"}. Another member's chat is 404.
#include "Routes.h"

namespace server {

Result listAiChats(App& app, Call& call);
Result getAiChat(App& app, Call& call);
Result deleteAiChat(App& app, Call& call);
Result putAiTurn(App& app, Call& call);

} // namespace server

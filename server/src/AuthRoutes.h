#pragma once
// Handlers of the health probe, the sign-in routes and the administrator's invites.
#include "Routes.h"

namespace server {

Result health(App& app, Call& call);
Result authStatus(App& app, Call& call);
Result signupCode(App& app, Call& call);
Result signUp(App& app, Call& call);
Result logIn(App& app, Call& call);
Result me(App& app, Call& call);
Result logOut(App& app, Call& call);
Result changePassword(App& app, Call& call);
Result issueInvite(App& app, Call& call);

// The server's half of the key agreement for a new session of member: token, seal and member,
// as the client's handshake reads them. Throws KEY_INVALID for a client key that is no P-256
// point. Holds the database lock only while the session row is written.
nlohmann::json openSession(App& app, const Member& member, const nlohmann::json& body);

} // namespace server

#pragma once
// Handlers of the health probe, the sign-in routes and the administrator's invites.
#include "ApiError.h"
#include "Routes.h"

#include <optional>
#include <string_view>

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

// How a request for the hashing pool is let in, judged cheaply before it waits for the pool: a
// login that must still wait after failed logins (LoginPace) is refused with the seconds to wait
// (the login itself asks again), and a login from an address its account signed in from before,
// or with the account's device token, is known, so that it goes before the others and may take
// the place of one of them.
struct HashingAdmission {
  std::optional<ApiError> refusal;
  bool known = false;
};
HashingAdmission admitHashing(App& app, const HttpRequest& request, std::string_view source);

// The server's half of the key agreement for a new session of member: token, seal and member,
// as the client's handshake reads them. Throws KEY_INVALID for a client key that is no P-256
// point. Holds the database lock only while the session row is written.
nlohmann::json openSession(App& app, const Member& member, const nlohmann::json& body, std::string_view apiKeyId = {});
// The refusal (429 TOO_MANY) while failed sign-ins from the address or on the account (or, for a
// login with a device token, of that token) must wait.
std::optional<ApiError> loginWait(App& app, std::string_view source, const std::string& account, std::string_view device = {});

} // namespace server

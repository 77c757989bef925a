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

// The refusal of a login request whose address, or address on the account, must still wait
// after failed logins (LoginPace), with the seconds to wait; none for any other request. Asked
// before the request waits for the hashing pool, and again by the login itself.
std::optional<ApiError> loginPaced(App& app, const HttpRequest& request, std::string_view source);

// The server's half of the key agreement for a new session of member: token, seal and member,
// as the client's handshake reads them. Throws KEY_INVALID for a client key that is no P-256
// point. Holds the database lock only while the session row is written.
nlohmann::json openSession(App& app, const Member& member, const nlohmann::json& body, std::string_view apiKeyId = {});
// The refusal (429 TOO_MANY) while failed sign-ins from the address or on the account must wait.
std::optional<ApiError> loginWait(App& app, std::string_view source, const std::string& account);

} // namespace server

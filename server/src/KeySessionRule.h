#pragma once
// What a session opened with a personal API key may do: a read-only key only reads; no key
// reaches the administration, its member's keys, the password or push devices; a key limited to
// some projects reaches only what belongs to those (their routes, the saved chats and notices
// about them), sees only those in lists, makes no new ones and reaches nothing of the whole
// account (providers, assistant jobs, database connections, account settings).
#include "ApiError.h"
#include "ApiKeys.h"
#include "Routes.h"

#include <optional>

namespace server {

class App;

// The refusal (403 FORBIDDEN) of a route for the key; none when it may go on. query: the
// request's query.
std::optional<ApiError> keySessionRefusal(App& app, const ApiKeyRecord& key, std::string_view method, const Route& route,
                                          const std::vector<std::string>& params, std::string_view query);
// Drops from a list reply the projects, and the notices, the key does not reach.
void limitToKey(const ApiKeyRecord& key, const Route& route, nlohmann::json& data);

} // namespace server

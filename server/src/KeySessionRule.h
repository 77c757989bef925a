#pragma once
// What a session opened with a personal API key may do: a read-only key only reads; no key
// reaches the administration, its member's keys, the password or push devices; a key limited to
// some projects reaches only those, sees only those in lists and makes no new ones.
#include "ApiError.h"
#include "ApiKeys.h"
#include "Routes.h"

#include <optional>

namespace server {

// The refusal (403 FORBIDDEN) of a route for the key; none when it may go on.
std::optional<ApiError> keySessionRefusal(const ApiKeyRecord& key, std::string_view method, const Route& route,
                                          const std::vector<std::string>& params);
// Drops from a list reply the projects the key does not reach.
void limitToKey(const ApiKeyRecord& key, const Route& route, nlohmann::json& data);

} // namespace server

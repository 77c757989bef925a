#pragma once
// A device token: what a good login hands the client that made it, for its account. A later login
// of that account that carries it comes from a device the member signed in on before, so its
// failures are counted against the token alone: guessers behind the member's own address (a shared
// office network), or spread over many, cannot slow it down or keep it from the hashing pool. The
// token is sealed under the server's master key and bound to the account; it opens nothing by
// itself (the password is checked as ever), and nothing of it is stored.
#include "SecretBox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::DeviceToken {

// Tokens are taken this long after they were issued; every good login issues a new one.
inline constexpr std::int64_t lifetimeMs = 90LL * 24 * 3600 * 1000;

std::string issue(const SecretBox& box, std::string_view account, std::int64_t now);
// The token's own id when it is one of ours for the account and not past its lifetime; none
// otherwise (also for anything too long to be one, before it is opened).
std::optional<std::string> idOf(const SecretBox& box, std::string_view token, std::string_view account, std::int64_t now);

} // namespace server::DeviceToken

#include "Routes.h"

#include "ApiError.h"
#include "AuthRoutes.h"

namespace server {

const std::vector<Route>& routes() {
  static const std::vector<Route> table{
      {"GET", "/health", Access::open, false, health},
      {"GET", "/auth/status", Access::open, false, authStatus},
      {"POST", "/auth/signup/code", Access::open, false, signupCode},
      {"POST", "/auth/signup", Access::open, true, signUp},
      {"POST", "/auth/login", Access::open, true, logIn},
      {"GET", "/auth/me", Access::member, false, me},
      {"POST", "/auth/logout", Access::member, false, logOut},
      {"POST", "/auth/password", Access::member, true, changePassword},
      {"POST", "/admin/invites", Access::admin, false, issueInvite},
  };
  return table;
}

RouteMatch matchRoute(std::string_view method, std::string_view path) {
  RouteMatch match;
  for (const Route& route : routes()) {
    if (route.path != path) continue;
    match.pathKnown = true;
    if (route.method == method) {
      match.route = &route;
      return match;
    }
  }
  return match;
}

std::string requireString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) throw ApiError(400, "BAD_REQUEST");
  return it->get<std::string>();
}

std::optional<std::string> optionalString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ApiError(400, "BAD_REQUEST");
  return it->get<std::string>();
}

} // namespace server

#include "KeySessionRule.h"

namespace server {
namespace {

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// Routes whose first parameter is a project id.
bool namesProject(const Route& route) {
  return startsWith(route.path, "/projects/{id}") || startsWith(route.path, "/recent/{id}");
}

// Routes that list projects by "projectId".
bool listsProjects(const Route& route) {
  return route.method == "GET" &&
         (route.path == "/projects" || route.path == "/shared" || route.path == "/recent" || route.path == "/trash");
}

} // namespace

std::optional<ApiError> keySessionRefusal(const ApiKeyRecord& key, std::string_view method, const Route& route,
                                          const std::vector<std::string>& params) {
  const ApiError refused(403, "FORBIDDEN");
  if (key.scope == "READ" && method != "GET") return refused;
  if (route.access == Access::admin || startsWith(route.path, "/admin/") || startsWith(route.path, "/apikeys") ||
      route.path == "/auth/password" || startsWith(route.path, "/push/")) {
    return refused;
  }
  if (!key.projects) return std::nullopt;
  if (namesProject(route)) return params.empty() || !key.reaches(params[0]) ? std::optional(refused) : std::nullopt;
  // Making projects, or emptying the whole trash, reaches past the key's projects.
  if ((method == "POST" && startsWith(route.path, "/projects")) || (method == "DELETE" && route.path == "/trash")) {
    return refused;
  }
  return std::nullopt;
}

void limitToKey(const ApiKeyRecord& key, const Route& route, nlohmann::json& data) {
  if (!key.projects || !listsProjects(route) || !data.is_object()) return;
  const auto items = data.find("items");
  if (items == data.end() || !items->is_array()) return;
  nlohmann::json kept = nlohmann::json::array();
  for (auto& item : *items) {
    if (item.is_object() && item.value("projectId", std::string()) != "" && key.reaches(item["projectId"])) {
      kept.push_back(std::move(item));
    }
  }
  *items = std::move(kept);
}

} // namespace server

#include "KeySessionRule.h"

#include "App.h"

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

// Routes of the whole account rather than of any project: the providers and the jobs that spend
// them, the database connections with their passwords, the notice settings and the account's
// settings and recent list as a whole.
bool accountWide(std::string_view method, const Route& route) {
  return startsWith(route.path, "/ai/providers") || route.path == "/ai/federation" || startsWith(route.path, "/ai/chat/jobs") ||
         startsWith(route.path, "/connections") || route.path == "/db/ddl" || route.path == "/notices/read" ||
         route.path == "/notices/settings" || (route.path == "/settings" && method != "GET") ||
         (route.path == "/recent" && method == "DELETE");
}

} // namespace

std::optional<ApiError> keySessionRefusal(App& app, const ApiKeyRecord& key, std::string_view method, const Route& route,
                                          const std::vector<std::string>& params, std::string_view query) {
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
  if (accountWide(method, route)) return refused;
  // Saved chats and notices belong to the project they are about; one about no project of the
  // key's is out of its reach.
  if (route.path == "/ai/chats") {
    const auto project = queryValue(query, "project");
    return project && key.reaches(*project) ? std::nullopt : std::optional(refused);
  }
  if (startsWith(route.path, "/ai/chats/{id}")) {
    const auto project = app.aiChats().projectOf(key.memberId, params.at(0));
    return !project || key.reaches(*project) ? std::nullopt : std::optional(refused);
  }
  if (route.path == "/notices/{id}/read") {
    const auto project = app.notices().projectOf(key.memberId, params.at(0));
    return !project || (!project->empty() && key.reaches(*project)) ? std::nullopt : std::optional(refused);
  }
  return std::nullopt;
}

void limitToKey(const ApiKeyRecord& key, const Route& route, nlohmann::json& data) {
  const bool notices = route.method == "GET" && route.path == "/notices";
  if (!key.projects || !(listsProjects(route) || notices) || !data.is_object()) return;
  const auto items = data.find("items");
  if (items == data.end() || !items->is_array()) return;
  nlohmann::json kept = nlohmann::json::array();
  std::int64_t unread = 0;
  for (auto& item : *items) {
    if (item.is_object() && item.value("projectId", std::string()) != "" && key.reaches(item["projectId"])) {
      unread += !item.contains("readOn");
      kept.push_back(std::move(item));
    }
  }
  *items = std::move(kept);
  if (notices) data["unread"] = unread;
}

} // namespace server

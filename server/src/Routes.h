#pragma once
// The route table: method and path under /api/v1, who may call it, and its handler.
#include "Members.h"
#include "Messages.h"
#include "Sessions.h"

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class App;

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpReply = boost::beast::http::response<boost::beast::http::string_body>;

// One request as a handler sees it: for a sealed route the body is already opened and the
// session and member are checked.
struct Call {
  const HttpRequest& http;
  std::string_view path;
  std::string_view query;
  Lang lang;
  std::string body;
  std::optional<SessionInfo> session;
  std::optional<Member> member;

  // The body as a JSON object; BAD_JSON otherwise.
  nlohmann::json object() const;
};

struct Result {
  int status = 200;
  nlohmann::json data = nlohmann::json::object();
};

enum class Access { open, member, admin };

struct Route {
  std::string method;
  std::string path;
  Access access;
  // Runs on the blocking pool (password hashing) instead of a network thread.
  bool heavy;
  std::function<Result(App&, Call&)> handler;
};

struct RouteMatch {
  const Route* route = nullptr;
  bool pathKnown = false; // the path exists with another method
};

// Every route: the sign-in routes, the health probe and the administrator's invites.
const std::vector<Route>& routes();
RouteMatch matchRoute(std::string_view method, std::string_view path);

// String fields of a JSON object, BAD_REQUEST when missing or of another type.
std::string requireString(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);

} // namespace server

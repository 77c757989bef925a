#pragma once
// The route table: method and path pattern under /api/v1, who may call it, where it runs, and its
// handler. A pattern segment "{name}" takes one path segment, percent-decoded, into Call::params.
#include "Members.h"
#include "Messages.h"
#include "Sessions.h"

#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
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
  std::vector<std::string> params = {};
  // The address the request came from; empty when it did not come over the network.
  std::string_view source = {};

  // The body as a JSON object; BAD_JSON otherwise.
  nlohmann::json object() const;
  // A query value, percent-decoded; none when the key is absent.
  std::optional<std::string> queryValue(std::string_view name) const;
};

// A file answered as it is, with the headers that tell its revision and the caller's rights.
struct FileReply {
  std::string bytes;
  std::string type = "application/octet-stream";
  std::optional<std::int64_t> revision;
  std::string access;
};

struct Later;

struct Result {
  int status = 200;
  nlohmann::json data = nlohmann::json::object();
  std::optional<FileReply> file = std::nullopt;
  std::shared_ptr<Later> later = nullptr; // a reply that waits for news (Later.h)
};

enum class Access { open, member, admin };

// Where a handler runs: on the network thread, on the pool that hashes passwords, or on the pool
// that loads, edits and writes projects (so neither kind of slow work holds the network threads
// or waits behind the other).
enum class Work { network, hashing, projects };

struct Route {
  std::string method;
  std::string path;
  Access access;
  Work work;
  std::function<Result(App&, Call&)> handler;
};

struct RouteMatch {
  const Route* route = nullptr;
  bool pathKnown = false; // the path exists with another method
  bool badEscape = false; // a segment's percent escape is broken
  std::vector<std::string> params;
};

// Every route.
const std::vector<Route>& routes();
RouteMatch matchRoute(std::string_view method, std::string_view path);

// The segments that the pattern's "{…}" take from the path, decoded; none when the path does not
// fit. A segment may not be empty. badEscape is set for a path that fits but whose escape breaks
// or decodes to something that is not UTF-8.
std::optional<std::vector<std::string>> matchPattern(std::string_view pattern, std::string_view path, bool& badEscape);

// The value of the first "name=" in a query, percent-decoded ("+" stays a plus); none when the
// key is absent. Throws BAD_REQUEST for a broken escape, a value that is not UTF-8 or one that
// holds a control character (NUL among them: SQL's text functions would stop at it).
std::optional<std::string> queryValue(std::string_view query, std::string_view name);
// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or code
// points past U+10FFFF. Texts from outside that are not are refused, never stored: they could not
// be answered as JSON again.
bool validUtf8(std::string_view text);
// Whether the UTF-8 text holds a C0 or C1 control character or DEL.
bool hasControl(std::string_view text);
// A decimal integer with an optional minus sign and nothing else, within 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view text);

// String fields of a JSON object, BAD_REQUEST when missing or of another type.
std::string requireString(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalString(const nlohmann::json& object, const char* key);

} // namespace server

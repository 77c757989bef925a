/*
 * Sends one chat request to a model provider over HTTP or HTTPS and feeds the reply to a reader
 * piece by piece. ask() picks the body, headers and reader for the dialect, and postToProvider()
 * runs the exchange on an io_context of its own, blocking the calling thread. There run() resolves
 * and checks the address and connects, then exchange() writes the request and reads the reply.
 * Failures that the exchange finds itself are thrown as ProviderError; network errors are turned
 * into one in postToProvider(), after the masking of the secret.
 */
#include "HttpChatProvider.h"

#include "ChatDialects.h"

#include "JsonDepth.h"
#include "SearchText.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

namespace server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::size_t failureLimit = 16u << 10; // the body of a refusal, read for its message
// The API version the Messages dialect is written against, sent in the header its reference names.
constexpr const char* messagesVersionHeader = "anthropic-version";
constexpr const char* messagesVersion = "2023-06-01";

// The cast matters: std::tolower is undefined for negative values, which a plain char may hold.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isLoopback(const std::string& host) {
  if (lower(host) == "localhost") return true;
  beast::error_code ec;
  // Only a literal address can pass here. Other names are not resolved, so they count as not
  // loopback even if they point at this machine.
  const auto address = asio::ip::make_address(host, ec);
  return !ec && address.is_loopback();
}

// The Host field names the authority as the address does: an IPv6 literal in brackets, and the
// port unless it is the scheme's own.
std::string hostField(const ProviderUrl& url) {
  // Host "::1" with port 8080 gives "[::1]:8080"; "example.com" over TLS on 443 stays bare.
  std::string out = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  if (url.port != (url.tls ? "443" : "80")) out += ":" + url.port;
  return out;
}

[[noreturn]] void giveUp(const std::string& message) { throw ProviderError(ProviderError::Kind::failed, message); }

// One exchange on a stream that is already connected, plain or TLS. A 200 body goes to the reader
// as it arrives; any other status has its body collected to explain the refusal.
template <class Stream>
asio::awaitable<void> exchange(Stream& stream, http::request<http::string_body>& req, BodyReader& reader,
                               std::string_view secret) {
  co_await http::async_write(stream, req, asio::use_awaitable);
  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  // The reply's length is bounded by the job's own limit and the readers' line limit, not here.
  // (Not boost::none: Boost 1.74 compares a Content-Length against an empty limit as exceeded.)
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  co_await http::async_read_header(stream, buffer, parser, asio::use_awaitable);
  const unsigned status = parser.get().result_int();
  std::string refusal;
  char chunk[16 * 1024];
  while (!parser.is_done() && !reader.done()) {
    // The parser writes straight into chunk and moves these two fields on, so they are set again
    // before each read.
    parser.get().body().data = chunk;
    parser.get().body().size = sizeof chunk;
    beast::error_code ec;
    // Some bytes at a time, so that every piece goes on as soon as it is here.
    co_await http::async_read_some(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    // need_buffer only says that chunk is full while more body follows, so it is no failure.
    if (ec == http::error::need_buffer) ec = {};
    // Kept as a system_error, because postToProvider() tells a timeout from other failures by its
    // code.
    if (ec == beast::error::timeout) throw beast::system_error(ec);
    if (ec) giveUp("The provider's reply broke off.");
    // size now holds the room left over: with 16,000 of 16,384 bytes unused, 384 were read.
    const std::string_view got(chunk, sizeof chunk - parser.get().body().size);
    if (status == 200) {
      reader.feed(got);
    } else {
      // The loop ends once refusal reaches the limit, so this subtraction cannot wrap below zero.
      refusal.append(got.substr(0, failureLimit - refusal.size()));
      if (refusal.size() >= failureLimit) break;
    }
  }
  if (status != 200) {
    const auto body = kestrova::parseBoundedJson(refusal);
    // A body that does not parse to an object gives no reason, and the message falls back to the
    // bare status.
    const std::string reason = body && body->is_object() ? reasonOf(*body) : std::string();
    giveUp(safeProviderMessage(reason, secret, "The provider answered HTTP " + std::to_string(status) + "."));
  }
  // Reached only for status 200, when the body has ended or the reader wants no more.
  reader.finish();
}

// The coroutine holds its arguments by reference, so the caller must keep them alive until it has
// ended; postToProvider() does so by blocking in ioc.run().
asio::awaitable<void> run(const ProviderUrl& url, http::request<http::string_body>& req, const AddressRule& rule,
                          BodyReader& reader, std::string_view secret, std::chrono::steady_clock::time_point deadline) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  if (rule.refusesOutright(url.host)) giveUp("The provider's address is not a permitted host.");
  // Resolved once; the connection goes only to the addresses checked here.
  auto found = co_await resolver.async_resolve(url.host, url.port, asio::use_awaitable);
  std::vector<tcp::endpoint> endpoints;
  for (const auto& entry : found) {
    const auto address = entry.endpoint().address();
    // A name that resolves elsewhere must not carry plain http off this machine.
    if (!url.tls && !address.is_loopback()) continue;
    if (rule.permits(url.host, address)) endpoints.push_back(entry.endpoint());
  }
  if (endpoints.empty()) giveUp("The provider's address does not resolve to a permitted host.");
  if (!url.tls) {
    beast::tcp_stream stream(executor);
    // An absolute time, set once: connecting, writing and all reads share it, so a slow trickle of
    // bytes does not extend it.
    stream.expires_at(deadline);
    co_await stream.async_connect(endpoints, asio::use_awaitable);
    co_await exchange(stream, req, reader, secret);
    co_return;
  }
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.set_default_verify_paths();
  tls.set_verify_mode(asio::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(executor, tls);
  // A valid chain alone would accept any site's certificate; this also ties it to the host that
  // was asked for.
  stream.set_verify_callback(asio::ssl::host_name_verification(url.host));
  // Names the host in the handshake, so that a server with several sites on one address can choose
  // the right certificate.
  if (!SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) giveUp("TLS setup failed.");
  beast::get_lowest_layer(stream).expires_at(deadline);
  co_await beast::get_lowest_layer(stream).async_connect(endpoints, asio::use_awaitable);
  // Must finish before the exchange: the request carries the key, and nothing of it is sent until
  // the certificate has been verified.
  co_await stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
  co_await exchange(stream, req, reader, secret);
}

// The base address's path without its trailing slashes, then the dialect's path.
std::string targetUnder(const ProviderUrl& base, const std::string& path) {
  // A base target of "/v1/?a=1" with the path "/x" gives "/v1/x": the query is dropped, and a base
  // of just "/" adds nothing.
  std::string target = base.target.substr(0, base.target.find('?'));
  while (!target.empty() && target.back() == '/') target.pop_back();
  return target + path;
}

} // namespace

// Splits an address into scheme, host, port and target, and answers none for whatever it does not
// accept. Callers rely on the result having a host, a port of digits up to 65535 and a target that
// begins with a slash.
std::optional<ProviderUrl> parseProviderUrl(std::string_view text) {
  ProviderUrl url;
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = lower(text.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  url.tls = scheme == "https";
  std::string_view rest = text.substr(colon + 3);
  // Without any of these characters the search gives npos, and the minimum makes the authority run
  // to the end.
  const std::size_t pathAt = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, pathAt);
  std::string_view target = rest.substr(pathAt);
  if (authority.find('@') != std::string_view::npos) return std::nullopt; // keys belong in the key file
  if (target.find('#') != std::string_view::npos) target = target.substr(0, target.find('#'));
  std::string_view port;
  // An IPv6 literal has colons of its own, so its port is looked for only after the closing
  // bracket. The brackets are not kept in host.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    url.host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!after.empty()) port = after.substr(1);
  } else {
    const std::size_t portAt = authority.find(':');
    url.host = authority.substr(0, portAt);
    if (portAt != std::string_view::npos) port = authority.substr(portAt + 1);
  }
  if (url.host.empty()) return std::nullopt;
  if (!port.empty()) {
    // The length and digit checks come first, so std::stoi can neither throw nor overflow: 65535
    // passes and 65536 does not.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(port)) > 65535) {
      return std::nullopt;
    }
    url.port = port;
  } else {
    url.port = url.tls ? "443" : "80";
  }
  if (!url.tls && !isLoopback(url.host)) return std::nullopt;
  // An empty target becomes "/" and "?a=1" becomes "/?a=1", as a request line needs a leading
  // slash.
  url.target = target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
  return url;
}

bool sameProviderPlace(std::string_view a, std::string_view b) {
  const auto x = parseProviderUrl(a), y = parseProviderUrl(b);
  // Ports are compared as numbers, so "0443" equals "443". Paths play no part, and an address that
  // does not parse matches nothing, not even itself.
  return x && y && x->tls == y->tls && lower(x->host) == lower(y->host) && std::stoi(x->port) == std::stoi(y->port);
}

std::string safeProviderMessage(std::string_view message, std::string_view secret, std::string_view fallback) {
  std::string text(message);
  // An empty secret is skipped, since find would match it at the same position again and again and
  // the loop would never end.
  if (!secret.empty()) {
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
      text.replace(at, secret.size(), "***");
    }
  }
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  // Comes after the masking: if the text were cut first, a key split at the cut would no longer
  // match and its beginning would stay.
  text = kestrova::browse::clipLine(text, 300);
  return text.empty() ? std::string(fallback) : text;
}

bool onDomain(std::string_view url, std::string_view domain) {
  const auto parsed = parseProviderUrl(url);
  if (!parsed || domain.empty()) return false;
  const std::string host = lower(parsed->host);
  const std::string d = lower(domain);
  // "api.example.com" is on "example.com", but "notexample.com" is not, as the character before
  // the suffix must be a dot. The size check keeps that index inside the string.
  return host == d || (host.size() > d.size() && host.compare(host.size() - d.size(), d.size(), d) == 0 &&
                       host[host.size() - d.size() - 1] == '.');
}

Dialect dialectOf(std::string_view baseUrl, bool federated, std::string_view vendorDomain) {
  // Tested before the path, so a federated provider or one on the vendor's domain speaks this
  // dialect even when its address ends in "/v1".
  if (federated || onDomain(baseUrl, vendorDomain)) return Dialect::messages;
  const auto url = parseProviderUrl(baseUrl);
  if (url) {
    std::string path = url->target.substr(0, url->target.find('?'));
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Trailing slashes and the query are gone by now, so "/v1/" and "/api/v1?a=1" both count.
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, "/v1") == 0) return Dialect::openAi;
  }
  return Dialect::ollama;
}

void postToProvider(const ProviderPost& post, const AddressRule& rule, BodyReader& reader, std::string_view secret,
                    std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  http::request<http::string_body> req{http::verb::post, post.url.target, 11};
  req.set(http::field::host, hostField(post.url));
  req.set(http::field::content_type, post.contentType);
  for (const auto& [name, value] : post.headers) req.set(name, value);
  req.body() = post.body;
  req.prepare_payload();

  std::exception_ptr failure;
  bool finished = false;
  asio::io_context ioc(1);
  asio::co_spawn(ioc, run(post.url, req, rule, reader, secret, deadline), [&](std::exception_ptr e) {
    failure = e;
    finished = true;
  });
  {
    // Stopping abandons the exchange where it stands; the io_context takes it down with it.
    std::stop_callback onStop(stop, [&ioc] { ioc.stop(); });
    // Returns when the coroutine has ended or onStop has stopped the context. A stop requested
    // beforehand runs the callback as it is constructed, so run() returns at once. The callback is
    // destroyed at the end of this block, before ioc is.
    ioc.run();
  }
  // Without a stop, run() returns only after the completion handler has set finished, so false
  // here means the job was stopped.
  if (!finished) throw ProviderError(ProviderError::Kind::stopped, "The job was stopped.");
  if (!failure) return;
  try {
    // Only system_error is translated; a ProviderError thrown inside the exchange passes through
    // with its own kind and message.
    std::rethrow_exception(failure);
  } catch (const beast::system_error& e) {
    if (e.code() == beast::error::timeout) {
      throw ProviderError(ProviderError::Kind::timeout, "The provider did not finish in time.");
    }
    giveUp(safeProviderMessage("The provider cannot be reached: " + e.code().message(), secret, ""));
  }
}

ProviderReply HttpChatProvider::ask(const nlohmann::json& ask, const Piece& piece,
                                    std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  const Dialect dialect = target_.dialect;
  ProviderPost post;
  post.url = target_.base;
  post.url.target = targetUnder(target_.base, dialectPath(dialect));
  // Invalid UTF-8 in a message is written as the replacement character; by default dump() would
  // throw.
  post.body = dialectBody(dialect, target_.model, systemPrompt(ask.value("context", nlohmann::json())),
                          turnsOf(ask.value("messages", nlohmann::json::array())))
                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Follows whichever credential is really sent, the fixed key or the token fetched below, so that
  // the masking looks for the right one.
  std::string secret = target_.key;
  if (dialect == Dialect::messages) {
    post.headers.emplace_back(messagesVersionHeader, messagesVersion);
    post.headers.emplace_back("accept", "text/event-stream");
  } else {
    post.headers.emplace_back("accept", dialect == Dialect::openAi ? "text/event-stream" : "application/x-ndjson");
  }
  if (target_.token) {
    // Fetching the token spends from the same deadline as the request and ends on the same stop.
    secret = target_.token(deadline, stop);
    post.headers.emplace_back("authorization", "Bearer " + secret);
  } else if (!target_.key.empty()) {
    if (dialect == Dialect::messages) post.headers.emplace_back("x-api-key", target_.key);
    else post.headers.emplace_back("authorization", "Bearer " + target_.key);
  }
  ProviderReply reply;
  const auto reader = dialectReader(dialect, piece, reply, secret);
  postToProvider(post, target_.rule, *reader, secret, deadline, stop);
  // Falls back to the configured model when the reply named none.
  if (reply.model.empty()) reply.model = target_.model;
  return reply;
}

} // namespace server

#include "HttpChatProvider.h"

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
#include <fstream>
#include <sstream>

namespace server {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

namespace {

constexpr std::size_t lineLimit = 4u << 20;   // one JSON line of the reply
constexpr std::size_t failureLimit = 16u << 10; // the body of a refusal, read for its message

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isLoopback(const std::string& host) {
  if (lower(host) == "localhost") return true;
  beast::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  return !ec && address.is_loopback();
}

// The Host field names the authority as the address does: an IPv6 literal in brackets, and the
// port unless it is the scheme's own.
std::string hostField(const ProviderUrl& url) {
  std::string out = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  if (url.port != (url.tls ? "443" : "80")) out += ":" + url.port;
  return out;
}

[[noreturn]] void giveUp(const std::string& message) { throw ProviderError(ProviderError::Kind::failed, message); }

// The reason a provider gives in an "error" value: a text, or an object with a text "message".
std::string reasonOf(const nlohmann::json& error) {
  if (error.is_string()) return error.get<std::string>();
  if (error.is_object() && error.contains("message") && error["message"].is_string()) return error["message"];
  return {};
}

// Reads the reply's JSON lines as they come.
class Lines {
public:
  Lines(const Piece& piece, ProviderReply& reply, std::string_view key) : piece_(piece), reply_(reply), key_(key) {}

  void feed(std::string_view bytes) {
    while (!bytes.empty() && !done_) {
      const std::size_t end = bytes.find('\n');
      pending_.append(bytes.substr(0, end));
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
      take();
    }
    if (pending_.size() > lineLimit) giveUp("The provider sent a line that is too long.");
  }

  // At the end of the body: the last line may lack its line feed.
  void finish() {
    if (!done_) take();
    if (!done_) giveUp("The provider's reply broke off.");
  }

  bool done() const { return done_; }

private:
  void take() {
    std::string line = std::move(pending_);
    pending_.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    const auto parsed = kestrova::parseBoundedJson(line);
    if (!parsed || !parsed->is_object()) giveUp("The provider sent a line that is not JSON.");
    const nlohmann::json& value = *parsed;
    if (value.contains("error")) {
      giveUp(safeProviderMessage(reasonOf(value["error"]), key_, "The provider gave up without a reason."));
    }
    if (value.contains("model") && value["model"].is_string()) reply_.model = value["model"];
    if (value.contains("text") && value["text"].is_string()) piece_(value["text"].get_ref<const std::string&>());
    if (value.value("done", false) == true) done_ = true;
  }

  const Piece& piece_;
  ProviderReply& reply_;
  std::string_view key_;
  std::string pending_;
  bool done_ = false;
};

template <class Stream>
asio::awaitable<void> exchange(Stream& stream, http::request<http::string_body>& req, const Piece& piece,
                               ProviderReply& reply, std::string_view key) {
  co_await http::async_write(stream, req, asio::use_awaitable);
  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  // The reply's length is bounded by the job's own limit and the line limit, not here.
  parser.body_limit(boost::none);
  co_await http::async_read_header(stream, buffer, parser, asio::use_awaitable);
  const unsigned status = parser.get().result_int();
  Lines lines(piece, reply, key);
  std::string refusal;
  char chunk[16 * 1024];
  while (!parser.is_done() && !lines.done()) {
    parser.get().body().data = chunk;
    parser.get().body().size = sizeof chunk;
    beast::error_code ec;
    // Some bytes at a time, so that every piece goes on as soon as it is here.
    co_await http::async_read_some(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec == http::error::need_buffer) ec = {};
    if (ec == beast::error::timeout) throw beast::system_error(ec);
    if (ec) giveUp("The provider's reply broke off.");
    const std::string_view got(chunk, sizeof chunk - parser.get().body().size);
    if (status == 200) {
      lines.feed(got);
    } else {
      refusal.append(got.substr(0, failureLimit - refusal.size()));
      if (refusal.size() >= failureLimit) break;
    }
  }
  if (status != 200) {
    const auto body = kestrova::parseBoundedJson(refusal);
    const std::string reason = body && body->is_object() && body->contains("error") ? reasonOf((*body)["error"]) : std::string();
    giveUp(safeProviderMessage(reason, key, "The provider answered HTTP " + std::to_string(status) + "."));
  }
  lines.finish();
}

asio::awaitable<void> run(const ProviderUrl& url, http::request<http::string_body>& req, const Piece& piece,
                          ProviderReply& reply, std::string_view key, std::chrono::steady_clock::time_point deadline) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  auto found = co_await resolver.async_resolve(url.host, url.port, asio::use_awaitable);
  std::vector<tcp::endpoint> endpoints;
  for (const auto& entry : found) {
    // A name that resolves elsewhere must not carry plain http off this machine.
    if (url.tls || entry.endpoint().address().is_loopback()) endpoints.push_back(entry.endpoint());
  }
  if (endpoints.empty()) giveUp("The provider's address does not resolve to a permitted host.");
  if (!url.tls) {
    beast::tcp_stream stream(executor);
    stream.expires_at(deadline);
    co_await stream.async_connect(endpoints, asio::use_awaitable);
    co_await exchange(stream, req, piece, reply, key);
    co_return;
  }
  asio::ssl::context tls(asio::ssl::context::tls_client);
  tls.set_default_verify_paths();
  tls.set_verify_mode(asio::ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(executor, tls);
  stream.set_verify_callback(asio::ssl::host_name_verification(url.host));
  if (!SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str())) giveUp("TLS setup failed.");
  beast::get_lowest_layer(stream).expires_at(deadline);
  co_await beast::get_lowest_layer(stream).async_connect(endpoints, asio::use_awaitable);
  co_await stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
  co_await exchange(stream, req, piece, reply, key);
}

} // namespace

std::optional<ProviderUrl> parseProviderUrl(std::string_view text) {
  ProviderUrl url;
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = lower(text.substr(0, colon));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  url.tls = scheme == "https";
  std::string_view rest = text.substr(colon + 3);
  const std::size_t pathAt = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, pathAt);
  std::string_view target = rest.substr(pathAt);
  if (authority.find('@') != std::string_view::npos) return std::nullopt; // keys belong in the key file
  if (target.find('#') != std::string_view::npos) target = target.substr(0, target.find('#'));
  std::string_view port;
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
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(port)) > 65535) {
      return std::nullopt;
    }
    url.port = port;
  } else {
    url.port = url.tls ? "443" : "80";
  }
  if (!url.tls && !isLoopback(url.host)) return std::nullopt;
  url.target = target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
  return url;
}

std::string safeProviderMessage(std::string_view message, std::string_view secret, std::string_view fallback) {
  std::string text(message);
  if (!secret.empty()) {
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
      text.replace(at, secret.size(), "***");
    }
  }
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  text = kestrova::browse::clipLine(text, 300);
  return text.empty() ? std::string(fallback) : text;
}

HttpChatProvider::HttpChatProvider(ProviderUrl url, std::string key, std::string model)
    : url_(std::move(url)), key_(std::move(key)), model_(std::move(model)) {}

ProviderReply HttpChatProvider::ask(const nlohmann::json& ask, const Piece& piece,
                                    std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  nlohmann::json body = {{"messages", ask.value("messages", nlohmann::json::array())}};
  if (!model_.empty()) body["model"] = model_;
  if (ask.contains("context")) body["context"] = ask["context"];
  http::request<http::string_body> req{http::verb::post, url_.target, 11};
  req.set(http::field::host, hostField(url_));
  req.set(http::field::content_type, "application/json");
  req.set(http::field::accept, "application/x-ndjson");
  if (!key_.empty()) req.set(http::field::authorization, "Bearer " + key_);
  req.body() = body.dump();
  req.prepare_payload();

  ProviderReply reply;
  std::exception_ptr failure;
  bool finished = false;
  asio::io_context ioc(1);
  asio::co_spawn(ioc, run(url_, req, piece, reply, key_, deadline), [&](std::exception_ptr e) {
    failure = e;
    finished = true;
  });
  {
    // Stopping abandons the exchange where it stands; the io_context takes it down with it.
    std::stop_callback onStop(stop, [&ioc] { ioc.stop(); });
    ioc.run();
  }
  if (!finished) throw ProviderError(ProviderError::Kind::stopped, "The job was stopped.");
  if (!failure) return reply;
  try {
    std::rethrow_exception(failure);
  } catch (const beast::system_error& e) {
    if (e.code() == beast::error::timeout) {
      throw ProviderError(ProviderError::Kind::timeout, "The provider did not finish in time.");
    }
    giveUp(safeProviderMessage("The provider cannot be reached: " + e.code().message(), key_, ""));
  }
}

std::unique_ptr<ChatProvider> chatProviderFrom(const Options& options) {
  if (options.aiUrl.empty()) return nullptr;
  auto url = parseProviderUrl(options.aiUrl);
  if (!url) throw std::runtime_error("the assistant provider's address is not allowed");
  std::string key;
  if (options.aiKeyFile) {
    std::ifstream in(*options.aiKeyFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the assistant provider's key file");
    std::stringstream text;
    text << in.rdbuf();
    key = text.str();
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
  }
  return std::make_unique<HttpChatProvider>(std::move(*url), std::move(key), options.aiModel);
}

} // namespace server

#pragma once
// The provider the server ships: it posts the ask to a configured address and reads the reply as
// it streams back. Plain http is allowed only to this machine; anything else goes over https with
// the peer's certificate checked against the system's roots.
//
// Request: POST, "Content-Type: application/json", "Authorization: Bearer <key>" when a key is
// set, body {"model": …, "messages": […], "context": …} ("model" only when set; the ask's
// messages and context as the member sent them).
// Reply: status 200 and a body of JSON lines (any transfer encoding; chunked as it is written):
//   {"text": "…"}   the next piece of the reply
//   {"model": "…"}  the model that writes it (may share a line with "text")
//   {"error": "…"}  the provider gives up, with its reason ({"error": {"message": "…"}} too)
//   {"done": true}  the reply is whole; a body that ends without it broke off
// Any other status is a failure whose message is the body's "error", or the status.
#include "ChatProvider.h"
#include "Options.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace server {

struct ProviderUrl {
  bool tls = false;
  std::string host;   // without brackets
  std::string port;   // the scheme's port when none is given
  std::string target; // path and query, "/" when empty
};

// The address when it is http to a loopback host (localhost, 127.x.y.z, ::1) or https to any
// host, without user information; none otherwise.
std::optional<ProviderUrl> parseProviderUrl(std::string_view text);

// A provider's message made fit to show: `secret` blanked out wherever it appears, control
// characters made spaces, one line of at most 300 characters; `fallback` when nothing is left.
std::string safeProviderMessage(std::string_view message, std::string_view secret, std::string_view fallback);

class HttpChatProvider : public ChatProvider {
public:
  HttpChatProvider(ProviderUrl url, std::string key, std::string model);
  ProviderReply ask(const nlohmann::json& ask, const Piece& piece, std::chrono::steady_clock::time_point deadline,
                    std::stop_token stop) override;

private:
  ProviderUrl url_;
  std::string key_;
  std::string model_;
};

// The provider the options name, none when they name none. The key is read from its file here,
// once; throws std::runtime_error when the file cannot be read.
std::unique_ptr<ChatProvider> chatProviderFrom(const Options& options);

} // namespace server

#pragma once
// The providers the server ships: one HTTP transport and three dialects of language-model API.
//   messages: the vendor's Messages API, POST {base}/v1/messages, "x-api-key" or a Bearer token,
//             server-sent events (message_start, content_block_delta, message_delta, message_stop,
//             ping, error);
//   openAi:   an OpenAI-compatible service whose base ends in "/v1", POST {base}/chat/completions,
//             Bearer key, server-sent "data:" deltas up to "data: [DONE]";
//   ollama:   any other service, POST {base}/api/chat, JSON lines {message, done}.
// Plain http is allowed only to this machine; anything else goes over https with the peer's
// certificate checked against the system's roots. Redirects are never followed: any status but
// 200 is the provider's refusal.
#include "ChatProvider.h"
#include "ProviderAddress.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
// Whether two addresses reach the same place: scheme, host (case aside) and port alike. A stored
// key belongs to the place it was given for; an address that does not parse reaches no place.
bool sameProviderPlace(std::string_view a, std::string_view b);

// A provider's message made fit to show: `secret` blanked out wherever it appears, control
// characters made spaces, one line of at most 300 characters; `fallback` when nothing is left.
std::string safeProviderMessage(std::string_view message, std::string_view secret, std::string_view fallback);

enum class Dialect { messages, openAi, ollama };

// True when the address's host is `domain` or lies under it (case aside); false for an address
// that does not parse or an empty domain.
bool onDomain(std::string_view url, std::string_view domain);
// The dialect of a stored provider: federated ones and those on the vendor's domain speak the
// Messages API; otherwise a base ending in "/v1" is OpenAI-compatible, anything else Ollama.
Dialect dialectOf(std::string_view baseUrl, bool federated, std::string_view vendorDomain);

// What reads a 200 body as it arrives. feed() gets the bytes in order; finish() runs at the end
// of the body and throws when the body broke off; done() ends the reading early.
class BodyReader {
public:
  virtual ~BodyReader() = default;
  virtual void feed(std::string_view bytes) = 0;
  virtual void finish() = 0;
  virtual bool done() const = 0;
};

struct ProviderPost {
  ProviderUrl url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string contentType = "application/json";
  std::string body;
};

// Posts and hands a 200 body to `reader`; connects only to addresses `rule` permits. Throws
// ProviderError: failed (with the provider's reason, `secret` blanked), timeout at `deadline`,
// stopped when `stop` is requested.
void postToProvider(const ProviderPost& post, const AddressRule& rule, BodyReader& reader, std::string_view secret,
                    std::chrono::steady_clock::time_point deadline, std::stop_token stop);

// Where and how one provider is asked.
struct ProviderTarget {
  ProviderUrl base;
  Dialect dialect = Dialect::ollama;
  std::string model;
  std::string key; // the API key; empty when none
  AddressRule rule = AddressRule::open();
  // Federated providers: the bearer token for the call (throws ProviderError); none otherwise.
  std::function<std::string(std::chrono::steady_clock::time_point deadline, std::stop_token stop)> token;
};

class HttpChatProvider : public ChatProvider {
public:
  explicit HttpChatProvider(ProviderTarget target) : target_(std::move(target)) {}
  ProviderReply ask(const nlohmann::json& ask, const Piece& piece, std::chrono::steady_clock::time_point deadline,
                    std::stop_token stop) override;

private:
  ProviderTarget target_;
};

} // namespace server

#pragma once
// What runs an assistant job: a language-model provider that streams its reply to one ask. The
// server reaches providers only through this interface; HttpChatProvider is the one it ships.
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace server {

// Why a provider gave up. The message is the provider's own, made safe to show a member: no
// keys, no control characters, bounded in length.
class ProviderError : public std::runtime_error {
public:
  enum class Kind { failed, timeout, stopped };
  ProviderError(Kind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
  Kind kind;
};

// What the provider tells about a finished reply besides its text.
struct ProviderReply {
  std::string model; // empty when the provider did not say
};

using Piece = std::function<void(std::string_view utf8)>;

class ChatProvider {
public:
  virtual ~ChatProvider() = default;
  // Streams the reply to one ask (the member's request body: messages, context, …), handing each
  // piece of text to `piece` as it arrives. Blocks the calling thread until the reply is whole;
  // throws ProviderError when the provider fails, when `deadline` passes or when `stop` is
  // requested. What `piece` throws ends the ask and comes out as it is.
  virtual ProviderReply ask(const nlohmann::json& ask, const Piece& piece,
                            std::chrono::steady_clock::time_point deadline, std::stop_token stop) = 0;
};

} // namespace server

#pragma once
// The three dialects' request bodies and stream readers (HttpChatProvider.h names them).
#include "AiPrompt.h"
#include "ChatProvider.h"
#include "HttpChatProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace server {

// The path under the provider's base address.
std::string dialectPath(Dialect dialect);
// The request body: the model, the system prompt and the turns, streaming asked for.
nlohmann::json dialectBody(Dialect dialect, const std::string& model, const std::string& system,
                           const std::vector<ChatTurn>& turns);
// Reads the dialect's stream: text pieces to `piece`, the model's name into `reply`. A line that
// does not parse, an error event or a body without the dialect's end fails with ProviderError,
// `secret` blanked from any message.
std::unique_ptr<BodyReader> dialectReader(Dialect dialect, const Piece& piece, ProviderReply& reply, std::string secret);

// The reason in a provider's error value: a text, or an object with a text "message" (also for
// OAuth refusals: "error_description" beside a text "error").
std::string reasonOf(const nlohmann::json& body);

} // namespace server

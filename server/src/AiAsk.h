#pragma once
// What joins a member's ask to the stores: the provider a stored record stands for, and the answer
// a finished job gives (its proposal taken out of the reply, the exchange saved in the chat).
#include "AiChats.h"
#include "AiProviders.h"
#include "ChatProvider.h"
#include "Federation.h"
#include "Options.h"

#include <memory>

namespace server {

// The provider of a stored record: its dialect from its address, a member's own under the outward
// address rule, a federated one with tokens traded for its owner's subject (or the shared one).
// None when its address no longer passes the URL rule.
std::unique_ptr<ChatProvider> chatProviderFor(const ProviderRecord& record, const Options& options, Federation& federation);

// The answer of a finished job: reply (without the proposal's block), ddl, operations, dropped,
// model and, when the ask names a chat, chat {chatId, userTurn, answerTurn} of the saved exchange.
nlohmann::json finishAnswer(AiChats& chats, const std::string& memberId, const nlohmann::json& ask, std::string reply,
                            const std::string& model);

// The vendor's domain: the host of its API address without the first label.
std::string vendorDomain(const Options& options);

} // namespace server

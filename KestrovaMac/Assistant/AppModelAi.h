#pragma once
// What the assistant's chat panel asks of a window: the core's suggested questions, the diagram's
// context, answer markdown and proposal cards, the chat job through the account's client, and
// applying a proposal as one undo entry. The decorating ones never throw; aiContext and aiChat
// throw why a question cannot go. Free functions over the window model, so that the model's
// header stays as it is.
#include "Window/AppModel.h"

#include "KestrovaServer/KestrovaClient.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stop_token>

namespace AppModelAi {

QCoro::Task<QStringList> aiSuggestions(AppModel& model, std::optional<QString> diagram);
QCoro::Task<nlohmann::json> aiContext(AppModel& model, QString diagram);
// The answer's markdown as block objects (one plain paragraph when the core cannot read it).
QCoro::Task<nlohmann::json> markdown(AppModel& model, QString text);
QCoro::Task<std::optional<nlohmann::json>> proposalCard(AppModel& model, nlohmann::json proposal);
QCoro::Task<nlohmann::json> aiChat(AppModel& model, nlohmann::json body, KestrovaClient::AiProgressHandler progress,
                                   std::stop_token stop = {});
// Applies a proposal to the diagram shown; answers the result line in every case.
QCoro::Task<QString> applyProposal(AppModel& model, nlohmann::json proposal);

} // namespace AppModelAi

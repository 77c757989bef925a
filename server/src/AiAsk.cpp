/*
 * Makes a provider that can be asked out of a stored record, and a client's answer out of a raw
 * reply. The record's owner and federation decide the address rule and the credentials. A finished
 * reply loses its proposal first; then, if the ask carries a chat object, question and answer are
 * saved as one exchange. Text fields of the ask are read leniently: a missing or wrongly typed one
 * counts as empty.
 */
#include "AiAsk.h"

#include "AiPrompt.h"
#include "HttpChatProvider.h"
#include "SearchText.h"

namespace server {
namespace {

constexpr std::size_t titleChars = 100;

std::string textOf(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The question: the last message of the member's.
const nlohmann::json* questionOf(const nlohmann::json& ask) {
  const auto messages = ask.find("messages");
  if (messages == ask.end() || !messages->is_array()) return nullptr;
  // Searched from the end, so for user, assistant, user the third message is the question. The
  // pointer leads into `ask` and holds only while that object lives unchanged.
  for (auto it = messages->rbegin(); it != messages->rend(); ++it) {
    if (it->is_object() && textOf(*it, "role") == "user") return &*it;
  }
  return nullptr;
}

// The attachments as a saved chat keeps them: pictures without their data.
nlohmann::json keptAttachments(const nlohmann::json& message) {
  nlohmann::json kept = nlohmann::json::array();
  const auto list = message.find("attachments");
  if (list == message.end() || !list->is_array()) return kept;
  for (const auto& a : *list) {
    if (!a.is_object()) continue;
    nlohmann::json copy = a;
    copy.erase("data");
    kept.push_back(std::move(copy));
  }
  return kept;
}

} // namespace

std::string vendorDomain(const Options& options) {
  const auto url = parseProviderUrl(options.aiVendorUrl);
  if (!url) return {};
  // Drops only the first label: api.example.com gives example.com, and a.b.example.com gives
  // b.example.com.
  const std::size_t dot = url->host.find('.');
  // A host of two labels is the domain itself.
  if (dot == std::string::npos || url->host.find('.', dot + 1) == std::string::npos) return url->host;
  return url->host.substr(dot + 1);
}

std::unique_ptr<ChatProvider> chatProviderFor(const ProviderRecord& record, const Options& options, Federation& federation) {
  auto base = parseProviderUrl(record.baseUrl);
  // A null result is a normal outcome that AiJobs::runClaimed turns into a failed job.
  if (!base) return nullptr;
  ProviderTarget target;
  target.base = std::move(*base);
  target.dialect = dialectOf(record.baseUrl, record.federation.has_value(), vendorDomain(options));
  target.model = record.model;
  target.key = record.key;
  // A record without an owner is a shared one and gets the open rule.
  target.rule = record.ownerId ? AddressRule::outward(options.aiAllowHosts) : AddressRule::open();
  if (record.federation) {
    const FederationIds ids = *record.federation;
    const std::string subject = record.ownerId ? Federation::memberSubject(*record.ownerId) : Federation::sharedSubject();
    // A federated request must go out with the traded token alone, so a stored key is dropped.
    target.key.clear();
    // The ids and the subject are copied, but the federation is held by reference: it must outlive
    // the provider and the jobs that use it. The token is obtained when asked for, within the
    // caller's deadline and stop token.
    target.token = [&federation, ids, subject](std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
      return federation.accessToken(ids, subject, deadline, stop);
    };
  }
  return std::make_unique<HttpChatProvider>(std::move(target));
}

nlohmann::json finishAnswer(AiChats& chats, const std::string& memberId, const nlohmann::json& ask, std::string reply,
                            const std::string& model) {
  // Takes the proposal's block out of `reply` itself, so it must run before the reply is put into
  // the answer or the saved turn.
  const Proposal proposal = takeProposal(reply);
  nlohmann::json answer = {{"reply", reply},
                           {"ddl", proposal.ddl},
                           {"operations", proposal.operations},
                           {"dropped", proposal.dropped}};
  if (!model.empty()) answer["model"] = model;
  const auto chat = ask.find("chat");
  if (chat == ask.end() || !chat->is_object()) return answer;

  const nlohmann::json* question = questionOf(ask);
  const std::string content = question ? textOf(*question, "content") : std::string();
  ChatTurnRecord asked{"user", content, {{"attachments", question ? keptAttachments(*question) : nlohmann::json::array()}}};
  nlohmann::json answerBody = nlohmann::json::object();
  if (proposal.any()) {
    answerBody["proposal"] = {{"ddl", proposal.ddl}, {"operations", proposal.operations}, {"dropped", proposal.dropped}};
  }
  if (!model.empty()) answerBody["model"] = model;
  ChatTurnRecord answered{"assistant", reply, std::move(answerBody)};

  std::string title = kestrova::browse::clipLine(content, titleChars);
  // A question of pictures alone has no text, so the chat takes the name of its first attachment.
  if (title.empty() && !asked.body["attachments"].empty()) title = textOf(asked.body["attachments"][0], "name");
  const auto chatId = chat->find("chatId");
  std::optional<std::string> into;
  if (chatId != chat->end() && chatId->is_string()) into = chatId->get<std::string>();
  auto saved = chats.record(memberId, into, textOf(*chat, "projectKey"), textOf(*chat, "diagramId"), title, asked, answered);
  // The chat went while the job ran: the exchange starts a new one rather than being lost.
  if (!saved) saved = chats.record(memberId, std::nullopt, textOf(*chat, "projectKey"), textOf(*chat, "diagramId"), title, asked, answered);
  // `saved` is set by now: record() gives none only when it is handed a chat id it cannot match,
  // and the retry hands it no id.
  answer["chat"] = {{"chatId", saved->chatId}, {"userTurn", saved->userTurn}, {"answerTurn", saved->answerTurn}};
  return answer;
}

} // namespace server

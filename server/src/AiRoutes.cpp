#include "AiRoutes.h"

#include "AiAsk.h"
#include "AiJobs.h"
#include "ApiError.h"
#include "App.h"
#include "JobQueue.h"
#include "Later.h"
#include "Log.h"

#include <cstdio>

#include <map>

namespace server {
namespace {

// The HTTP status of each assistant code; the texts are in the message table.
int aiStatus(const std::string& code) {
  static const std::map<std::string_view, int> statuses{
      {"AI_UNAVAILABLE", 503}, {"AI_BUSY", 429},           {"AI_TOO_MANY_JOBS", 429}, {"AI_PROVIDER_FAILED", 502},
      {"AI_REPLY_TOO_LARGE", 502}, {"AI_TIMEOUT", 504}, {"AI_STOPPED", 503},
  };
  return statuses.at(code);
}

// The refusal of an assistant code in the caller's language, with the provider's own words after
// the server's when there are any.
ApiError aiError(const std::string& code, const std::string& providerMessage, Lang lang) {
  std::string text = message(code, lang);
  if (!providerMessage.empty()) text += " " + providerMessage;
  return ApiError(aiStatus(code), code, text);
}

// UTF-8 text longer than `most` code points.
bool longer(const std::string& text, std::size_t most) {
  std::size_t points = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++points > most) return true;
  }
  return false;
}

// The chat the ask is to be saved in: none for an ask without a chat record, an empty id for a new
// chat.
std::optional<std::string> checkAsk(const nlohmann::json& ask) {
  const auto bad = [] { return ApiError(400, "BAD_REQUEST"); };
  const auto messages = ask.find("messages");
  if (messages == ask.end() || !messages->is_array() || messages->empty()) throw bad();
  for (const auto& m : *messages) {
    if (!m.is_object() || !m.contains("role") || !m["role"].is_string() || !m.contains("content") ||
        !m["content"].is_string() || longer(m["content"], aiContentLimit)) {
      throw bad();
    }
    if (m.contains("attachments") && !m["attachments"].is_array()) throw bad();
  }
  optionalString(ask, "providerId");
  const auto chat = ask.find("chat");
  if (chat == ask.end() || chat->is_null()) return std::nullopt;
  if (!chat->is_object()) throw bad();
  if (auto id = optionalString(*chat, "chatId")) return id;
  // A new chat is filed under its project key and diagram.
  for (const char* key : {"projectKey", "diagramId"}) {
    if (requireString(*chat, key).size() > aiPlaceLimit) throw bad();
  }
  return std::string();
}

// A non-negative count from the query; `fallback` when absent.
std::size_t countParam(const Call& call, std::string_view name, std::size_t fallback) {
  const auto text = call.queryValue(name);
  if (!text) return fallback;
  const auto value = parseInteger(*text);
  if (!value || *value < 0) throw ApiError(400, "BAD_REQUEST");
  return std::size_t(*value);
}

} // namespace

namespace {

// What ends a job: the chat record with the question and the reply.
AiJobs::Finish finishFor(App& app, const std::string& memberId, nlohmann::json kept) {
  return [&app, memberId, kept = std::move(kept)](const std::string& reply, const std::string& model) {
    return finishAnswer(app.aiChats(), memberId, kept, reply, model);
  };
}

// The provider the member may use for the ask; none when it is not theirs to use or cannot be
// reached from here.
std::unique_ptr<ChatProvider> providerFor(App& app, const std::string& memberId, const nlohmann::json& ask) {
  const auto record = app.aiProviders().usable(memberId, ask.value("providerId", std::string()));
  if (!record) return nullptr;
  return chatProviderFor(*record, app.options(), app.federation());
}

} // namespace

Result startAiJob(App& app, Call& call) {
  nlohmann::json ask = call.object();
  const std::optional<std::string> chat = checkAsk(ask);
  const std::string& memberId = call.member->id;
  if (chat && !chat->empty() && !app.aiChats().owns(memberId, *chat)) throw ApiError(404, "NOT_FOUND");
  const auto record = app.aiProviders().usable(memberId, ask.value("providerId", std::string()));
  if (!record) throw ApiError(403, "FORBIDDEN");
  auto provider = chatProviderFor(*record, app.options(), app.federation());
  if (!provider) throw aiError("AI_UNAVAILABLE", "", call.lang);
  // The end needs only the chat record and the question, not the pictures of the whole history.
  nlohmann::json kept = {{"chat", ask.value("chat", nlohmann::json())}, {"messages", nlohmann::json::array()}};
  for (auto it = ask["messages"].rbegin(); it != ask["messages"].rend(); ++it) {
    if ((*it)["role"] == "user") {
      kept["messages"].push_back(*it);
      break;
    }
  }
  try {
    if (app.db().shared()) {
      // Whichever process has room runs it, with a provider of its own.
      const nlohmann::json payload = {{"ask", std::move(ask)}, {"kept", std::move(kept)}};
      return {200, {{"jobId", app.aiJobs().enqueue(app.jobs(), memberId, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))}}};
    }
    return {200, {{"jobId", app.aiJobs().start(memberId, std::move(ask), std::move(provider), finishFor(app, memberId, std::move(kept)))}}};
  } catch (const ApiError& e) {
    throw aiError(e.code, "", call.lang);
  }
}

void runQueuedAiJob(App& app, const ClaimedJob& job) {
  auto payload = nlohmann::json::parse(job.payload, nullptr, false);
  if (!payload.is_object()) payload = nlohmann::json::object();
  nlohmann::json ask = payload.value("ask", nlohmann::json::object());
  std::unique_ptr<ChatProvider> provider;
  try {
    provider = providerFor(app, job.memberId, ask);
  } catch (const std::exception& e) {
    logLine("assistant job %s: %s", job.id.c_str(), e.what());
  }
  const std::string id = job.id;
  app.aiJobs().runClaimed(id, job.memberId, std::move(ask), std::move(provider),
                          finishFor(app, job.memberId, payload.value("kept", nlohmann::json::object())),
                          [&app, id] { app.jobs().end(id, ""); });
}

Result pollAiJob(App& app, Call& call) {
  const std::size_t have = countParam(call, "have", 0);
  auto waitMs = std::min<std::size_t>(countParam(call, "wait", 0), pollWaitMostMs);
  const std::shared_ptr<AiJob> job = app.aiJobs().find(call.member->id, call.params[0]);
  if (!job) throw ApiError(404, "NOT_FOUND");
  // A job another process runs is read from the store as it stands: the poll waits a moment and
  // answers, and the client asks again.
  if (!app.aiJobs().runsHere(call.params[0])) waitMs = std::min<std::size_t>(waitMs, remotePollWaitMs);
  auto answer = [&app, job, have, lang = call.lang]() -> Result {
    AiJob::Poll poll = job->poll(have, app.now());
    if (poll.failure) throw aiError(poll.failure->code, poll.failure->message, lang);
    return {200, std::move(poll.data)};
  };
  if (waitMs == 0) return answer();
  Result parked;
  parked.later = std::make_shared<Later>(Later{
      std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs),
      [job, have](const std::shared_ptr<Wake>& wake) { job->watch(have, wake); },
      std::move(answer),
  });
  return parked;
}

} // namespace server

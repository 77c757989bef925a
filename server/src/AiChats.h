#pragma once
// Members' saved chats with the assistant: each under the project key and diagram id its
// questions came with, its turns numbered from 1. A chat is its member's alone; every operation
// names the member, and another member's chat is as good as absent.
#include "Clock.h"
#include "Database.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace server {

struct ChatTurnRecord {
  std::string role;
  std::string content;
  nlohmann::json body; // an object
};

struct SavedExchange {
  std::string chatId;
  std::int64_t userTurn = 0;
  std::int64_t answerTurn = 0;
};

class AiChats {
public:
  // Chats listed and turns answered at most, the newest.
  static constexpr int listLimit = 200;

  AiChats(Database& db, NowMs now);

  bool owns(const std::string& memberId, const std::string& chatId);
  // The project key of the member's chat; none when the member has no such chat.
  std::optional<std::string> projectOf(const std::string& memberId, const std::string& chatId);
  // Appends a question and its answer to the member's chat, or to a new one titled `title` under
  // the project key and diagram when `chatId` is none. None when the chat is not the member's (any
  // more).
  std::optional<SavedExchange> record(const std::string& memberId, const std::optional<std::string>& chatId,
                                      const std::string& projectKey, const std::string& diagramId, const std::string& title,
                                      const ChatTurnRecord& question, const ChatTurnRecord& answer);
  // {items: [{chatId, title, modifiedOn, turns}]}, newest first.
  nlohmann::json list(const std::string& memberId, const std::string& projectKey, const std::string& diagramId);
  // {items: [{turn, role, content, at, body}]} in order; none when the chat is not the member's.
  std::optional<nlohmann::json> turns(const std::string& memberId, const std::string& chatId);
  bool remove(const std::string& memberId, const std::string& chatId);
  // Records what became of an answer's proposal; false when the chat is not the member's or has no
  // answer numbered `n`.
  bool setApplied(const std::string& memberId, const std::string& chatId, std::int64_t n, const std::string& applied);

private:
  Database& db_;
  NowMs now_;
};

} // namespace server

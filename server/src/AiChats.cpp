/*
 * Keeps each chat as a row of ai_chats and its messages as numbered rows of ai_turns, two for each
 * exchange. Every public method holds the database lock for its whole work and matches the
 * member's id, so a foreign chat behaves like a missing one. turns and setApplied call owns while
 * they hold the lock, so the same thread must be able to take it again.
 */
#include "AiChats.h"

#include "JsonDepth.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

namespace server {
namespace {

// Replaces invalid UTF-8 instead of throwing, as dump does by default; one bad byte in a reply
// would otherwise lose the whole exchange.
std::string dump(const nlohmann::json& value) { return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The caller holds the lock and the transaction, and has made sure that the chat exists and `n` is
// free.
void insertTurn(Database& db, const std::string& chatId, std::int64_t n, const ChatTurnRecord& t, std::int64_t at) {
  db.prepare("INSERT INTO ai_turns (chat_id, n, role, content, at, body) VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, chatId)
      .bind(2, n)
      .bind(3, t.role)
      .bind(4, t.content)
      .bind(5, at)
      .bind(6, dump(t.body))
      .run();
}

} // namespace

AiChats::AiChats(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

bool AiChats::owns(const std::string& memberId, const std::string& chatId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT 1 FROM ai_chats WHERE id = ? AND member_id = ?");
  s.bind(1, chatId).bind(2, memberId);
  return s.step();
}

std::optional<std::string> AiChats::projectOf(const std::string& memberId, const std::string& chatId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT project_key FROM ai_chats WHERE id = ? AND member_id = ?");
  s.bind(1, chatId).bind(2, memberId);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

std::optional<SavedExchange> AiChats::record(const std::string& memberId, const std::optional<std::string>& chatId,
                                             const std::string& projectKey, const std::string& diagramId,
                                             const std::string& title, const ChatTurnRecord& question,
                                             const ChatTurnRecord& answer) {
  auto lock = db_.lock();
  // The chat row, its exchange count and both turns belong together, so they go in as one
  // transaction. The early return for a chat that is not the member's comes before the first
  // write.
  Transaction t(db_);
  const std::int64_t now = now_();
  SavedExchange saved;
  std::int64_t last = 0;
  if (chatId) {
    // One query answers two questions: a row comes back only if the chat is the member's, and its
    // value is the highest turn number, 0 when there are no turns.
    auto s = db_.prepare("SELECT (SELECT coalesce(max(n), 0) FROM ai_turns WHERE chat_id = c.id) FROM ai_chats c "
                         "WHERE id = ? AND member_id = ?");
    s.bind(1, *chatId).bind(2, memberId);
    if (!s.step()) return std::nullopt;
    last = s.integer(0);
    saved.chatId = *chatId;
    // The new modified_at also moves the chat to the front of list().
    db_.prepare("UPDATE ai_chats SET exchanges = exchanges + 1, modified_at = ? WHERE id = ?").bind(1, now).bind(2, *chatId).run();
  } else {
    saved.chatId = "c" + Wire::hex(Wire::randomBytes(12));
    db_.prepare("INSERT INTO ai_chats (id, member_id, project_key, diagram_id, title, exchanges, created_at, modified_at) "
                "VALUES (?, ?, ?, ?, ?, 1, ?, ?)")
        .bind(1, saved.chatId)
        .bind(2, memberId)
        .bind(3, projectKey)
        .bind(4, diagramId)
        .bind(5, title)
        .bind(6, now)
        .bind(7, now)
        .run();
  }
  // A new chat gets turns 1 and 2; a chat whose last turn is 4 gets 5 and 6.
  saved.userTurn = last + 1;
  saved.answerTurn = last + 2;
  insertTurn(db_, saved.chatId, saved.userTurn, question, now);
  insertTurn(db_, saved.chatId, saved.answerTurn, answer, now);
  t.commit();
  return saved;
}

nlohmann::json AiChats::list(const std::string& memberId, const std::string& projectKey, const std::string& diagramId) {
  auto lock = db_.lock();
  // rowid settles the order of chats changed in the same millisecond, the later created first.
  auto s = db_.prepare("SELECT id, title, modified_at, exchanges FROM ai_chats WHERE member_id = ? AND project_key = ? "
                       "AND diagram_id = ? ORDER BY modified_at DESC, rowid DESC LIMIT ?");
  s.bind(1, memberId).bind(2, projectKey).bind(3, diagramId).bind(4, std::int64_t(listLimit));
  nlohmann::json items = nlohmann::json::array();
  while (s.step()) {
    // "turns" here counts exchanges, not rows of ai_turns: a chat with turns 1 to 4 reports 2.
    items.push_back({{"chatId", s.text(0)}, {"title", s.text(1)}, {"modifiedOn", isoTimeMs(s.integer(2))}, {"turns", s.integer(3)}});
  }
  return {{"items", std::move(items)}};
}

std::optional<nlohmann::json> AiChats::turns(const std::string& memberId, const std::string& chatId) {
  auto lock = db_.lock();
  // The query below filters by chat alone, so this check is what keeps other members out.
  if (!owns(memberId, chatId)) return std::nullopt;
  // The newest turns, answered oldest first.
  auto s = db_.prepare("SELECT n, role, content, at, body FROM (SELECT * FROM ai_turns WHERE chat_id = ? "
                       "ORDER BY n DESC LIMIT ?) AS newest ORDER BY n");
  // The inner query picks the newest 200 and the outer one puts them in order: of 250 turns, 51 to
  // 250 are answered.
  s.bind(1, chatId).bind(2, std::int64_t(listLimit));
  nlohmann::json items = nlohmann::json::array();
  while (s.step()) {
    // A body that cannot be read becomes an empty object, so one bad row does not make the whole
    // chat unreadable.
    auto body = kestrova::parseBoundedJson(s.text(4));
    items.push_back({{"turn", s.integer(0)},
                     {"role", s.text(1)},
                     {"content", s.text(2)},
                     {"at", isoTimeMs(s.integer(3))},
                     {"body", body && body->is_object() ? std::move(*body) : nlohmann::json::object()}});
  }
  return nlohmann::json{{"items", std::move(items)}};
}

bool AiChats::remove(const std::string& memberId, const std::string& chatId) {
  auto lock = db_.lock();
  db_.prepare("DELETE FROM ai_chats WHERE id = ? AND member_id = ?").bind(1, chatId).bind(2, memberId).run();
  // Refers to the delete just run, so the lock has to cover both statements.
  return db_.changes() > 0;
}

bool AiChats::setApplied(const std::string& memberId, const std::string& chatId, std::int64_t n, const std::string& applied) {
  auto lock = db_.lock();
  if (!owns(memberId, chatId)) return false;
  // The role is part of the match, so the number of a question gives false.
  auto s = db_.prepare("SELECT body FROM ai_turns WHERE chat_id = ? AND n = ? AND role = 'assistant'");
  s.bind(1, chatId).bind(2, n);
  if (!s.step()) return false;
  auto body = kestrova::parseBoundedJson(s.text(0));
  nlohmann::json value = body && body->is_object() ? std::move(*body) : nlohmann::json::object();
  // Only this key changes; the proposal and model in the body stay. A second call overwrites the
  // first outcome.
  value["applied"] = applied;
  db_.prepare("UPDATE ai_turns SET body = ? WHERE chat_id = ? AND n = ?").bind(1, dump(value)).bind(2, chatId).bind(3, n).run();
  return true;
}

} // namespace server

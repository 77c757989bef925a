#pragma once
// What each member keeps on the server besides projects: tags on projects, the recent list and
// the settings (trash retention, notice e-mail, language).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

struct MemberSettings {
  std::int64_t trashDays = 30;
  bool notifyMail = true;
  std::optional<std::string> lang;
};

struct RecentRow {
  std::string projectId;
  std::int64_t openedAt = 0;
  bool pinned = false;
};

// Tags as stored: trimmed, blanks and repeats dropped, in the order given; at most 20 of at most
// 40 characters. BAD_REQUEST for a list that is not all strings.
std::vector<std::string> normalizeTags(const nlohmann::json& tags);
// A language code of letters with an optional region: "ko", "en", "zh-Hant", "pt_BR".
bool langAcceptable(std::string_view lang);

class MemberLists {
public:
  explicit MemberLists(Database& db) : db_(db) {}

  MemberSettings settings(std::string_view memberId);
  void putSettings(std::string_view memberId, const MemberSettings& settings);

  // The member's tags on a project; none when the member never set any.
  std::optional<std::vector<std::string>> tags(std::string_view projectId, std::string_view memberId);
  void setTags(std::string_view projectId, std::string_view memberId, const std::vector<std::string>& tags);

  // Newest first, pinned ones first of all; at most `most`.
  std::vector<RecentRow> recent(std::string_view memberId, int most);
  void opened(std::string_view memberId, std::string_view projectId, std::int64_t at);
  void pin(std::string_view memberId, std::string_view projectId, bool pinned, std::int64_t at);
  void forget(std::string_view memberId, std::string_view projectId);
  void clear(std::string_view memberId);

private:
  Database& db_;
};

} // namespace server

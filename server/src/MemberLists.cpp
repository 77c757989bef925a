/*
 * Checks and stores what a member keeps beside projects: settings, tags and the recent list. The
 * free functions normalizeTags and langAcceptable judge input on their own; the MemberLists
 * methods store what they are given without calling them, so callers check first. Each method
 * takes the database lock for its whole run. Writes are upserts on the member, or on member and
 * project, so a first write and a later one take the same path.
 */
#include "MemberLists.h"

#include "ApiError.h"
#include "Database.h"

#include <algorithm>
#include <cctype>

namespace server {

using nlohmann::json;

namespace {

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so a Korean syllable of
// three bytes counts as one.
std::size_t codePoints(std::string_view s) {
  return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

} // namespace

std::vector<std::string> normalizeTags(const json& tags) {
  if (!tags.is_array()) throw ApiError(400, "BAD_REQUEST");
  std::vector<std::string> out;
  for (const json& t : tags) {
    if (!t.is_string()) throw ApiError(400, "BAD_REQUEST");
    const std::string tag = trimmed(t.get<std::string>());
    // Blanks and repeats are skipped after trimming, so " a" and "a" are one tag. The comparison
    // is exact: "A" and "a" both stay.
    if (tag.empty() || std::find(out.begin(), out.end(), tag) != out.end()) continue;
    if (codePoints(tag) > 40 || std::any_of(tag.begin(), tag.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
      throw ApiError(400, "BAD_REQUEST");
    }
    out.push_back(tag);
  }
  // Checked after repeats are dropped: 25 given tags with 6 repeats leave 19 and pass.
  if (out.size() > 20) throw ApiError(400, "BAD_REQUEST");
  return out;
}

// "zh-Hant" stops at i = 2 and leaves the region "Hant", which passes. "en-" fails for its empty
// region, and "zh-Hant-TW" fails because the region may hold no second separator.
bool langAcceptable(std::string_view lang) {
  if (lang.size() < 2 || lang.size() > 16) return false;
  std::size_t i = 0;
  while (i < lang.size() && std::isalpha(static_cast<unsigned char>(lang[i]))) ++i;
  if (i < 2 || i > 3) return false;
  if (i == lang.size()) return true;
  if (lang[i] != '-' && lang[i] != '_') return false;
  const std::string_view region = lang.substr(i + 1);
  return region.size() >= 2 && std::all_of(region.begin(), region.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

MemberSettings MemberLists::settings(std::string_view memberId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT trash_days, notify_mail, lang FROM member_settings WHERE member_id = ?");
  s.bind(1, memberId);
  // A member without a row gets the defaults of MemberSettings: 30 days, mail on, no language.
  // Nothing is written for them.
  if (!s.step()) return {};
  return {s.integer(0), s.integer(1) != 0, s.maybeText(2)};
}

// Replaces the whole row, so a caller that changes one setting must pass the current values of the
// others too.
void MemberLists::putSettings(std::string_view memberId, const MemberSettings& m) {
  auto lock = db_.lock();
  db_.prepare("INSERT INTO member_settings (member_id, trash_days, notify_mail, lang) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (member_id) DO UPDATE SET trash_days = excluded.trash_days, notify_mail = excluded.notify_mail, "
              "lang = excluded.lang")
      .bind(1, memberId)
      .bind(2, m.trashDays)
      .bind(3, std::int64_t(m.notifyMail))
      .bind(4, m.lang)
      .run();
}

std::optional<std::vector<std::string>> MemberLists::tags(std::string_view projectId, std::string_view memberId) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT tags FROM tags WHERE project_id = ? AND member_id = ?");
  s.bind(1, projectId).bind(2, memberId);
  // No row differs from a stored empty list: the first gives nullopt, the second an empty vector.
  if (!s.step()) return std::nullopt;
  return json::parse(s.text(0)).get<std::vector<std::string>>();
}

void MemberLists::setTags(std::string_view projectId, std::string_view memberId, const std::vector<std::string>& tags) {
  auto lock = db_.lock();
  db_.prepare("INSERT INTO tags (project_id, member_id, tags) VALUES (?, ?, ?) "
              "ON CONFLICT (project_id, member_id) DO UPDATE SET tags = excluded.tags")
      .bind(1, projectId)
      .bind(2, memberId)
      .bind(3, json(tags).dump())
      .run();
}

std::vector<RecentRow> MemberLists::recent(std::string_view memberId, int most) {
  auto lock = db_.lock();
  // The project id settles equal times, so the order stays the same from call to call.
  auto s = db_.prepare("SELECT project_id, opened_at, pinned FROM recent WHERE member_id = ? "
                       "ORDER BY pinned DESC, opened_at DESC, project_id LIMIT ?");
  s.bind(1, memberId).bind(2, std::int64_t(most));
  std::vector<RecentRow> out;
  while (s.step()) out.push_back({s.text(0), s.integer(1), s.integer(2) != 0});
  return out;
}

void MemberLists::opened(std::string_view memberId, std::string_view projectId, std::int64_t at) {
  auto lock = db_.lock();
  // On a conflict only the time changes, so opening a pinned project keeps its pin. The delete
  // below counts and removes unpinned rows only; pinned ones never use up the hundred.
  db_.prepare("INSERT INTO recent (member_id, project_id, opened_at, pinned) VALUES (?, ?, ?, 0) "
              "ON CONFLICT (member_id, project_id) DO UPDATE SET opened_at = excluded.opened_at")
      .bind(1, memberId)
      .bind(2, projectId)
      .bind(3, at)
      .run();
  // The list stays short: unpinned entries beyond the newest hundred go.
  db_.prepare("DELETE FROM recent WHERE member_id = ?1 AND pinned = 0 AND project_id NOT IN "
              "(SELECT project_id FROM recent WHERE member_id = ?1 AND pinned = 0 ORDER BY opened_at DESC LIMIT 100)")
      .bind(1, memberId)
      .run();
}

void MemberLists::pin(std::string_view memberId, std::string_view projectId, bool pinned, std::int64_t at) {
  auto lock = db_.lock();
  // `at` counts only when the project was not in the list yet. For an existing row the opening
  // time stays, so unpinning puts it back at its old place by time.
  db_.prepare("INSERT INTO recent (member_id, project_id, opened_at, pinned) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (member_id, project_id) DO UPDATE SET pinned = excluded.pinned")
      .bind(1, memberId)
      .bind(2, projectId)
      .bind(3, at)
      .bind(4, std::int64_t(pinned))
      .run();
}

void MemberLists::forget(std::string_view memberId, std::string_view projectId) {
  auto lock = db_.lock();
  // Removes pinned rows too; a later opening adds the project again without its pin.
  db_.prepare("DELETE FROM recent WHERE member_id = ? AND project_id = ?").bind(1, memberId).bind(2, projectId).run();
}

void MemberLists::clear(std::string_view memberId) {
  auto lock = db_.lock();
  db_.prepare("DELETE FROM recent WHERE member_id = ?").bind(1, memberId).run();
}

} // namespace server

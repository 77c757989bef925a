/*
 * Finds active members by the start of their login id or any part of their name, with the typed
 * text escaped so that it matches only itself.
 */
#include "MemberSearch.h"

#include "Database.h"

namespace server {

std::string likeLiteral(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The backslash is escaped too, as it is the escape character itself: "a_b" becomes "a\_b".
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::vector<FoundMember> searchMembers(Database& db, std::string_view text, std::string_view callerId, int most) {
  const std::string literal = likeLiteral(text);
  auto lock = db.lock();
  // The LIKE in ORDER BY yields 1 or 0, so DESC puts login-id matches first.
  auto s = db.prepare("SELECT login_id, name FROM members WHERE status = 'ACTIVE' AND id <> ?1 "
                      "AND (login_id LIKE ?2 ESCAPE '\\' OR name LIKE ?3 ESCAPE '\\') "
                      "ORDER BY login_id LIKE ?2 ESCAPE '\\' DESC, name, login_id LIMIT ?4");
  s.bind(1, callerId).bind(2, literal + "%").bind(3, "%" + literal + "%").bind(4, std::int64_t(most));
  std::vector<FoundMember> out;
  while (s.step()) out.push_back({s.text(0), s.text(1)});
  return out;
}

} // namespace server

/*
 * Works on the members table for administrators: it lists accounts page by page, changes their
 * status and makes temporary passwords. The status change and the reset check share statusAndRole,
 * which turns an unknown id into NOT_FOUND, and refuseSelfOrLeft, which turns away accounts that
 * left and the caller's own. Functions that touch the database take its lock first and hold it to
 * the end, so no other thread that takes the lock can come between a check and the write that
 * rests on it.
 */
#include "MemberAdmin.h"

#include "ApiError.h"
#include "Clock.h"
#include "Database.h"
#include "MemberSearch.h"
#include "Members.h"

#include "KestrovaWire/Random.h"

namespace server {
namespace {

constexpr const char* statuses[] = {"ACTIVE", "LOCKED", "LEFT"};

// The member's status and role, or NOT_FOUND.
std::pair<std::string, std::string> statusAndRole(Database& db, const std::string& memberId) {
  auto s = db.prepare("SELECT status, role FROM members WHERE id = ?");
  s.bind(1, memberId);
  if (!s.step()) throw ApiError(404, "NOT_FOUND");
  return {s.text(0), s.text(1)};
}

// LEFT is tested first, so a caller whose own account has left gets MEMBER_LEFT, not SELF_REFUSED.
void refuseSelfOrLeft(const std::string& callerId, const std::string& memberId, const std::string& status) {
  if (status == "LEFT") throw ApiError(409, "MEMBER_LEFT");
  if (callerId == memberId) throw ApiError(409, "SELF_REFUSED");
}

} // namespace

nlohmann::json listMembers(Database& db, const MemberQuery& query) {
  // Every field matched with one pattern; LIKE ignores the case of ASCII letters.
  const std::string pattern = "%" + likeLiteral(query.q) + "%";
  constexpr const char* match =
      "(?1 = '' OR login_id LIKE ?2 ESCAPE '\\' OR email LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\')";
  auto lock = db.lock();
  nlohmann::json counts = nlohmann::json::object();
  for (const char* status : statuses) counts[status] = 0;
  {
    // query.status plays no part in this count, so the other statuses keep their numbers while the
    // list shows only one.
    auto s = db.prepare(std::string("SELECT status, count(*) FROM members WHERE ") + match + " GROUP BY status");
    s.bind(1, query.q).bind(2, pattern);
    while (s.step()) counts[s.text(0)] = s.integer(1);
  }
  std::int64_t total = 0;
  // With 12 ACTIVE, 3 LOCKED and 1 LEFT matching, an empty status gives 16 and "LOCKED" gives 3.
  // The total ignores limit and offset.
  if (query.status.empty()) {
    for (const auto& [status, n] : counts.items()) total += n.get<std::int64_t>();
  } else {
    total = counts.value(query.status, std::int64_t(0));
  }
  nlohmann::json items = nlohmann::json::array();
  auto s = db.prepare(std::string("SELECT id, login_id, name, email, role, status, last_login_at FROM members WHERE ") +
                      match + " AND (?3 = '' OR status = ?3) ORDER BY login_id LIMIT ?4 OFFSET ?5");
  s.bind(1, query.q).bind(2, pattern).bind(3, query.status).bind(4, query.limit).bind(5, query.offset);
  while (s.step()) {
    nlohmann::json item = {{"memberId", s.text(0)}, {"loginId", s.text(1)}, {"name", s.text(2)},
                           {"email", s.text(3)},    {"role", s.text(4)},    {"status", s.text(5)}};
    // The key is left out when the column is null, so readers must expect items without it.
    if (const auto at = s.maybeInteger(6)) item["lastLoginOn"] = isoTime(*at);
    items.push_back(std::move(item));
  }
  return {{"items", std::move(items)}, {"total", total}, {"counts", std::move(counts)}};
}

void noteLogin(Database& db, const std::string& memberId, std::int64_t at) {
  auto lock = db.lock();
  db.prepare("UPDATE members SET last_login_at = ? WHERE id = ?").bind(1, at).bind(2, memberId).run();
}

void setMemberStatus(Database& db, const std::string& callerId, const std::string& memberId, const std::string& status) {
  auto lock = db.lock();
  Transaction t(db);
  const auto [current, role] = statusAndRole(db, memberId);
  if (current == "LEFT") throw ApiError(409, "MEMBER_LEFT");
  if (status == "LOCKED") {
    refuseSelfOrLeft(callerId, memberId, current);
    if (role == adminRole && current == "ACTIVE") {
      // The count still includes this member, who is ACTIVE, so 1 means nobody else is left. An
      // administrator already locked is not in the count and skips this test.
      auto admins = db.prepare("SELECT count(*) FROM members WHERE role = ? AND status = 'ACTIVE'");
      admins.bind(1, adminRole).step();
      if (admins.integer(0) <= 1) throw ApiError(409, "LAST_ADMIN");
    }
  }
  db.prepare("UPDATE members SET status = ? WHERE id = ?").bind(1, status).bind(2, memberId).run();
  t.commit();
}

void checkResettable(Database& db, const std::string& callerId, const std::string& memberId) {
  auto lock = db.lock();
  refuseSelfOrLeft(callerId, memberId, statusAndRole(db, memberId).first);
}

std::string temporaryPassword() {
  static constexpr std::string_view alphabet = "ABCDEFGHJKMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  // Bytes past the largest multiple of the alphabet's size are dropped, so every character is as
  // likely as any other.
  constexpr unsigned limit = 256 - 256 % alphabet.size();
  // The alphabet has 55 characters, so limit is 220: byte 219 gives index 54, the last one, and
  // bytes 220 to 255 are dropped. A batch with too few usable bytes is followed by another.
  std::string out;
  while (out.size() < 16) {
    for (const char c : Wire::randomBytes(32)) {
      const auto b = static_cast<unsigned char>(c);
      if (b < limit && out.size() < 16) out += alphabet[b % alphabet.size()];
    }
  }
  return out;
}

} // namespace server

/*
 * Reads one page of invites from the database and turns it into JSON, together with the number of
 * rows over all pages. Both queries run under one database lock and filter on the same kind, so
 * start codes appear neither in the items nor in the total.
 */
#include "InviteList.h"

#include "Clock.h"
#include "Database.h"

namespace server {

nlohmann::json listInvites(Database& db, std::int64_t limit, std::int64_t offset) {
  auto lock = db.lock();
  auto count = db.prepare("SELECT count(*) FROM invites WHERE kind = 'INVITE'");
  count.step();
  const std::int64_t total = count.integer(0);
  nlohmann::json items = nlohmann::json::array();
  // LEFT JOIN keeps an invite whose issuer or user has no members row; that login is then null and
  // its key is left out below. The rowid settles the order of equal created_at values, so paging
  // stays stable.
  auto s = db.prepare("SELECT i.email, i.created_at, i.created_by, issuer.login_id, i.expires_at, i.used_by, "
                      "used.login_id, i.used_at FROM invites i LEFT JOIN members issuer ON issuer.id = i.created_by "
                      "LEFT JOIN members used ON used.id = i.used_by WHERE i.kind = 'INVITE' "
                      "ORDER BY i.created_at DESC, i.rowid DESC LIMIT ? OFFSET ?");
  s.bind(1, limit).bind(2, offset);
  while (s.step()) {
    nlohmann::json item = {{"issuedOn", isoTime(s.integer(1))}, {"expiresOn", isoTime(s.integer(4))}};
    if (const auto email = s.maybeText(0)) item["email"] = *email;
    if (const auto by = s.maybeText(2)) item["issuedBy"] = *by;
    if (const auto login = s.maybeText(3)) item["issuedByLogin"] = *login;
    if (const auto used = s.maybeText(5)) item["usedBy"] = *used;
    if (const auto login = s.maybeText(6)) item["usedByLogin"] = *login;
    if (const auto at = s.maybeInteger(7)) item["usedOn"] = isoTime(*at);
    items.push_back(std::move(item));
  }
  return {{"items", std::move(items)}, {"total", total}};
}

} // namespace server

#pragma once
// What administrators do with member accounts: the paged, searchable list with counts per status,
// locking and unlocking with the guards that keep a server administrable, and temporary
// passwords. Routes are in AdminRoutes.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace server {

class Database;

struct MemberQuery {
  std::string q;      // matched literally, case aside, in the login id, e-mail address and name
  std::string status; // "" for every status
  std::int64_t limit = 20;
  std::int64_t offset = 0;
};

// {items: [{memberId, loginId, name, email, role, status, lastLoginOn?}], total, counts} where
// counts holds the members matching `q` per status ("ACTIVE", "LOCKED", "LEFT") and total those
// that also match `status`.
nlohmann::json listMembers(Database& db, const MemberQuery& query);

// Records a successful sign-in.
void noteLogin(Database& db, const std::string& memberId, std::int64_t at);

// Sets an account's status ("ACTIVE" or "LOCKED"). Throws NOT_FOUND for an unknown member, 409
// MEMBER_LEFT for one who left, 409 SELF_REFUSED when an administrator locks their own account and
// 409 LAST_ADMIN when the last active administrator would be locked.
void setMemberStatus(Database& db, const std::string& callerId, const std::string& memberId, const std::string& status);

// Checks that an administrator may reset the account's password: the same refusals as locking it.
void checkResettable(Database& db, const std::string& callerId, const std::string& memberId);

// A temporary password of 16 characters without look-alikes.
std::string temporaryPassword();

} // namespace server

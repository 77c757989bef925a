#pragma once
// Member accounts. The login identifier is the e-mail address in lower case.
#include "Clock.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace server {

class Database;

struct Member {
  std::string id;
  std::string loginId;
  std::string email;
  std::string name;
  std::string role; // "ADMIN" or "MEMBER"
  std::string status; // "ACTIVE" or "LOCKED"
  std::string passwordHash;
};

inline constexpr std::string_view adminRole = "ADMIN";
inline constexpr std::string_view memberRole = "MEMBER";

// What the client's Member record reads: memberId, loginId, name, role.
nlohmann::json memberJson(const Member& member);

// Lower-cased and trimmed of spaces.
std::string normalizeEmail(std::string_view email);
// One "@" with text on both sides, a dot in the domain, no spaces or controls, at most 254 bytes.
bool emailAcceptable(std::string_view email);
// Trimmed name of 1 to 100 characters without control characters.
std::optional<std::string> acceptableName(std::string_view name);

class Members {
public:
  Members(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

  std::optional<Member> byId(std::string_view id);
  std::optional<Member> byEmail(std::string_view email);
  std::int64_t count();
  // Inserts a member; the caller holds the database lock and a transaction.
  Member create(std::string_view email, std::string_view name, std::string_view role, std::string_view passwordHash);
  void setPassword(std::string_view id, std::string_view passwordHash);

private:
  Database& db_;
  NowMs now_;
};

} // namespace server

#pragma once
// Invite codes, and the start code with which the first administrator signs up. Only the SHA-256
// of a code is stored; the code itself is shown once (the start code lives in its 0600 file until
// it is used).
#include "Clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class Database;

struct Invite {
  std::string hash;
  std::string kind; // "START" or "INVITE"
  std::string role;
  std::optional<std::string> email;
  std::int64_t expiresAt = 0;
};

// Upper case without spaces or hyphens, so "abcd-efgh-jkmn" and "ABCD EFGH JKMN" are one code.
std::string normalizeCode(std::string_view code);
std::string hashCode(std::string_view code);
// Twelve characters from an alphabet without look-alikes, in groups of four.
std::string makeCode();

class Invites {
public:
  Invites(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

  struct Issued {
    std::string code;
    std::int64_t expiresAt;
  };
  Issued issue(int days, std::optional<std::string> email, std::string_view createdBy);
  // The invite of a code when it is unused and unexpired.
  std::optional<Invite> usable(std::string_view code);
  std::optional<Invite> usableByHash(std::string_view hash);
  // Caller holds the database lock and a transaction.
  void markUsed(std::string_view hash, std::string_view memberId);

  // While there are no members: keeps one valid start code in file, writing a new one when the
  // file is missing or its code is no longer valid. Once there are members the file goes away.
  void keepStartCode(const std::filesystem::path& file, bool membersExist);

private:
  Database& db_;
  NowMs now_;
};

} // namespace server

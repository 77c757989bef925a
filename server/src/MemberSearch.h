#pragma once
// Finding members to share with by a few letters of their address or name: never the whole
// directory, never locked accounts, never the one who asks.
#include <string>
#include <string_view>
#include <vector>

namespace server {

class Database;

struct FoundMember {
  std::string loginId;
  std::string name;
};

// Active members other than `callerId` whose login id begins with `text` or whose name holds it,
// "%", "_" and "\" in `text` taken as themselves; login-id matches first, then by name; at most
// `most`.
std::vector<FoundMember> searchMembers(Database& db, std::string_view text, std::string_view callerId, int most);

// The pattern that matches `text` itself under LIKE … ESCAPE '\'.
std::string likeLiteral(std::string_view text);

} // namespace server

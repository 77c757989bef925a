#pragma once
// The invites administrators issued, newest first, for the administration list. Codes are never
// in it (only their hashes are stored).
#include <nlohmann/json.hpp>

#include <cstdint>

namespace server {

class Database;

// {items: [{email?, issuedOn, issuedBy?, issuedByLogin?, expiresOn, usedBy?, usedByLogin?, usedOn?}], total}
nlohmann::json listInvites(Database& db, std::int64_t limit, std::int64_t offset);

} // namespace server

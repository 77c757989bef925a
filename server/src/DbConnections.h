#pragma once
// Each member's saved database connections, one per dbms (POSTGRESQL, ORACLE, MYSQL), so that
// the server can later read a live database's structure for them. A password is kept sealed with
// the record's id as context and is never answered: replies say only whether one is kept.
#include "Clock.h"
#include "Routes.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace server {

class Database;
class SecretBox;

// One connection as a member sends it; checked by readConnection.
struct ConnectionDraft {
  std::string dbms; // upper case
  std::string name;
  std::string host;
  std::int64_t port = 0;
  std::string database;
  std::string user;
  nlohmann::json options = nlohmann::json::object(); // "schema", "service"
  std::optional<std::string> password;
};

// The body of POST and PUT /connections, refused with a clear code when a field is out of bounds.
ConnectionDraft readConnection(const nlohmann::json& body);

class DbConnections {
public:
  DbConnections(Database& db, const SecretBox& box, NowMs now) : db_(db), box_(box), now_(std::move(now)) {}

  // The member's records, oldest first, each with connectionId and hasPassword.
  nlohmann::json list(const std::string& memberId);
  // Creates the member's record of the draft's dbms, or updates the one there is; answers it.
  nlohmann::json save(const std::string& memberId, const ConnectionDraft& draft);
  // Updates the member's record of that id (its dbms may change only to one the member has no
  // other record of); none when the member has no such record. For both: a record with a stored
  // password pointed at another server (dbms, host or port) needs the password with the change,
  // else 400 CONNECTION_PASSWORD_AGAIN and nothing changes.
  std::optional<nlohmann::json> update(const std::string& memberId, const std::string& id, const ConnectionDraft& draft);
  // The password of the member's record, opened; none without one.
  std::optional<std::string> password(const std::string& memberId, const std::string& id);

private:
  std::optional<nlohmann::json> find(const std::string& memberId, const std::string& id);
  void write(const std::string& id, const ConnectionDraft& draft);

  Database& db_;
  const SecretBox& box_;
  NowMs now_;
};

Result listConnections(App& app, Call& call);
Result saveConnection(App& app, Call& call);
Result updateConnection(App& app, Call& call);

} // namespace server

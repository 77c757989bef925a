/*
 * Keeps the assistant providers in the database: those owned by a member, and shared ones, whose
 * owner_id is NULL and which members reach through ai_provider_grants. A grant row with an empty
 * member_id opens a provider to everyone. The public methods take the database lock, directly or
 * through change, while insert and read rely on their caller holding it. API keys are stored
 * sealed under the provider's id; the lists tell only whether one exists, and usable hands out the
 * opened key inside a record.
 */
#include "AiProviders.h"

#include "ApiError.h"
#include "HttpChatProvider.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace server {
namespace {

// Bounds the providers in each list; the members named under a shared provider are not limited by
// it.
constexpr int listLimit = 200;

// Columns read into a record, in this order.
constexpr const char* recordColumns =
    "id, owner_id, name, base_url, model, enabled, key_sealed, organization_id, service_account_id, "
    "federation_rule_id, workspace_id";

// Fills eight consecutive parameters starting at `first`: name, address, model, enabled, then the
// four federation ids. insert starts at 3 and goes on at 11, change starts at 1 and goes on at 9,
// so a column added here moves the numbers in both.
void bindInput(Database::Statement& s, int first, const ProviderInput& in) {
  s.bind(first, in.name).bind(first + 1, in.baseUrl).bind(first + 2, in.model).bind(first + 3, std::int64_t(in.enabled));
  if (in.federation) {
    s.bind(first + 4, in.federation->organizationId)
        .bind(first + 5, in.federation->serviceAccountId)
        .bind(first + 6, in.federation->federationRuleId)
        .bind(first + 7, in.federation->workspaceId.empty() ? std::optional<std::string>() : in.federation->workspaceId);
  } else {
    s.bindNull(first + 4).bindNull(first + 5).bindNull(first + 6).bindNull(first + 7);
  }
}

} // namespace

AiProviders::AiProviders(Database& db, const SecretBox& box, NowMs now) : db_(db), box_(box), now_(std::move(now)) {}

// Brings the one provider set by the server's options in line with them. Without an address its
// row is deleted; otherwise it is inserted or updated, so the call can be repeated.
void AiProviders::configure(const Options& options) {
  auto lock = db_.lock();
  if (options.aiUrl.empty()) {
    db_.prepare("DELETE FROM ai_providers WHERE id = ?").bind(1, configuredId).run();
    return;
  }
  std::string key;
  if (options.aiKeyFile) {
    std::ifstream in(*options.aiKeyFile, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the assistant provider's key file");
    std::stringstream text;
    text << in.rdbuf();
    // Trailing whitespace is cut because key files often end in a newline, which would otherwise
    // become part of the key. A file of whitespace alone gives an empty key, stored as NULL.
    key = text.str();
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
  }
  Transaction t(db_);
  const std::int64_t now = now_();
  // On a conflict the name and created_at are left out of the update, so they survive a repeated
  // call, while address, model and key follow the options. enabled goes back to 1 and the
  // federation ids are cleared.
  auto s = db_.prepare(
      "INSERT INTO ai_providers (id, owner_id, name, base_url, model, enabled, key_sealed, created_at, modified_at) "
      "VALUES (?, NULL, ?, ?, ?, 1, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET owner_id = NULL, base_url = excluded.base_url, "
      "model = excluded.model, enabled = 1, key_sealed = excluded.key_sealed, organization_id = NULL, "
      "service_account_id = NULL, federation_rule_id = NULL, workspace_id = NULL, modified_at = excluded.modified_at");
  s.bind(1, configuredId).bind(2, "서버 AI").bind(3, options.aiUrl).bind(4, options.aiModel);
  if (key.empty()) s.bindNull(5);
  else s.bindBlob(5, box_.seal(key, configuredId));
  s.bind(6, now).bind(7, now).run();
  // The empty member id grants the provider to everyone; on a repeated call the row is already
  // there and the insert does nothing.
  db_.prepare("INSERT INTO ai_provider_grants (provider_id, member_id) VALUES (?, '') ON CONFLICT DO NOTHING").bind(1, configuredId).run();
  t.commit();
}

// Answers two lists: the enabled shared providers granted to the member, with id, name and model
// only, and the member's own with their full settings, disabled ones included.
nlohmann::json AiProviders::list(const std::string& memberId) {
  auto lock = db_.lock();
  nlohmann::json granted = nlohmann::json::array();
  // The newest 200, in the order they were made.
  auto g = db_.prepare("SELECT id, name, model FROM (SELECT id, name, model, created_at, rowid AS made FROM ai_providers p "
                       "WHERE owner_id IS NULL AND enabled = 1 AND EXISTS (SELECT 1 FROM ai_provider_grants WHERE "
                       "provider_id = p.id AND member_id IN ('', ?)) ORDER BY created_at DESC, made DESC LIMIT ?) AS newest "
                       "ORDER BY created_at, made");
  g.bind(1, memberId).bind(2, std::int64_t(listLimit));
  while (g.step()) granted.push_back({{"providerId", g.text(0)}, {"name", g.text(1)}, {"model", g.text(2)}});
  nlohmann::json mine = nlohmann::json::array();
  auto m = db_.prepare(std::string("SELECT ") + recordColumns +
                       " FROM ai_providers WHERE owner_id = ? ORDER BY created_at, rowid LIMIT ?");
  m.bind(1, memberId).bind(2, std::int64_t(listLimit));
  while (m.step()) {
    nlohmann::json item = {{"providerId", m.text(0)},      {"name", m.text(2)},
                           {"baseUrl", m.text(3)},         {"model", m.text(4)},
                           {"enabled", m.integer(5) != 0}, {"hasKey", m.maybeText(6).has_value()},
                           {"federation", nullptr}};
    if (const auto org = m.maybeText(7)) {
      item["federation"] = {{"organizationId", *org},
                            {"serviceAccountId", m.text(8)},
                            {"federationRuleId", m.text(9)},
                            {"workspaceId", m.maybeText(10) ? nlohmann::json(*m.maybeText(10)) : nlohmann::json()}};
      // Only a federated provider carries a subject, the one Federation derives from the member's
      // id.
      item["subject"] = Federation::memberSubject(memberId);
    }
    mine.push_back(std::move(item));
  }
  return {{"granted", std::move(granted)}, {"mine", std::move(mine)}};
}

std::string AiProviders::create(const std::string& memberId, const ProviderInput& in) {
  auto lock = db_.lock();
  Transaction t(db_);
  // Counting and inserting happen under one lock and in one transaction, so a second call through
  // this lock cannot slip in between and pass the limit on an old count.
  auto count = db_.prepare("SELECT count(*) FROM ai_providers WHERE owner_id = ?");
  count.bind(1, memberId).step();
  if (count.integer(0) >= ownLimit) throw ApiError(409, "AI_PROVIDERS_TOO_MANY");
  std::string id = insert(memberId, in);
  t.commit();
  return id;
}

// Opens no transaction of its own: create and createShared hold the lock and commit. No owner
// makes the provider a shared one.
std::string AiProviders::insert(const std::optional<std::string>& ownerId, const ProviderInput& in) {
  // Twelve random bytes in hex give 24 digits, so an id is 25 characters with its "p". It must
  // exist before the key is sealed, since the sealing takes it.
  const std::string id = "p" + Wire::hex(Wire::randomBytes(12));
  const std::int64_t now = now_();
  auto s = db_.prepare("INSERT INTO ai_providers (id, owner_id, name, base_url, model, enabled, organization_id, "
                       "service_account_id, federation_rule_id, workspace_id, key_sealed, created_at, modified_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, id).bind(2, ownerId);
  bindInput(s, 3, in);
  // When both a key and federation are given, federation wins and the key is not stored.
  if (in.keyChange == ProviderInput::Key::set && !in.federation) s.bindBlob(11, box_.seal(in.key, id));
  else s.bindNull(11);
  s.bind(12, now).bind(13, now).run();
  return id;
}

bool AiProviders::update(const std::string& memberId, const std::string& id, const ProviderInput& in) {
  return change(memberId, id, in);
}

// Shared by update and updateShared; the owner is part of the row's match, so a member's call
// cannot touch a shared provider or another member's. False means no such row.
bool AiProviders::change(const std::optional<std::string>& ownerId, const std::string& id, const ProviderInput& in) {
  auto lock = db_.lock();
  Transaction t(db_);
  // "IS" so that no owner picks the shared ones.
  std::string was;
  bool hadKey = false;
  {
    auto before = db_.prepare("SELECT base_url, key_sealed IS NOT NULL FROM ai_providers WHERE id = ? AND owner_id IS NOT DISTINCT FROM ?");
    if (!before.bind(1, id).bind(2, ownerId).step()) return false;
    was = before.text(0);
    hadKey = before.integer(1) != 0;
  }
  // The stored key was given for one place: sent anywhere else it would hand the key over. A
  // change of place that neither gives a key nor drops the stored one is refused with words that
  // say so, rather than leaving the provider keyless behind the member's back.
  const bool moved = !sameProviderPlace(was, in.baseUrl);
  // A provider at place A with a stored key, saved with place B and no word on the key, stops
  // here. The same save passes if it brings a new key, clears the old one, switches to federation,
  // or if no key was stored.
  if (moved && hadKey && !in.federation && in.keyChange == ProviderInput::Key::keep) throw ApiError(400, "AI_KEY_AGAIN");
  auto s = db_.prepare("UPDATE ai_providers SET name = ?, base_url = ?, model = ?, enabled = ?, organization_id = ?, "
                       "service_account_id = ?, federation_rule_id = ?, workspace_id = ?, modified_at = ? "
                       "WHERE id = ? AND owner_id IS NOT DISTINCT FROM ?");
  bindInput(s, 1, in);
  s.bind(9, now_()).bind(10, id).bind(11, ownerId).run();
  // The count belongs to the last statement run, so it has to be read before the key updates
  // below.
  if (db_.changes() == 0) return false;
  // A federated provider keeps no key.
  if (in.federation || in.keyChange == ProviderInput::Key::clear) {
    db_.prepare("UPDATE ai_providers SET key_sealed = NULL WHERE id = ?").bind(1, id).run();
  } else if (in.keyChange == ProviderInput::Key::set) {
    db_.prepare("UPDATE ai_providers SET key_sealed = ? WHERE id = ?").bindBlob(1, box_.seal(in.key, id)).bind(2, id).run();
  }
  t.commit();
  return true;
}

bool AiProviders::remove(const std::string& memberId, const std::string& id) {
  auto lock = db_.lock();
  // In SQL a NULL owner_id equals nothing, so this cannot delete a shared provider; an id of
  // another member also answers false.
  db_.prepare("DELETE FROM ai_providers WHERE id = ? AND owner_id = ?").bind(1, id).bind(2, memberId).run();
  return db_.changes() > 0;
}

// Lists the shared providers with the members granted each, running one grants query per provider.
// Unlike list, it includes disabled ones and ignores who is asking.
nlohmann::json AiProviders::listShared() {
  auto lock = db_.lock();
  nlohmann::json items = nlohmann::json::array();
  auto s = db_.prepare(std::string("SELECT ") + recordColumns +
                       " FROM ai_providers WHERE owner_id IS NULL ORDER BY created_at, rowid LIMIT ?");
  s.bind(1, std::int64_t(listLimit));
  while (s.step()) {
    const std::string id = s.text(0);
    nlohmann::json item = {{"providerId", id},           {"name", s.text(2)},
                           {"baseUrl", s.text(3)},       {"model", s.text(4)},
                           {"enabled", s.integer(5) != 0}, {"hasKey", s.maybeText(6).has_value()},
                           {"federation", nullptr},      {"everyone", false}};
    if (const auto org = s.maybeText(7)) {
      item["federation"] = {{"organizationId", *org},
                            {"serviceAccountId", s.text(8)},
                            {"federationRuleId", s.text(9)},
                            {"workspaceId", s.maybeText(10) ? nlohmann::json(*s.maybeText(10)) : nlohmann::json()}};
    }
    nlohmann::json ids = nlohmann::json::array();
    nlohmann::json members = nlohmann::json::array();
    // The left join keeps grant rows that match no member: the one for everyone, and those of
    // members no longer in the table. The loop tells them apart by the empty id.
    auto g = db_.prepare("SELECT g.member_id, m.name, m.login_id, m.status FROM ai_provider_grants g LEFT JOIN members m "
                         "ON m.id = g.member_id WHERE g.provider_id = ? ORDER BY m.login_id");
    g.bind(1, id);
    while (g.step()) {
      const std::string memberId = g.text(0);
      if (memberId.empty()) {
        item["everyone"] = true;
        continue;
      }
      if (!g.maybeText(2)) continue; // a member who is gone
      ids.push_back(memberId);
      members.push_back({{"memberId", memberId}, {"name", g.text(1)}, {"loginId", g.text(2)}, {"status", g.text(3)}});
    }
    item["memberIds"] = std::move(ids);
    item["members"] = std::move(members);
    items.push_back(std::move(item));
  }
  return {{"items", std::move(items)}};
}

std::string AiProviders::createShared(const ProviderInput& in) {
  auto lock = db_.lock();
  Transaction t(db_);
  std::string id = insert(std::nullopt, in);
  t.commit();
  return id;
}

bool AiProviders::updateShared(const std::string& id, const ProviderInput& in) { return change(std::nullopt, id, in); }

bool AiProviders::removeShared(const std::string& id) {
  auto lock = db_.lock();
  // Requiring a NULL owner keeps a member's own provider out of reach. If the provider set by the
  // options is deleted, configure inserts it again when it next runs with an address.
  db_.prepare("DELETE FROM ai_providers WHERE id = ? AND owner_id IS NULL").bind(1, id).run();
  return db_.changes() > 0;
}

// Replaces the list of named members: with a and b granted, the list b, c, c leaves b and c. An
// empty list removes the named grants.
bool AiProviders::setGrants(const std::string& id, const std::vector<std::string>& memberIds) {
  auto lock = db_.lock();
  Transaction t(db_);
  auto found = db_.prepare("SELECT 1 FROM ai_providers WHERE id = ? AND owner_id IS NULL");
  if (!found.bind(1, id).step()) return false;
  // The grant for everyone has an empty member_id and is spared, so setting named members does not
  // withdraw it.
  db_.prepare("DELETE FROM ai_provider_grants WHERE provider_id = ? AND member_id <> ''").bind(1, id).run();
  for (const std::string& memberId : memberIds) {
    auto known = db_.prepare("SELECT 1 FROM members WHERE id = ?");
    // One unknown or empty id refuses the whole list: the throw comes before the commit, so the
    // delete above is not committed either.
    if (memberId.empty() || !known.bind(1, memberId).step()) throw ApiError(400, "BAD_REQUEST");
    db_.prepare("INSERT INTO ai_provider_grants (provider_id, member_id) VALUES (?, ?) ON CONFLICT DO NOTHING")
        .bind(1, id)
        .bind(2, memberId)
        .run();
  }
  t.commit();
  return true;
}

// Takes at most one row and expects its columns in the order of recordColumns; no row gives
// nullopt.
std::optional<ProviderRecord> AiProviders::read(Database::Statement& s) {
  if (!s.step()) return std::nullopt;
  ProviderRecord r;
  r.id = s.text(0);
  r.ownerId = s.maybeText(1);
  r.name = s.text(2);
  r.baseUrl = s.text(3);
  r.model = s.text(4);
  r.enabled = s.integer(5) != 0;
  if (const auto sealed = s.maybeText(6)) {
    const auto key = box_.open(*sealed, r.id);
    // A key that does not open is an error, not a missing key, so the provider is never used as if
    // it had none.
    if (!key) throw std::runtime_error("a provider's key does not open");
    r.key = *key;
  }
  if (const auto org = s.maybeText(7)) r.federation = FederationIds{*org, s.text(8), s.text(9), s.maybeText(10).value_or("")};
  return r;
}

// Finds the provider a member may use now, with its key opened. An empty id means no choice was
// made and takes the first in order; a given id must still be enabled and either the member's own
// or granted.
std::optional<ProviderRecord> AiProviders::usable(const std::string& memberId, const std::string& id) {
  auto lock = db_.lock();
  // Granted shared ones first, then the member's own, as the list offers them.
  auto s = db_.prepare(std::string("SELECT ") + recordColumns +
                       " FROM ai_providers p WHERE enabled = 1 AND (? = '' OR id = ?) AND (owner_id = ? OR "
                       "(owner_id IS NULL AND EXISTS (SELECT 1 FROM ai_provider_grants WHERE provider_id = p.id AND "
                       "member_id IN ('', ?)))) ORDER BY owner_id IS NOT NULL, created_at, rowid LIMIT 1");
  // The id is bound twice, for the empty test and for the match, and the member twice, as owner
  // and as grantee.
  s.bind(1, id).bind(2, id).bind(3, memberId).bind(4, memberId);
  return read(s);
}

} // namespace server

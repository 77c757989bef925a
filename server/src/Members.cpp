/*
 * Reads and writes member accounts, and holds the rules for e-mail addresses and names. The free
 * functions clean or judge input; Members stores it. byEmail and create both pass the address
 * through normalizeEmail, so an account is found however the address was typed, but neither calls
 * emailAcceptable or acceptableName: callers do that before. The password arrives here already
 * hashed.
 */
#include "Members.h"

#include "Database.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <algorithm>
#include <cctype>

namespace server {
namespace {

// read takes these columns by position, and Member is filled in the same order; a change to one
// needs the same change in the other two.
constexpr auto columns = "SELECT id, login_id, email, name, role, status, password_hash FROM members ";

Member read(const Database::Statement& s) {
  return Member{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6)};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

} // namespace

nlohmann::json memberJson(const Member& m) {
  return {{"memberId", m.id}, {"loginId", m.loginId}, {"name", m.name}, {"role", m.role}};
}

std::string normalizeEmail(std::string_view email) {
  std::string out(trim(email));
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

bool emailAcceptable(std::string_view email) {
  if (email.empty() || email.size() > 254) return false;
  // Bytes from 0x80 up pass, so addresses with letters outside ASCII are accepted.
  for (unsigned char c : email) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  const auto at = email.find('@');
  // The order matters: the search for a second "@" runs only once a first one is found, as at + 1
  // would otherwise wrap to 0.
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = email.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

std::optional<std::string> acceptableName(std::string_view name) {
  name = trim(name);
  std::size_t points = 0;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes; a name of 100 Korean
    // syllables takes 300 bytes and still passes.
    if ((c & 0xC0) != 0x80) ++points;
  }
  if (points == 0 || points > 100) return std::nullopt;
  return std::string(name);
}

std::optional<Member> Members::byId(std::string_view id) {
  auto lock = db_.lock();
  auto s = db_.prepare(std::string(columns) + "WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return read(s);
}

std::optional<Member> Members::byEmail(std::string_view email) {
  auto lock = db_.lock();
  auto s = db_.prepare(std::string(columns) + "WHERE email = ?");
  s.bind(1, normalizeEmail(email));
  if (!s.step()) return std::nullopt;
  return read(s);
}

std::int64_t Members::count() {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT COUNT(*) FROM members");
  return s.step() ? s.integer(0) : 0;
}

Member Members::create(std::string_view email, std::string_view name, std::string_view role,
                       std::string_view passwordHash) {
  const std::string address = normalizeEmail(email);
  // The address serves as both login id and e-mail, and a new account starts out ACTIVE.
  Member m{"m" + Wire::hex(Wire::randomBytes(8)), address, address, std::string(name), std::string(role), "ACTIVE",
           std::string(passwordHash)};
  const std::int64_t now = now_();
  // Its callers may hold no lock of their own: the connection's other users run on other threads.
  auto lock = db_.lock();
  auto s = db_.prepare("INSERT INTO members (id, login_id, email, name, role, status, password_hash, created_at, "
                       "password_changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, m.id).bind(2, m.loginId).bind(3, m.email).bind(4, m.name).bind(5, m.role).bind(6, m.status);
  s.bind(7, m.passwordHash).bind(8, now).bind(9, now).run();
  return m;
}

void Members::setPassword(std::string_view id, std::string_view passwordHash) {
  auto lock = db_.lock();
  // The change time moves together with the hash. An unknown id updates no row and is not reported
  // here.
  auto s = db_.prepare("UPDATE members SET password_hash = ?, password_changed_at = ? WHERE id = ?");
  s.bind(1, passwordHash).bind(2, now_()).bind(3, id).run();
}

} // namespace server

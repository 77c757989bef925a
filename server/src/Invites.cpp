/*
 * Makes invite codes, stores their hashes and finds the row again from a typed code. Hashing goes
 * through normalizeCode both when a code is stored and when it is looked up, so the two hashes
 * agree however the code was spaced or cased. A row counts as usable until used_at is set or
 * expires_at is reached. The start code is a row of its own kind, kept in step with a file.
 */
#include "Invites.h"

#include "Database.h"
#include "SecretBox.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>

namespace server {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Half the largest value, so adding a time span to it does not overflow.
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max() / 2;

} // namespace

std::string normalizeCode(std::string_view code) {
  std::string out;
  for (unsigned char c : code) {
    if (c == ' ' || c == '-' || c == '\t' || c == '\r' || c == '\n') continue;
    // toupper is defined only for unsigned char values and EOF, hence the unsigned loop variable.
    out += char(std::toupper(c));
  }
  return out;
}

std::string hashCode(std::string_view code) { return Wire::hex(Wire::sha256(normalizeCode(code))); }

std::string makeCode() {
  std::string code;
  for (int i = 0; i < 12; ++i) {
    if (i > 0 && i % 4 == 0) code += '-';
    // The alphabet has 32 characters, so twelve draws give 32^12 = 2^60 codes. Hyphens go in
    // before the fifth and ninth characters and do not count towards the hash.
    code += alphabet[Wire::randomBelow(std::uint32_t(alphabet.size()))];
  }
  return code;
}

Invites::Issued Invites::issue(int days, std::optional<std::string> email, std::string_view createdBy) {
  const std::string code = makeCode();
  const std::int64_t now = now_();
  // Times are in milliseconds: 7 days add 604,800,000. Widening days before multiplying keeps the
  // product out of int range limits.
  const std::int64_t expires = now + std::int64_t(days) * 24 * 3600 * 1000;
  auto lock = db_.lock();
  auto s = db_.prepare("INSERT INTO invites (code_hash, kind, email, role, created_by, created_at, expires_at) "
                       "VALUES (?, 'INVITE', ?, 'MEMBER', ?, ?, ?)");
  s.bind(1, hashCode(code)).bind(2, email).bind(3, createdBy).bind(4, now).bind(5, expires).run();
  return {code, expires};
}

std::optional<Invite> Invites::usable(std::string_view code) {
  const std::string normal = normalizeCode(code);
  // Bounds the input before it is hashed or looked up; a code of only spaces and hyphens
  // normalizes to nothing and ends here.
  if (normal.empty() || normal.size() > 64) return std::nullopt;
  return usableByHash(hashCode(normal));
}

std::optional<Invite> Invites::usableByHash(std::string_view hash) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT code_hash, kind, role, email, expires_at FROM invites "
                       "WHERE code_hash = ? AND used_at IS NULL AND expires_at > ?");
  s.bind(1, hash).bind(2, now_());
  if (!s.step()) return std::nullopt;
  return Invite{s.text(0), s.text(1), s.text(2), s.maybeText(3), s.integer(4)};
}

void Invites::markUsed(std::string_view hash, std::string_view memberId) {
  auto s = db_.prepare("UPDATE invites SET used_by = ?, used_at = ? WHERE code_hash = ?");
  s.bind(1, memberId).bind(2, now_()).bind(3, hash).run();
}

void Invites::keepStartCode(const std::filesystem::path& file, bool membersExist) {
  std::error_code ignored;
  if (membersExist) {
    std::filesystem::remove(file, ignored);
    return;
  }
  if (std::filesystem::exists(file)) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The newline written after the code is dropped by normalizeCode. The kind is checked too, so
    // an ordinary invite code in the file does not pass for a start code.
    if (auto invite = usable(text.str()); invite && invite->kind == "START") return;
    std::filesystem::remove(file, ignored);
  }
  const std::string code = makeCode();
  {
    auto lock = db_.lock();
    Transaction t(db_);
    // Only the newest start code is valid.
    db_.prepare("DELETE FROM invites WHERE kind = 'START' AND used_at IS NULL").run();
    auto s = db_.prepare("INSERT INTO invites (code_hash, kind, role, created_at, expires_at) "
                         "VALUES (?, 'START', 'ADMIN', ?, ?)");
    s.bind(1, hashCode(code)).bind(2, now_()).bind(3, never).run();
    t.commit();
  }
  // Written after the commit: if writing fails, the next call finds no valid code in the file and
  // replaces the row.
  writePrivateFile(file, code + "\n");
}

} // namespace server

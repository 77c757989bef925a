/*
 * Issues and checks the numbers sent to invited addresses. start stores a hash under a random id
 * and hands back the number itself; check compares a guess with that hash and counts wrong ones. A
 * right guess changes nothing in the table, so the number stays usable until the caller calls
 * markUsed.
 */
#include "Verifications.h"

#include "ApiError.h"
#include "Database.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <cstdio>

namespace server {
namespace {

// The id goes into the hash, so equal numbers under two ids are stored as different hashes.
std::string numberHash(std::string_view id, std::string_view number) {
  return Wire::hex(Wire::sha256(std::string(id) + ":" + std::string(number)));
}

} // namespace

Verifications::Started Verifications::start(std::string_view inviteHash, std::string_view email) {
  Started started{Wire::hex(Wire::randomBytes(16)), {}};
  char digits[8];
  // Padded to six digits: 42 becomes "000042", which with its closing zero byte takes 7 of the 8
  // characters.
  std::snprintf(digits, sizeof digits, "%06u", Wire::randomBelow(1000000));
  started.number = digits;
  const std::int64_t now = now_();
  auto lock = db_.lock();
  auto count = db_.prepare("SELECT COUNT(*) FROM verifications WHERE invite_hash = ? AND created_at > ?");
  count.bind(1, inviteHash).bind(2, now - boundPeriodMs);
  if (count.step() && count.integer(0) >= startsPerInvite) throw ApiError(429, "TOO_MANY");
  auto s = db_.prepare("INSERT INTO verifications (id, invite_hash, email, number_hash, created_at, expires_at) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
  s.bind(1, started.id).bind(2, inviteHash).bind(3, email).bind(4, numberHash(started.id, started.number));
  s.bind(5, now).bind(6, now + lifetimeMs).run();
  return started;
}

Verifications::Checked Verifications::check(std::string_view id, std::string_view number) {
  auto lock = db_.lock();
  auto s = db_.prepare("SELECT invite_hash, email, number_hash, attempts, expires_at, used_at FROM verifications "
                       "WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) throw ApiError(400, "VERIFY_INVALID");
  Checked checked{s.text(0), s.text(1)};
  const std::string expected = s.text(2);
  const std::int64_t attempts = s.integer(3);
  const std::int64_t now = now_();
  // After five wrong tries attempts is 5, and even the right number is refused; so is one that
  // arrives exactly at expires_at.
  const bool usable = s.integer(4) > now && !s.maybeInteger(5) && attempts < maxAttempts;
  s.run();
  auto wrong = db_.prepare("SELECT COALESCE(SUM(attempts), 0) FROM verifications WHERE invite_hash = ? AND created_at > ?");
  wrong.bind(1, checked.inviteHash).bind(2, now - boundPeriodMs);
  // Tested before usable and before the number. Four numbers with five wrong tries each make 20,
  // so a fifth number is refused without being compared.
  if (wrong.step() && wrong.integer(0) >= wrongPerInvite) throw ApiError(429, "TOO_MANY");
  if (!usable) throw ApiError(400, "VERIFY_INVALID");
  if (!Wire::sameBytes(numberHash(id, number), expected)) {
    db_.prepare("UPDATE verifications SET attempts = attempts + 1 WHERE id = ?").bind(1, id).run();
    throw ApiError(400, "VERIFY_INVALID");
  }
  return checked;
}

void Verifications::markUsed(std::string_view id) {
  db_.prepare("UPDATE verifications SET used_at = ? WHERE id = ?").bind(1, now_()).bind(2, id).run();
}

} // namespace server

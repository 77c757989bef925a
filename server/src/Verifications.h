#pragma once
// The six-digit numbers that prove a new member reads the invited address. A number is valid for
// ten minutes and five tries; only its hash is stored. Numbers are few enough to guess, so one
// invite also has a bound on the numbers sent for it (each one a mail) and on the wrong tries
// over all of them within a day.
#include "Clock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

class Database;

class Verifications {
public:
  static constexpr std::int64_t lifetimeMs = 10 * 60 * 1000;
  static constexpr int maxAttempts = 5;
  static constexpr std::int64_t boundPeriodMs = 24LL * 3600 * 1000;
  static constexpr int startsPerInvite = 5;
  static constexpr int wrongPerInvite = 20;

  Verifications(Database& db, NowMs now) : db_(db), now_(std::move(now)) {}

  struct Started {
    std::string id;
    std::string number;
  };
  // Throws ApiError TOO_MANY when the invite had its numbers for the period.
  Started start(std::string_view inviteHash, std::string_view email);

  struct Checked {
    std::string inviteHash;
    std::string email;
  };
  // Throws ApiError VERIFY_INVALID for an unknown, used, expired or exhausted verification and
  // for a wrong number, which counts as a try; TOO_MANY, whatever the number, once the invite had
  // its wrong tries for the period.
  Checked check(std::string_view id, std::string_view number);
  // Caller holds the database lock and a transaction.
  void markUsed(std::string_view id);

private:
  Database& db_;
  NowMs now_;
};

} // namespace server

#pragma once
// The pace of password guessing. Failed logins are counted by source address, by address with
// account, and by account from addresses it never signed in from; past a few free ones, each
// further failure makes that key wait a growing delay before its next attempt, up to a longest
// delay. Nothing locks: whoever waits the delay may try again, so people behind one address (a
// shared office network) slow each other down but never shut each other out. An address that a
// member signed in from before is known for the account: logins from it count only against the
// address on the account, so a flood of guesses from elsewhere, however spread over addresses,
// never slows that member down; it only spends the account's budget for strangers, which is
// checked before any password is hashed. A login that carries the device token of a past good
// login of the account (DeviceToken) counts only against that token, and against the account's
// devices as a whole as for strangers (every good login brings a new token, so tokens must not
// add up to a budget of their own): a guesser behind the member's own address cannot slow the
// member's device down either. A key quiet for a while is
// forgotten.
#include "CountBook.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

class LoginPace {
public:
  struct Rule {
    int free = 0;                // failures without any delay
    std::int64_t firstMs = 1000; // the delay after the first failure past them; doubles with each further one
    std::int64_t longestMs = 0;
  };
  // shared: the store that several server processes share, where the counts are kept so that
  // every process paces against the same failures; none keeps them in memory.
  LoginPace(Rule bySource, Rule byAccount, Rule byStrangers, std::int64_t forgetAfterMs, Database* shared = nullptr)
      : bySource_(bySource), byAccount_(byAccount), byStrangers_(byStrangers), forgetAfter_(forgetAfterMs),
        counts_(shared, "login"), known_(shared, "login-known") {}

  // Milliseconds until a login from `source` for `account` may be tried; 0 when it may be now.
  // `device`: the id of the account's device token that the login carries; empty when none.
  std::int64_t wait(std::string_view source, std::string_view account, std::int64_t now, std::string_view device = {});
  void failed(std::string_view source, std::string_view account, std::int64_t now, std::string_view device = {});
  // A login that succeeded: the address's (and the device's) failures on the account are forgiven
  // and the address is known for the account from now on.
  void succeeded(std::string_view source, std::string_view account, std::int64_t now, std::string_view device = {});
  // Whether the account signed in from the address before (and not too long ago).
  bool known(std::string_view source, std::string_view account, std::int64_t now);

  // Known addresses are kept this long after their last good login.
  static constexpr std::int64_t knownForMs = 90LL * 24 * 3600 * 1000;

private:
  std::int64_t waitOf(const std::string& key, const Rule& rule, std::int64_t now);
  void add(const std::string& key, std::int64_t now);
  bool knownAt(const std::string& key, std::int64_t now);

  const Rule bySource_;
  const Rule byAccount_;
  const Rule byStrangers_;
  const std::int64_t forgetAfter_;
  CountBook counts_; // failures, with the time of the last
  CountBook known_;  // address with account: the time of the last good login
};

} // namespace server

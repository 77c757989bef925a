// The rules of login pacing, without a server: which failures slow which later login, and the
// device tokens that let a member's own device past guessers, as tables of cases.
#include "DeviceToken.h"
#include "LoginPace.h"

#include "KestrovaWire/Base64.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace server;

namespace {

// The server's own rules (App.cpp): 20 free failures per address, 5 per address on an account,
// 20 per account from strangers; doubling from one second; forgotten after 15 quiet minutes.
LoginPace pace() { return LoginPace({20, 1000, 30'000}, {5, 1000, 60'000}, {20, 1000, 60'000}, 15 * 60 * 1000); }

std::string address(int i) { return "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); }

} // namespace

TEST(LoginPace, WhoseFailuresSlowWhichLogin) {
  // Large enough that the last case's failures, a quarter of an hour earlier, still have a
  // positive time: 1'000'000 - 900'000 = 100'000.
  constexpr std::int64_t t = 1'000'000;
  const std::string member = "member@example.com";
  const std::string device = "the member's device";
  const struct {
    const char* what;
    // The history played into a new LoginPace; the fields after it describe the login that is then
    // asked about.
    std::function<void(LoginPace&)> before;
    std::string source, account, device;
    // The wait in milliseconds, asked at the same t as the failures, so no part of it has passed
    // yet.
    std::int64_t wait;
  } cases[] = {
      {"five failures of an address on an account are free", [&](LoginPace& p) { for (int i = 0; i < 5; ++i) p.failed("a", member, t); },
       "a", member, "", 0},
      {"the sixth waits a second", [&](LoginPace& p) { for (int i = 0; i < 6; ++i) p.failed("a", member, t); }, "a", member, "", 1000},
      {"and the member elsewhere waits nothing", [&](LoginPace& p) { for (int i = 0; i < 6; ++i) p.failed("a", member, t); }, "b", member, "", 0},
      {"guesses spread over many addresses spend the account's budget for strangers",
       [&](LoginPace& p) { for (int i = 0; i < 21; ++i) p.failed(address(i), member, t); }, "b", member, "", 1000},
      {"but never that of an address with a past good login",
       [&](LoginPace& p) {
         // The good login makes "a" a known address for this account, so the 1024 failures of
         // strangers, far over their 20, do not count against it.
         p.succeeded("a", member, t);
         for (int i = 0; i < 1024; ++i) p.failed(address(i), member, t);
       },
       "a", member, "", 0},
      {"nor the device of a past good login, from a new address",
       [&](LoginPace& p) { for (int i = 0; i < 1024; ++i) p.failed(address(i), member, t); }, "c", member, device, 0},
      {"a guesser behind the member's own address slows the address on the account",
       [&](LoginPace& p) {
         p.succeeded("a", member, t);
         // Five are free and the sixth costs 1 s; doubling for each one more, the tenth gives 1,
         // 2, 4, 8, 16 s.
         for (int i = 0; i < 10; ++i) p.failed("a", member, t);
       },
       "a", member, "", 16'000},
      {"but not the member's device behind it",
       [&](LoginPace& p) {
         // The same ten failures as before, but the good login names the device, and a login that
         // brings the device is held to the device's own failures, of which there are none.
         p.succeeded("a", member, t, device);
         for (int i = 0; i < 10; ++i) p.failed("a", member, t);
       },
       "a", member, device, 0},
      {"a device's own failures slow that device down",
       [&](LoginPace& p) { for (int i = 0; i < 7; ++i) p.failed("a", member, t, device); }, "a", member, device, 2000},
      {"and nothing else", [&](LoginPace& p) { for (int i = 0; i < 7; ++i) p.failed("a", member, t, device); }, "a", member, "", 0},
      {"another device is another budget",
       [&](LoginPace& p) { for (int i = 0; i < 7; ++i) p.failed("a", member, t, device); }, "a", member, "another device", 0},
      {"a good login forgives its device's failures",
       [&](LoginPace& p) {
         // Seven failures alone would cost 2 s, as in the case above: two over the five that are
         // free. The good login brings that back to nothing.
         for (int i = 0; i < 7; ++i) p.failed("a", member, t, device);
         p.succeeded("a", member, t, device);
       },
       "a", member, device, 0},
      {"the devices of an account share the budget of strangers",
       [&](LoginPace& p) { for (int i = 0; i < 21; ++i) p.failed(address(i), member, t, "device " + std::to_string(i)); }, "a", member,
       "a new device", 1000},
      {"which no good login of one of them gives back",
       [&](LoginPace& p) {
         // One failure on each of 21 devices: no device is over its own five, but together they
         // are one over the 20 allowed, which costs a second. A good login on device 0 does not
         // lower that shared count.
         for (int i = 0; i < 21; ++i) p.failed(address(i), member, t, "device " + std::to_string(i));
         p.succeeded("a", member, t, "device 0");
       },
       "a", member, "device 0", 1000},
      {"and that the devices' failures never touch the account's other logins",
       [&](LoginPace& p) { for (int i = 0; i < 21; ++i) p.failed(address(i), member, t, "device " + std::to_string(i)); }, "b", member, "", 0},
      {"twenty failures of an address on many accounts are free",
       [&](LoginPace& p) { for (int i = 0; i < 20; ++i) p.failed("a", "x" + std::to_string(i), t); }, "a", "y", "", 0},
      {"then the address waits, whatever the account",
       [&](LoginPace& p) { for (int i = 0; i < 21; ++i) p.failed("a", "x" + std::to_string(i), t); }, "a", member, "", 1000},
      {"quiet for a quarter of an hour, all is forgotten",
       [&](LoginPace& p) { for (int i = 0; i < 21; ++i) p.failed("a", member, t - 15 * 60 * 1000); }, "a", member, "", 0},
  };
  for (const auto& c : cases) {
    // New for each case, so no failure carries over from one row to the next.
    LoginPace p = pace();
    c.before(p);
    EXPECT_EQ(p.wait(c.source, c.account, t, c.device), c.wait) << c.what;
  }
}

TEST(DeviceToken, HoldsOnlyForItsAccountWithinItsLifetime) {
  const SecretBox box(std::string(32, 'k'));
  // Differs from the first box in its key alone, so a refusal by it can come only from the key.
  const SecretBox otherServer(std::string(32, 'o'));
  constexpr std::int64_t t = 1'800'000'000'000;
  const std::string token = DeviceToken::issue(box, "member@example.com", t);
  const auto id = DeviceToken::idOf(box, token, "member@example.com", t + 1000);
  ASSERT_TRUE(id);
  EXPECT_FALSE(id->empty());
  // Same account and same time, yet another id: the id does not follow from those two, so two
  // devices of one member have separate budgets.
  EXPECT_NE(DeviceToken::idOf(box, DeviceToken::issue(box, "member@example.com", t), "member@example.com", t), id)
      << "each good login gets a device of its own";
  // The bit is flipped in the decoded bytes and the result encoded again, so the text is still
  // good base64 and the refusal must come from opening the box.
  std::string flipped = *Wire::unbase64(token);
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
  const struct {
    const char* what;
    std::string token, account;
    std::int64_t now;
    // Which server's key reads the token. Most rows change a single thing about a token that
    // holds, so each refusal has one cause; at exactly lifetimeMs the token has already run out.
    const SecretBox* box;
  } refused[] = {
      {"another account", token, "other@example.com", t, &box},
      {"past its lifetime", token, "member@example.com", t + DeviceToken::lifetimeMs, &box},
      {"issued in the future", token, "member@example.com", t - 1, &box},
      {"another server's key", token, "member@example.com", t, &otherServer},
      {"one bit changed", Wire::base64(flipped), "member@example.com", t, &box},
      {"not base64", "***", "member@example.com", t, &box},
      {"empty", "", "member@example.com", t, &box},
      {"too long to be one", std::string(4096, 'A'), "member@example.com", t, &box},
  };
  // Each refusal is an empty result, with malformed input handled in the same way as a token that
  // has expired.
  for (const auto& c : refused) EXPECT_EQ(DeviceToken::idOf(*c.box, c.token, c.account, c.now), std::nullopt) << c.what;
}

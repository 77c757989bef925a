/*
 * Checks how a handshake reply is read, how a server address is trimmed, how a session passes
 * through JSON and what the store keeps in memory. The handshake failures each damage a fresh copy
 * of one good reply, so every refusal has a single cause. The store's state outlives a test, so
 * each store test first picks memory mode and then clears the part it is about to examine.
 */
#include "KestrovaServer/Handshake.h"
#include "KestrovaServer/ServerError.h"
#include "KestrovaServer/Session.h"
#include "KestrovaServer/SessionStore.h"

#include "KestrovaServer/JsonFields.h"

#include <gtest/gtest.h>

#include <ostream>

// googletest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString is declared.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

nlohmann::json goodReply() {
  // The salt is the base64 of "salt", which the first test expects back as raw bytes. There is no
  // device key, so the plain reply also covers its absence.
  return {{"token", "t"},
          {"seal", {{"serverKey", "BAAA"}, {"salt", "c2FsdA=="}, {"serverTime", 1700000000000.0}}},
          {"member", {{"memberId", "m"}, {"loginId", "a@b.c"}, {"name", "A"}, {"role", "MEMBER"}}}};
}

} // namespace

TEST(Handshake, ReadsTheReplyInTableOrder) {
  const Handshake::Reply r = Handshake::read(goodReply(), 200);
  EXPECT_EQ(r.token, "t");
  EXPECT_EQ(r.salt, "salt");
  EXPECT_EQ(r.serverTime, 1700000000000.0);
  EXPECT_EQ(r.device, "") << "a server may give no device token";
  nlohmann::json withDevice = goodReply();
  withDevice["device"] = "d";
  EXPECT_EQ(Handshake::read(withDevice, 200).device, "d");
  withDevice["device"] = 5;
  EXPECT_EQ(Handshake::read(withDevice, 200).device, "") << "one of another type is no device, and no failure";

  // Each entry breaks one thing. The server key "A" fails because a single base64 character
  // carries six bits, too few for a byte.
  const struct {
    const char* name;
    std::function<void(nlohmann::json&)> change;
  } cases[] = {
      {"token missing", [](auto& j) { j.erase("token"); }},
      {"token a number", [](auto& j) { j["token"] = 5; }},
      {"seal not an object", [](auto& j) { j["seal"] = "x"; }},
      {"salt missing", [](auto& j) { j["seal"].erase("salt"); }},
      {"salt not base64", [](auto& j) { j["seal"]["salt"] = "***"; }},
      {"server key not base64", [](auto& j) { j["seal"]["serverKey"] = "A"; }},
      {"server time a string", [](auto& j) { j["seal"]["serverTime"] = "1700000000000"; }},
      {"member missing", [](auto& j) { j.erase("member"); }},
      {"member a string", [](auto& j) { j["member"] = "m"; }},
  };
  for (const auto& c : cases) {
    nlohmann::json reply = goodReply();
    c.change(reply);
    try {
      // 201 instead of the 200 above shows that the status passed in is the one the error carries.
      Handshake::read(reply, 201);
      ADD_FAILURE() << c.name;
    } catch (const ServerError& e) {
      EXPECT_EQ(e, ServerError::badAnswer(201)) << c.name;
    }
  }
}

TEST(Handshake, BaseLosesEveryTrailingSlash) {
  EXPECT_EQ(Handshake::base("http://h:1///"), "http://h:1");
  EXPECT_EQ(Handshake::base("http://h:1/x/"), "http://h:1/x");
  EXPECT_EQ(Handshake::base("http://h:1"), "http://h:1");
}

TEST(Session, JsonRoundTripAndEveryKeyRequired) {
  // -12.5 has an exact binary form, so comparing the offset for equality after the round trip is
  // sound.
  const Session s{"http://h", "tok", "a2V5", -12.5, {"m", "l", "n", "ADMIN"}};
  EXPECT_EQ(Session::fromJson(s.toJson()), s);
  for (const char* key : {"server", "token", "key", "offset", "member"}) {
    nlohmann::json j = s.toJson();
    j.erase(key);
    EXPECT_THROW(Session::fromJson(j), DecodeError) << key;
  }
  // The loop only erased top-level keys; this one checks that a key inside member is required too.
  nlohmann::json j = s.toJson();
  j["member"].erase("role");
  EXPECT_THROW(Session::fromJson(j), DecodeError);
}

TEST(SessionStore, MemoryHoldsAtMostOneSession) {
  SessionStore::setMode(SessionStore::Mode::memory);
  SessionStore::remove();
  EXPECT_FALSE(SessionStore::load());
  const Session a{"http://h", "a", "a2V5", 0, {"m1", "a@b.c", "A", "MEMBER"}};
  Session b = a;
  b.member.loginId = "b@b.c";
  b.token = "b";
  SessionStore::save(a);
  EXPECT_EQ(SessionStore::load(), a);
  // b differs from a in token and loginId but has the same memberId, and it replaces a; the single
  // remove below then leaves nothing.
  SessionStore::save(b);
  EXPECT_EQ(SessionStore::load(), b);
  SessionStore::remove();
  EXPECT_FALSE(SessionStore::load());
}

TEST(SessionStore, DeviceTokensOutliveTheSessionByServerAndAddress) {
  SessionStore::setMode(SessionStore::Mode::memory);
  SessionStore::forgetDevices();
  EXPECT_FALSE(SessionStore::device("http://h", "a@b.c"));
  SessionStore::keepDevice("http://h", "A@b.c ", "one");
  SessionStore::keepDevice("http://other", "a@b.c", "two");
  SessionStore::save({"http://h", "a", "a2V5", 0, {"m1", "a@b.c", "A", "MEMBER"}});
  SessionStore::remove();
  EXPECT_EQ(SessionStore::device("http://h", "a@b.c"), "one") << "the address is matched as the server keeps it";
  EXPECT_EQ(SessionStore::device("http://other", "a@b.c"), "two");
  EXPECT_FALSE(SessionStore::device("http://h", "b@b.c"));
  SessionStore::keepDevice("http://h", "a@b.c", "three");
  EXPECT_EQ(SessionStore::device("http://h", "a@b.c"), "three");
  // Only the newest sixteen are kept.
  for (int i = 0; i < 16; ++i) SessionStore::keepDevice("http://h", QStringLiteral("m%1@b.c").arg(i), "t");
  // Two tokens were held before the loop, so sixteen new ones push out both, including the one for
  // the other server: the limit is shared between servers.
  EXPECT_FALSE(SessionStore::device("http://other", "a@b.c"));
  EXPECT_FALSE(SessionStore::device("http://h", "a@b.c"));
  EXPECT_EQ(SessionStore::device("http://h", "m15@b.c"), "t");
  // m0 is the oldest of the sixteen; finding it shows that the limit is not smaller.
  EXPECT_EQ(SessionStore::device("http://h", "m0@b.c"), "t");
  SessionStore::forgetDevices();
  EXPECT_FALSE(SessionStore::device("http://h", "m15@b.c"));
}

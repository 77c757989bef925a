// Accounts against the real server on a loopback port: what failed logins and sign-up guesses
// from one source address cost it and nobody else, the hashing queue's turns, and sockets that
// close the moment their session ends.
#include "LiveFixture.h"

#include "HashingGate.h"
#include "MemberAdmin.h"
#include "PasswordHash.h"
#include "Verifications.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace server;
using http_verb = boost::beast::http::verb;

namespace {

struct Posted {
  int status = 0;
  std::string code; // "" for success
  nlohmann::json data;
  std::string retryAfter;
};

// One open POST under /api/v1, sent from a loopback source address of its own (every 127/8
// address reaches the server listening on 127.0.0.1).
Posted postFrom(unsigned short port, const std::string& source, const std::string& path, const nlohmann::json& body) {
  namespace asio = boost::asio;
  namespace beast = boost::beast;
  namespace http = beast::http;
  using asio::ip::tcp;
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.open(tcp::v4());
  socket.bind(tcp::endpoint(asio::ip::make_address(source), 0));
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  beast::tcp_stream stream(std::move(socket));
  http::request<http::string_body> req{http::verb::post, "/api/v1" + path, 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::content_type, "application/json");
  req.body() = body.dump();
  req.prepare_payload();
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(stream, buffer, res);
  Posted out;
  out.status = res.result_int();
  out.retryAfter = std::string(res[http::field::retry_after]);
  const auto env = Wire::readEnvelope(res.body());
  if (env.kind == Wire::EnvelopeReading::Kind::data) out.data = env.data;
  else out.code = env.kind == Wire::EnvelopeReading::Kind::error ? env.code : "BAD";
  return out;
}

class Accounts : public LiveFixture {
protected:
  Posted login(const std::string& source, const std::string& email, const std::string& password) {
    const Wire::KeyPair pair = Wire::KeyPair::generate();
    return postFrom(port, source, "/auth/login",
                    {{"email", email}, {"password", password}, {"clientKey", Wire::base64(pair.publicKey())}});
  }
  Posted askNumber(const std::string& source, const std::string& invite, const std::string& email) {
    return postFrom(port, source, "/auth/signup/code", {{"inviteCode", invite}, {"email", email}});
  }
  Posted signUp(const std::string& source, const nlohmann::json& verifyId, const std::string& number) {
    const Wire::KeyPair pair = Wire::KeyPair::generate();
    return postFrom(port, source, "/auth/signup",
                    {{"verifyId", verifyId}, {"number", number}, {"name", "New"}, {"password", "a long password"},
                     {"clientKey", Wire::base64(pair.publicKey())}});
  }

  std::size_t mails() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "outbox")) ++n;
    return n;
  }
  // The number of the newest mail in the outbox.
  std::string lastNumber() const {
    std::filesystem::path newest;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox")) {
      if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
    }
    std::ifstream in(newest);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string body = text.str();
    return std::regex_search(body, m, std::regex("(\\d{6})")) ? std::string(m[1]) : std::string();
  }
  static std::string wrongFor(const std::string& number) { return number == "000000" ? "000001" : "000000"; }
};

} // namespace

TEST(HashingGate, TurnsGoToTheSourceServedLeastLately) {
  HashingGate gate(1, 3, 4);
  std::vector<std::string> turns;
  std::map<std::string, std::unique_ptr<HashingGate::Place>> places;
  const auto enter = [&](const std::string& source, const std::string& name) {
    auto place = gate.enter(source, [&turns, name] { turns.push_back(name); });
    if (!place) return false;
    places[name] = std::move(place);
    return true;
  };
  const auto done = [&](const std::string& name) { places.erase(name); };

  ASSERT_TRUE(enter("a", "a1"));
  EXPECT_TRUE(places["a1"]->running()); // the thread was free: at once, without a turn
  ASSERT_TRUE(enter("a", "a2"));
  ASSERT_TRUE(enter("a", "a3"));
  EXPECT_FALSE(enter("a", "a4")); // a's share: three running or waiting
  ASSERT_TRUE(enter("b", "b1"));
  ASSERT_TRUE(enter("c", "c1"));
  EXPECT_FALSE(enter("d", "d1")); // four are waiting
  EXPECT_EQ(gate.waiting(), 4u);

  // Sources never served go first, in the order they came; then a, served lately, again.
  done("a1");
  done("b1");
  ASSERT_TRUE(enter("a", "a4"));
  done("c1");
  EXPECT_EQ(turns, (std::vector<std::string>{"b1", "c1", "a2"}));
  // A newcomer goes before the source that floods.
  ASSERT_TRUE(enter("e", "e1"));
  done("a2");
  done("e1");
  EXPECT_EQ(turns, (std::vector<std::string>{"b1", "c1", "a2", "e1", "a3"}));
  // A waiting place that is dropped leaves the queue; the running one hands on to nobody.
  done("a4");
  EXPECT_EQ(gate.waiting(), 0u);
  done("a3");
  EXPECT_EQ(gate.running(), 0u);
  ASSERT_TRUE(enter("d", "d1"));
  EXPECT_TRUE(places["d1"]->running());
}

TEST(HashingGate, KnownLoginsGoFirstAndTakeThePlaceOfOthersWhenFull) {
  HashingGate gate(1, 2, 2);
  std::vector<std::string> turns;
  std::map<std::string, std::unique_ptr<HashingGate::Place>> places;
  const auto enter = [&](const std::string& source, const std::string& name, bool known) {
    auto place = gate.enter(source, [&turns, name] { turns.push_back(name); }, known);
    if (!place) return false;
    places[name] = std::move(place);
    return true;
  };
  const auto done = [&](const std::string& name) { places.erase(name); };

  ASSERT_TRUE(enter("f1", "f1a", false)); // running
  ASSERT_TRUE(enter("f2", "f2a", false));
  ASSERT_TRUE(enter("f3", "f3a", false));
  EXPECT_FALSE(enter("f4", "f4a", false)) << "the queue is full";
  // A known login takes the place of the latest other one, which is told and never runs.
  ASSERT_TRUE(enter("m", "m1", true));
  EXPECT_EQ(turns, std::vector<std::string>{"f3a"});
  EXPECT_TRUE(places["f3a"]->shed());
  EXPECT_FALSE(places["f3a"]->running());
  EXPECT_EQ(gate.waiting(), 2u);
  done("f3a");
  EXPECT_EQ(gate.waiting(), 2u) << "a shed place has left already";
  // The known one goes first, though f2 came earlier.
  done("f1a");
  EXPECT_EQ(turns, (std::vector<std::string>{"f3a", "m1"}));
  // Known ones count apart at their address: a flood from the member's own address holds no
  // place of theirs.
  ASSERT_TRUE(enter("m", "m-flood", false));
  ASSERT_TRUE(enter("m", "m2", true));
  EXPECT_EQ(turns, (std::vector<std::string>{"f3a", "m1", "m-flood"})) << "shed for m2";
  // With only known ones waiting, another known one is refused like anyone.
  ASSERT_TRUE(enter("n", "n1", true));
  EXPECT_EQ(turns.back(), "f2a");
  EXPECT_FALSE(enter("o", "o1", true));
  // Among known ones, the address served least lately goes first.
  done("m1");
  done("n1");
  done("m2");
  EXPECT_EQ(turns, (std::vector<std::string>{"f3a", "m1", "m-flood", "f2a", "n1", "m2"}));
  EXPECT_EQ(gate.running(), 0u);
  EXPECT_EQ(gate.waiting(), 0u);
}

TEST_F(Accounts, GuessesOnOneAccountFromManyAddressesAreCutBeforeHashingAndSpareItsMember) {
  serve();
  app->members().setPassword(owner.member.id, hashPassword("the owner's password"));
  const std::string email = "owner@example.com";
  ASSERT_EQ(login("127.0.0.5", email, "the owner's password").status, 200);
  // One guess from each of many addresses: past the account's 20 free ones for strangers, guesses
  // are refused before any hashing, whatever their address.
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(login("127.0.3." + std::to_string(i + 1), email, "guess").code, "BAD_LOGIN") << i;
  }
  for (int i = 21; i < 25; ++i) {
    const Posted cut = login("127.0.3." + std::to_string(i + 1), email, "guess");
    EXPECT_EQ(cut.code, "TOO_MANY") << i;
    EXPECT_FALSE(cut.retryAfter.empty()) << i;
  }
  // The member signs in from the address of a past good login, at once.
  EXPECT_EQ(login("127.0.0.5", email, "the owner's password").status, 200);
  // Other accounts are untouched.
  app->members().setPassword(other.member.id, hashPassword("the other's password"));
  EXPECT_EQ(login("127.0.3.30", "other@example.com", "the other's password").status, 200);
}

TEST_F(Accounts, AGuesserBehindTheMembersOwnAddressDoesNotKeepTheMembersDeviceOut) {
  serve();
  app->members().setPassword(owner.member.id, hashPassword("the owner's password"));
  const std::string email = "owner@example.com";
  const std::string office = "127.0.0.7";
  const Posted first = login(office, email, "the owner's password");
  ASSERT_EQ(first.status, 200);
  ASSERT_TRUE(first.data.contains("device") && first.data["device"].is_string()) << first.data.dump();
  const std::string device = first.data["device"];
  const auto withDevice = [&](const std::string& source, const std::string& password, const std::string& token) {
    const Wire::KeyPair pair = Wire::KeyPair::generate();
    return postFrom(port, source, "/auth/login",
                    {{"email", email}, {"password", password}, {"clientKey", Wire::base64(pair.publicKey())}, {"device", token}});
  };
  // Someone behind the same office address guesses at the account until the address waits on it,
  // and spreads guesses over many addresses until the account's budget for strangers is spent.
  for (int i = 0; i < 8; ++i) login(office, email, "guess " + std::to_string(i));
  for (int i = 0; i < 24; ++i) login("127.0.4." + std::to_string(i + 1), email, "guess");
  EXPECT_EQ(login(office, email, "the owner's password").code, "TOO_MANY");
  EXPECT_EQ(login("127.0.0.8", email, "the owner's password").code, "TOO_MANY");
  // The guesser's made-up or borrowed tokens are worth nothing.
  EXPECT_EQ(withDevice(office, "the owner's password", "made up").code, "TOO_MANY");
  app->members().setPassword(other.member.id, hashPassword("the other's password"));
  const Posted others = postFrom(port, "127.0.0.9", "/auth/login",
                                 {{"email", "other@example.com"}, {"password", "the other's password"},
                                  {"clientKey", Wire::base64(Wire::KeyPair::generate().publicKey())}});
  ASSERT_EQ(others.status, 200);
  EXPECT_EQ(withDevice(office, "the owner's password", others.data["device"]).code, "TOO_MANY");
  // The member's own device gets through at once, behind the office address or from a new one,
  // and takes a new token.
  const Posted again = withDevice(office, "the owner's password", device);
  ASSERT_EQ(again.status, 200) << again.code;
  EXPECT_NE(again.data["device"], device);
  EXPECT_EQ(withDevice("127.0.0.10", "the owner's password", again.data["device"]).status, 200);
  // A device's own wrong passwords slow only that device.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(withDevice(office, "typo " + std::to_string(i), device).code, "BAD_LOGIN") << i;
  EXPECT_EQ(withDevice(office, "the owner's password", device).code, "TOO_MANY");
  EXPECT_EQ(withDevice(office, "the owner's password", again.data["device"]).status, 200);
}

TEST_F(Accounts, FailedLoginsSlowTheirAddressDownAndNeverLockAMemberOut) {
  serve();
  app->members().setPassword(owner.member.id, hashPassword("the owner's password"));
  const std::string email = "owner@example.com";
  // A few guesses on one account from one address are free; each further one doubles the wait.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(login("127.0.0.2", email, "guess " + std::to_string(i)).code, "BAD_LOGIN") << i;
  const Posted waiting = login("127.0.0.2", email, "the owner's password");
  EXPECT_EQ(waiting.code, "TOO_MANY");
  EXPECT_EQ(waiting.retryAfter, "1");
  // The member from elsewhere is not slowed down at all, and the one behind the address signs in
  // once the wait is over.
  EXPECT_EQ(login("127.0.0.1", email, "the owner's password").status, 200);
  now += 1000;
  EXPECT_EQ(login("127.0.0.2", email, "the owner's password").status, 200);

  // Guesses spread over many accounts slow their address down, never past half a minute, and a
  // member behind it signs in after the wait.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(login("127.0.0.3", "nobody" + std::to_string(i) + "@example.com", "x").code, "BAD_LOGIN");
  for (std::int64_t wait = 1; wait < 30; wait *= 2) {
    const Posted paced = login("127.0.0.3", "nobody@example.com", "x");
    EXPECT_EQ(paced.code, "TOO_MANY");
    EXPECT_EQ(paced.retryAfter, std::to_string(wait));
    now += wait * 1000;
    EXPECT_EQ(login("127.0.0.3", "nobody@example.com", "x").code, "BAD_LOGIN") << wait;
  }
  EXPECT_EQ(login("127.0.0.3", email, "the owner's password").retryAfter, "30");
  now += 30 * 1000;
  EXPECT_EQ(login("127.0.0.3", email, "the owner's password").status, 200);

  // Quiet for a quarter of an hour, an address starts afresh.
  EXPECT_EQ(login("127.0.0.3", "nobody@example.com", "x").code, "BAD_LOGIN");
  now += 15 * 60 * 1000;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(login("127.0.0.3", "again" + std::to_string(i) + "@example.com", "x").code, "BAD_LOGIN") << i;
}

TEST_F(Accounts, SignUpNumbersAndTheirGuessesAreBoundedPerInvite) {
  serve();
  const std::string invite = app->invites().issue(7, std::nullopt, owner.member.id).code;
  std::vector<nlohmann::json> ids;
  for (int i = 0; i < Verifications::startsPerInvite; ++i) {
    const Posted sent = askNumber("127.0.0.2", invite, "new" + std::to_string(i) + "@example.com");
    ASSERT_EQ(sent.code, "") << i;
    ids.push_back(sent.data.at("verifyId"));
  }
  // Every number is a mail: the invite gets no more of them for a day, from any address.
  EXPECT_EQ(askNumber("127.0.0.5", invite, "new@example.com").code, "TOO_MANY");
  EXPECT_EQ(mails(), std::size_t(Verifications::startsPerInvite));
  const std::string number = lastNumber();

  // Wrong tries over all the invite's numbers are bounded too: past the bound even the right
  // number is refused.
  int wrong = 0;
  for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
    for (int t = 0; t < Verifications::maxAttempts; ++t, ++wrong) EXPECT_EQ(signUp("127.0.0.2", ids[i], "999999").code, "VERIFY_INVALID");
  }
  ASSERT_EQ(wrong, Verifications::wrongPerInvite);
  EXPECT_EQ(signUp("127.0.0.6", ids.back(), number).code, "TOO_MANY");

  // A day later the invite can be used again.
  now += Verifications::boundPeriodMs + 1;
  const Posted again = askNumber("127.0.0.2", invite, "new@example.com");
  ASSERT_EQ(again.code, "");
  EXPECT_EQ(signUp("127.0.0.2", again.data.at("verifyId"), wrongFor(lastNumber())).code, "VERIFY_INVALID");
  EXPECT_EQ(signUp("127.0.0.2", again.data.at("verifyId"), lastNumber()).status, 200);
}

TEST_F(Accounts, SignUpAttemptsAreBoundedPerSourceAddress) {
  serve();
  for (int i = 0; i < 30; ++i) EXPECT_EQ(askNumber("127.0.0.2", "NOPE-NOPE-NOPE", "a@example.com").code, "INVITE_INVALID");
  const std::string invite = app->invites().issue(7, std::nullopt, owner.member.id).code;
  EXPECT_EQ(askNumber("127.0.0.2", invite, "new@example.com").code, "TOO_MANY");
  const Posted sent = askNumber("127.0.0.3", invite, "new@example.com");
  ASSERT_EQ(sent.code, "");
  EXPECT_EQ(signUp("127.0.0.2", sent.data.at("verifyId"), lastNumber()).code, "TOO_MANY");
  EXPECT_EQ(mails(), 1u);
  now += 60 * 60 * 1000;
  EXPECT_EQ(askNumber("127.0.0.2", invite, "new@example.com").code, "");
}

TEST_F(Accounts, SigningUpCountsAsTheMembersLastSignIn) {
  serve();
  const std::string invite = app->invites().issue(7, std::nullopt, owner.member.id).code;
  const Posted sent = askNumber("127.0.0.2", invite, "new@example.com");
  ASSERT_EQ(sent.code, "");
  now += 5000;
  ASSERT_EQ(signUp("127.0.0.2", sent.data.at("verifyId"), lastNumber()).status, 200);
  const auto listed = listMembers(app->db(), {"new@example.com"});
  ASSERT_EQ(listed["items"].size(), 1u);
  EXPECT_EQ(listed["items"][0].value("lastLoginOn", ""), isoTime(now));
}

TEST_F(Accounts, SignOutAndPasswordChangeCloseTheEndedSessionsSocketsAtOnce) {
  serve();
  const std::string id = sharedProject(false);
  const Caller second = signIn("owner@example.com", "Owner");
  const Caller third = signIn("owner@example.com", "Owner");
  auto first = live(owner, id);
  auto firstBell = notices(owner);
  auto secondLive = live(second, id);
  auto thirdLive = live(third, id);
  auto thirdBell = notices(third);
  auto others = live(other, id);
  for (auto* s : {first.get(), firstBell.get(), secondLive.get(), thirdLive.get(), thirdBell.get(), others.get()}) {
    ASSERT_TRUE(s->next("welcome"));
  }

  // Sign-out: that session's sockets close now, not at the next sweep.
  ASSERT_TRUE(send(owner, http_verb::post, "/auth/logout").ok());
  EXPECT_EQ(first->closed(), 1008);
  EXPECT_EQ(firstBell->closed(), 1008);

  // A password change ends the member's other sessions, and their sockets with them.
  app->members().setPassword(owner.member.id, hashPassword("the owner's password"));
  const Reply changed = post(second, "/auth/password", {{"current", "the owner's password"}, {"next", "a new password!"}});
  ASSERT_TRUE(changed.ok()) << changed.code;
  EXPECT_EQ(thirdLive->closed(), 1008);
  EXPECT_EQ(thirdBell->closed(), 1008);
  EXPECT_TRUE(eventually([&] { return app->hub().openOn(id) == 2; }));
  EXPECT_EQ(app->hub().membersOn(id).size(), 2u);
  // The session that changed it and the other member's stay.
  others->send({{"t", "presence"}, {"editing", true}});
  EXPECT_TRUE(secondLive->next("presence"));
}

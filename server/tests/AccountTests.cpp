// Accounts against the real server on a loopback port: what failed logins and sign-up guesses
// from one source address cost it and nobody else, the bounded hashing queue, and sockets that
// close the moment their session ends.
#include "LiveFixture.h"

#include "HashingGate.h"
#include "PasswordHash.h"
#include "Verifications.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fstream>
#include <regex>
#include <sstream>

using namespace server;
using http_verb = boost::beast::http::verb;

namespace {

struct Posted {
  int status = 0;
  std::string code; // "" for success
  nlohmann::json data;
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

TEST(HashingGate, BoundsTheQueueAndEachSourcesShare) {
  HashingGate gate(3, 2);
  std::vector<HashingGate::Pass> held;
  const auto enter = [&](const char* source) {
    auto pass = gate.enter(source);
    if (!pass) return false;
    held.push_back(std::move(*pass));
    return true;
  };
  EXPECT_TRUE(enter("a"));
  EXPECT_TRUE(enter("a"));
  EXPECT_FALSE(enter("a")); // a's share is full
  EXPECT_TRUE(enter("b"));
  EXPECT_FALSE(enter("c")); // the queue is full
  EXPECT_EQ(gate.held(), 3u);
  held.erase(held.begin()); // one of a's places comes back
  EXPECT_TRUE(enter("a"));
  held.clear();
  EXPECT_EQ(gate.held(), 0u);
  EXPECT_TRUE(enter("c"));
}

TEST_F(Accounts, AStrangersWrongPasswordsDoNotLockTheMemberOut) {
  serve();
  app->members().setPassword(owner.member.id, hashPassword("the owner's password"));
  const std::string email = "owner@example.com";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(login("127.0.0.2", email, "guess " + std::to_string(i)).code, "BAD_LOGIN") << i;
  // The stranger is refused now, even with the right password; the member from elsewhere is not.
  EXPECT_EQ(login("127.0.0.2", email, "the owner's password").code, "TOO_MANY");
  const Posted member = login("127.0.0.1", email, "the owner's password");
  EXPECT_EQ(member.status, 200);
  EXPECT_TRUE(member.data.contains("token"));

  // Guesses spread over many accounts run into the bound of their source address.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(login("127.0.0.3", "nobody" + std::to_string(i) + "@example.com", "x").code, "BAD_LOGIN");
  EXPECT_EQ(login("127.0.0.3", email, "the owner's password").code, "TOO_MANY");
  EXPECT_EQ(login("127.0.0.1", email, "the owner's password").status, 200);

  // The refusal lasts for the period only.
  now += 15 * 60 * 1000;
  EXPECT_EQ(login("127.0.0.2", email, "the owner's password").status, 200);
  EXPECT_EQ(login("127.0.0.3", email, "the owner's password").status, 200);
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

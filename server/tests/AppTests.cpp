// The request handling without the network, on a clock the test moves.
#include "App.h"
#include "TestStore.h"
#include "AuthRoutes.h"
#include "Messages.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/SealHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace server;
namespace fs = std::filesystem;
namespace http = boost::beast::http;

namespace {

// Each test gets its own App over a fresh store and a temporary directory, plus one member whose
// session is opened directly through openSession rather than by a sign-in request. The token and
// key kept from that session let me() send properly sealed requests.
class AppTest : public ::testing::Test {
protected:
  AppTest() : dir(fs::temp_directory_path() / ("kestrova-app-" + Wire::hex(Wire::randomBytes(6)))) {
    options.data = dir;
    options.store = freshTestStore();
    // The lambda reads the fixture's field on every call, so assigning to now moves the time of an
    // App that is already running.
    app = std::make_unique<App>(options, [this] { return now; });
    member = app->members().create("a@example.com", "A", "MEMBER", "h");
    Wire::KeyPair pair = Wire::KeyPair::generate();
    const auto reply = openSession(*app, member, {{"clientKey", Wire::base64(pair.publicKey())}, {"client", "TEST"}});
    token = reply["token"];
    // The private half never leaves the pair: agreeing with the server's public key and mixing in
    // its salt gives the session key that me() seals and opens with.
    key = Wire::sessionKey(pair.agree(*Wire::unbase64(reply["seal"]["serverKey"].get<std::string>())),
                           *Wire::unbase64(reply["seal"]["salt"].get<std::string>()));
  }
  ~AppTest() override {
    // Fields outlive the destructor's body, so without this the App would still be alive while its
    // data directory is deleted.
    app.reset();
    fs::remove_all(dir);
  }

  // GET /api/v1/auth/me sealed at time t; the reply's code ("" for success).
  std::string me(std::int64_t t) {
    Wire::SealFields f{std::to_string(t), Wire::makeNonce(), "", std::nullopt};
    // Nothing is encrypted here; the seal over empty text only binds method, path, time and nonce.
    // It is made after f.t and f.n are set, and both paths must stay identical.
    f.m = Wire::base64(Wire::seal(key, "", Wire::requestAad("GET", "/api/v1/auth/me", f.t, f.n, "")));
    HttpRequest req{http::verb::get, "/api/v1/auth/me", 11};
    req.set(http::field::authorization, "Bearer " + token);
    req.set("x-kestrova-seal", Wire::formatSeal(f));
    const HttpReply res = app->handle(req);
    // The reply is bound to the request's nonce, its status and its type header, so a refusal sent
    // without a seal shows up as UNOPENED and not as its code.
    const auto opened =
        Wire::open(key, res.body(), Wire::replyAad(f.n, res.result_int(), std::string(res["x-kestrova-type"]), "", ""));
    if (!opened) return "UNOPENED";
    const auto env = Wire::readEnvelope(*opened);
    return env.kind == Wire::EnvelopeReading::Kind::data ? "" : env.code;
  }

  fs::path dir;
  Options options;
  std::int64_t now = 1'700'000'000'000;
  std::unique_ptr<App> app;
  Member member;
  std::string token;
  std::string key;
};

} // namespace

TEST_F(AppTest, TimeWindowAroundTheServersClock) {
  EXPECT_EQ(me(now), "");
  EXPECT_EQ(me(now + 5 * 60 * 1000), "");
  EXPECT_EQ(me(now + 5 * 60 * 1000 + 1), "CLOCK_SKEW");
  // The past edge now falls on the stamp accepted above as the future edge: start + 10 min - 5 min
  // = start + 5 min. The limit itself is inside the window, one millisecond beyond is not.
  now += 10 * 60 * 1000;
  EXPECT_EQ(me(now - 5 * 60 * 1000), "");
  EXPECT_EQ(me(now - 5 * 60 * 1000 - 1), "CLOCK_SKEW");
}

TEST_F(AppTest, IdleSessionsExpireWithASealedRefusal) {
  EXPECT_EQ(me(now), "");
  // me() is stamped with the moved clock, so the refusal comes from the session's age and not from
  // clock skew.
  now += options.sessionTtlMs + 1;
  EXPECT_EQ(me(now), "AUTH_REQUIRED");
}

TEST_F(AppTest, StartCodeIsWrittenOnFirstStartOnly) {
  EXPECT_TRUE(fs::exists(app->startCodeFile()));
  // The old App must go first, because make_unique would otherwise build the second on the same
  // data while the first still runs.
  app.reset();
  app = std::make_unique<App>(options, [this] { return now; });
  EXPECT_FALSE(fs::exists(app->startCodeFile())); // a member exists now
}

// The sign-up number's mail speaks the language the application asked in, whole (before, every
// mail was Korean and English at once).
TEST_F(AppTest, TheSignUpNumberIsMailedInTheLanguageAsked) {
  struct Case {
    const char* accept;
    const char* subject;
    const char* line;
    // A word from another language's mail, which must not appear.
    const char* absent;
  };
  const Case cases[] = {
      {"en-US,en;q=0.9", "Subject: Kestrova verification number\n", "Verification number: ", "인증번호"},
      {"ko-KR", "Subject: Kestrova 인증번호\n", "인증번호: ", "Verification"},
      {"de", "Subject: Kestrova-Bestätigungsnummer\n", "Bestätigungsnummer: ", "인증번호"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accept);
    const auto invite = app->invites().issue(7, std::nullopt, member.id);
    HttpRequest req{http::verb::post, "/api/v1/auth/signup/code", 11};
    req.set(http::field::content_type, "application/json");
    req.set(http::field::accept_language, c.accept);
    req.body() = nlohmann::json{{"inviteCode", invite.code}, {"email", "new" + std::to_string(++n) + "@example.com"}}.dump();
    req.prepare_payload();
    const HttpReply res = app->handle(req);
    ASSERT_EQ(res.result_int(), 200) << res.body();
    fs::path newest;
    // Mails of earlier rounds stay in the outbox and directory order is unspecified, so the latest
    // is picked by the greatest file name.
    for (const auto& entry : fs::directory_iterator(dir / "outbox"))
      if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
    std::ifstream in(newest);
    const std::string mail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(mail.find(c.subject), std::string::npos) << mail;
    const std::size_t at = mail.find(c.line);
    // Must stop the test: npos plus a 21-character label wraps to 20, and substr would read from
    // the wrong place.
    ASSERT_NE(at, std::string::npos) << mail;
    const std::string number = mail.substr(at + std::strlen(c.line), 6);
    EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << mail;
    EXPECT_EQ(mail.find(c.absent), std::string::npos) << mail;
  }
}

TEST(Messages, LanguageOfTheRequest) {
  // An empty header or * falls back to Korean, an unsupported language such as it to English.
  const std::pair<const char*, Lang> cases[] = {
      {"", Lang::ko},           {"ko-KR,ko;q=0.9", Lang::ko}, {"en-US", Lang::en},        {"*", Lang::ko},
      {"ja", Lang::ja},         {"zh-TW", Lang::zhHant},      {"zh_Hant_HK", Lang::zhHant}, {"zh-CN", Lang::zhHans},
      {"zh", Lang::zhHans},     {"pt-PT", Lang::ptBR},        {"pt-BR,en;q=0.5", Lang::ptBR}, {"de-CH", Lang::de},
      {" vi ", Lang::vi},       {"it", Lang::en},             {"es;q=0.8", Lang::es},     {"fr", Lang::fr},
  };
  for (const auto& [accept, lang] : cases) EXPECT_EQ(langOf(accept), lang) << accept;
  EXPECT_EQ(langId(Lang::zhHant), "zh-Hant");
  EXPECT_EQ(langId(Lang::ptBR), "pt-BR");
}

// The server answers in the member's language from the word tables the application ships
// (the test points KESTROVA_WORDS at them), English where a table has no text.
TEST(Messages, TextsInTheMembersLanguage) {
  EXPECT_EQ(message("AUTH_REQUIRED", Lang::en), "Sign-in required.");
  EXPECT_EQ(message("PASSWORD_WRONG", Lang::ko), "지금 비밀번호가 맞지 않습니다.");
  EXPECT_EQ(message("PASSWORD_WRONG", Lang::ja), "現在のパスワードが正しくありません。");
  EXPECT_EQ(message("PASSWORD_WRONG", Lang::de), "Das aktuelle Passwort ist falsch.");
  EXPECT_EQ(message("TOO_MANY", Lang::zhHant), "嘗試次數過多。請稍後再試。");
  // A code without any text comes back as itself.
  EXPECT_EQ(message("SOMETHING_NEW", Lang::ko), "SOMETHING_NEW");
}

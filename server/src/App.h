#pragma once
// The server's request handling, independent of the network: one HTTP request in, one reply out.
// Open routes answer plainly; every other request must carry a bearer token and a seal, and its
// reply is sealed with the session's key and the request's nonce.
#include "Clock.h"
#include "Database.h"
#include "Invites.h"
#include "Mailer.h"
#include "Members.h"
#include "NonceBook.h"
#include "Options.h"
#include "Routes.h"
#include "SecretBox.h"
#include "Sessions.h"
#include "Verifications.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace server {

class App {
public:
  explicit App(const Options& options, NowMs now = systemNowMs, std::unique_ptr<Mailer> mailer = nullptr);

  HttpReply handle(const HttpRequest& request);
  // The reply to a request whose declared body is over the limit, sealed when the token allows.
  HttpReply tooLarge(const HttpRequest& headerOnly);
  // Whether the request should run on the blocking pool.
  bool heavy(const HttpRequest& headerOnly) const;

  // Paths under the data folder.
  std::filesystem::path startCodeFile() const { return options_.data / "conf" / "kestrova" / "bootstrap-invite.txt"; }

  const Options& options() const { return options_; }
  std::int64_t now() const { return now_(); }
  std::int64_t startedAt() const { return startedAt_; }
  Database& db() { return db_; }
  Members& members() { return members_; }
  Sessions& sessions() { return sessions_; }
  Invites& invites() { return invites_; }
  Verifications& verifications() { return verifications_; }
  Mailer& mailer() { return *mailer_; }

  // Login failures per address: refused for a while after too many.
  bool loginBlocked(const std::string& email);
  void loginFailed(const std::string& email);
  void loginSucceeded(const std::string& email);

  // The stored hash used when an address is unknown, so a wrong address costs what a wrong
  // password costs.
  const std::string& decoyHash();

private:
  HttpReply handleSealed(const HttpRequest& request, const RouteMatch& match, std::string_view path,
                         std::string_view target, Lang lang);

  Options options_;
  NowMs now_;
  std::int64_t startedAt_;
  Database db_;
  SecretBox box_;
  Members members_;
  Sessions sessions_;
  Invites invites_;
  Verifications verifications_;
  NonceBook nonces_;
  std::unique_ptr<Mailer> mailer_;

  std::mutex loginMutex_;
  std::unordered_map<std::string, std::pair<int, std::int64_t>> loginFailures_;
  std::once_flag decoyOnce_;
  std::string decoyHash_;
};

} // namespace server

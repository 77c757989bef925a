#pragma once
// The server's request handling, independent of the network: one HTTP request in, one reply out.
// Open routes answer plainly; every other request must carry a bearer token and a seal, and its
// reply is sealed with the session's key and the request's nonce.
#include "AiChats.h"
#include "AiJobs.h"
#include "AiProviders.h"
#include "ApiKeys.h"
#include "ApiError.h"
#include "Attempts.h"
#include "Clock.h"
#include "Database.h"
#include "DbConnections.h"
#include "DbFetch.h"
#include "Federation.h"
#include "HashingGate.h"
#include "Invites.h"
#include "JobQueue.h"
#include "Later.h"
#include "LiveHub.h"
#include "LoginPace.h"
#include "Mailer.h"
#include "MemberLists.h"
#include "Members.h"
#include "NonceBook.h"
#include "Notices.h"
#include "Options.h"
#include "ProjectStore.h"
#include "PushSender.h"
#include "RevisionLog.h"
#include "Routes.h"
#include "SecretBox.h"
#include "Sessions.h"
#include "SigningKey.h"
#include "PresenceBook.h"
#include "StoreListener.h"
#include "Verifications.h"
#include "Workspace.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace server {

class App {
public:
  // Threads that hash passwords (HttpServer's pool); the hashing gate lets as many run at once.
  static constexpr std::size_t hashingThreads = 2;

  explicit App(const Options& options, NowMs now = systemNowMs, std::unique_ptr<Mailer> mailer = nullptr,
               std::unique_ptr<PushSender> push = nullptr);
  // The queue stops claiming before the jobs' owners go.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // A request whose reply waits for news (a long poll) is handed back in `parked` when one is
  // given, with an empty reply; without one its reply is made at once. source: the address the
  // request came from, as the network saw it.
  HttpReply handle(const HttpRequest& request, Parked* parked = nullptr, std::string_view source = {});
  // The reply to a request whose declared body is over the limit, sealed when the token allows.
  HttpReply tooLarge(const HttpRequest& headerOnly);
  // The reply on a connection past the server's connection cap, which then closes: the health
  // probe is answered as usual, anything else refused with a plain 503 SERVER_BUSY. headerOnly
  // is empty when nothing was read.
  HttpReply pastCap(const HttpRequest& headerOnly);
  // The refusal of a request turned away before it was handled, sealed when the token allows.
  HttpReply refuse(const HttpRequest& headerOnly, const ApiError& error);
  // Where the request should run.
  Work work(const HttpRequest& headerOnly) const;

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
  ProjectStore& projects() { return projects_; }
  RevisionLog& revisions() { return revisions_; }
  MemberLists& lists() { return lists_; }
  DbConnections& connections() { return connections_; }
  Workspace& workspace() { return workspace_; }
  const SigningKey& signingKey() const { return signingKey_; }
  AiJobs& aiJobs() { return aiJobs_; }
  // Shared store: the jobs handed between the processes, and the database reads among them.
  JobQueue& jobs() { return jobs_; }
  DbFetches& dbFetches() { return dbFetches_; }
  AiProviders& aiProviders() { return aiProviders_; }
  AiChats& aiChats() { return aiChats_; }
  Federation& federation() { return federation_; }
  LiveHub& hub() { return hub_; }
  Notices& notices() { return notices_; }
  ApiKeys& apiKeys() { return apiKeys_; }
  // False for a session opened with a personal API key that is revoked or expired.
  bool keySessionLive(const SessionInfo& session);
  // Nonces of key sign-ins seen within the time window.
  NonceBook& keyNonces() { return keyNonces_; }
  // The master key's box: secrets sealed for the server itself (device tokens).
  const SecretBox& secrets() const { return box_; }
  // Places in the password-hashing queue.
  HashingGate& hashingGate() { return hashingGate_; }
  // Failed logins, by source address and account; sign-up attempts, by source address (AuthRoutes
  // keeps the rules).
  LoginPace& loginPace() { return loginPace_; }
  Attempts& signupAttempts() { return signupAttempts_; }
  // Member searches by member, within a minute.
  Attempts& memberSearches() { return memberSearches_; }
  // Changes of shares by their owner, within a minute.
  Attempts& shareChanges() { return shareChanges_; }

  // Deletes the project with everything of it; its live sockets close with 4001.
  void removeProject(const std::string& projectId);
  // The rights on the project changed (trashed, deleted, shares changed): live sockets of members
  // who may no longer follow it close with 4001.
  void rightsChanged(const std::string& projectId);
  // Sockets whose session ended or whose member is no longer active close with 1008.
  void sweepSockets();
  // The same at once for the sockets of one member whose sessions just ended (sign-out, password
  // change).
  void sessionsEnded(const std::string& memberId);

  // Deletes the projects whose time in the trash is over and working copies left untouched for a
  // week; answers how many went.
  std::size_t purgeDue();
  // Shared store: the live peers of other processes that are gone are dropped here and on every
  // process; answers how many processes went. The upkeep runs it on every look around.
  std::size_t dropGonePresence();
  // Snapshots and purges in a thread of their own (the server process); tests call
  // workspace().maintain() and purgeDue() themselves.
  void startUpkeep();
  // Stops the upkeep thread and writes the snapshots still missing; answers how many could not be
  // written (Workspace::flush).
  std::size_t finishUpkeep();

  // The stored hash used when an address is unknown, so a wrong address costs what a wrong
  // password costs.
  const std::string& decoyHash();

private:
  // Pushes to this process's sockets the project's revisions up to `upTo` that they were not
  // told of: those that other server processes on the shared store committed.
  void fanOut(const std::string& projectId, std::int64_t upTo);
  // fanOut from an announcement: the model in memory catches up first. Not under the project's lock.
  void catchUpThenFanOut(const std::string& projectId, std::int64_t upTo);
  // What another process's revision does to each part that sockets here follow, kept until it is
  // fanned out.
  void keepPartRows(const std::string& projectId, std::int64_t revision, const nlohmann::json& change,
                    const kestrova::Model& before);
  LiveHub::PartRows takePartRows(const std::string& projectId, std::int64_t revision);
  // An announcement of another server process on the shared store.
  void heard(const std::string& channel, const std::string& payload);
  void heardPresence(const nlohmann::json& said);
  // Writes and announces the peers of this process's sockets again.
  void tellOwnPresence();
  void rightsChangedHere(const std::string& projectId);
  void publishChange(const std::string& projectId, std::int64_t revision, const std::string& memberId,
                     const nlohmann::json& change, const kestrova::Model& before);
  HttpReply handleSealed(const HttpRequest& request, const RouteMatch& match, std::string_view path,
                         std::string_view target, Lang lang, Parked* parked, std::string_view source);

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
  ProjectStore projects_;
  RevisionLog revisions_;
  MemberLists lists_;
  DbConnections connections_;
  SigningKey signingKey_;
  Workspace workspace_;
  LiveHub hub_;
  PresenceBook presence_;
  std::unique_ptr<PushSender> push_;
  Notices notices_;
  Federation federation_;
  AiProviders aiProviders_;
  AiChats aiChats_;
  ApiKeys apiKeys_;
  NonceBook keyNonces_;
  JobQueue jobs_; // stopped first of all (~App); the jobs below end into it
  DbFetches dbFetches_; // told of every job's end, the assistant's too
  AiJobs aiJobs_; // its running jobs stop before anything else below goes

  HashingGate hashingGate_;
  LoginPace loginPace_;
  Attempts signupAttempts_;
  Attempts memberSearches_;
  Attempts shareChanges_;
  std::once_flag decoyOnce_;
  std::string decoyHash_;
  std::mutex fanoutMutex_;
  std::mutex partRowsMutex_;
  std::map<std::string, std::map<std::int64_t, LiveHub::PartRows>> partRows_; // by project and revision
  // Last, so that it stops hearing before anything it hands announcements to goes.
  std::unique_ptr<StoreListener> listener_;
};

} // namespace server

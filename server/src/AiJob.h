#pragma once
// One assistant job as its runner fills it and as polls read it. The reply grows piece by piece
// while the job runs ("thinking" until the first piece, "writing" after); the job ends done, with
// its answer object, or failed, with a stable code and the provider's message. Polls may wait for
// news: more text than they have, or the end.
#include "Later.h"
#include "ReplyText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct JobFailure {
  std::string code;
  std::string message; // the provider's, made safe; empty when it has none
};

class AiJob {
public:
  AiJob(std::string id, std::string memberId, std::int64_t startedAt);
  AiJob(const AiJob&) = delete;
  AiJob& operator=(const AiJob&) = delete;

  const std::string& id() const { return id_; }
  const std::string& memberId() const { return memberId_; }

  // The runner's side. A piece that would make the reply longer than `limit` code units is not
  // added, and the answer is false.
  bool append(std::string_view utf8, std::size_t limit);
  // The reply so far, whole.
  std::string reply() const;
  // Ends the job: `answer` gets the whole reply under "reply" unless it says otherwise.
  void finish(nlohmann::json answer, std::int64_t at);
  void fail(JobFailure failure, std::int64_t at);

  // When the job ended; none while it runs.
  std::optional<std::int64_t> endedAt() const;

  // The polls' side.
  struct Poll {
    std::optional<JobFailure> failure;
    nlohmann::json data; // when not failed: status, phase, seconds, chars, replyFrom, reply, answer
  };
  // What a client that has the first `have` code units of the reply is answered.
  Poll poll(std::size_t have, std::int64_t now) const;
  // Arms `wake` for news past `have` (see Watch).
  void watch(std::size_t have, const std::shared_ptr<Wake>& wake);
  // Wakes every waiting poll, news or not.
  void wakeAll();

private:
  bool newsFor(std::size_t have) const;
  // Takes the waiting polls out under the lock and wakes them after letting it go.
  void wakeWaiting(std::unique_lock<std::mutex>& lock);

  const std::string id_;
  const std::string memberId_;
  const std::int64_t startedAt_;
  mutable std::mutex mutex_;
  ReplyText reply_;
  std::optional<std::int64_t> endedAt_;
  nlohmann::json answer_;
  std::optional<JobFailure> failure_;
  std::vector<std::weak_ptr<Wake>> waiting_;
};

} // namespace server

/*
 * Holds one job's reply and end state under a mutex, written by a runner and read by polls.
 * append, finish and fail change the state, then hand their lock to wakeWaiting, which lets it go
 * before it calls anyone. A wake is dropped from the list once called, so a poll that wants
 * further news must call watch again.
 */
#include "AiJob.h"

namespace server {

AiJob::AiJob(std::string id, std::string memberId, std::int64_t startedAt)
    : id_(std::move(id)), memberId_(std::move(memberId)), startedAt_(startedAt) {}

bool AiJob::append(std::string_view utf8, std::size_t limit) {
  std::unique_lock lock(mutex_);
  const std::size_t before = reply_.size();
  if (!reply_.append(utf8, limit)) return false;
  if (reply_.size() > before) wakeWaiting(lock);
  return true;
}

std::string AiJob::reply() const {
  std::lock_guard lock(mutex_);
  return reply_.utf8From(0);
}

void AiJob::finish(nlohmann::json answer, std::int64_t at) {
  std::unique_lock lock(mutex_);
  answer_ = std::move(answer);
  // finishAnswer already gives a reply without the proposal's block; overwriting it would bring
  // the block back.
  if (!answer_.contains("reply")) answer_["reply"] = reply_.utf8From(0);
  endedAt_ = at;
  wakeWaiting(lock);
}

void AiJob::fail(JobFailure failure, std::int64_t at) {
  std::unique_lock lock(mutex_);
  failure_ = std::move(failure);
  endedAt_ = at;
  wakeWaiting(lock);
}

void AiJob::wakeWaiting(std::unique_lock<std::mutex>& lock) {
  // Emptied under the lock and called outside it, because a wake that reads the job would need
  // this same mutex, which is not recursive.
  const auto waiting = std::move(waiting_);
  waiting_.clear();
  lock.unlock();
  for (const auto& weak : waiting) {
    if (const auto wake = weak.lock()) (*wake)();
  }
}

std::optional<std::int64_t> AiJob::endedAt() const {
  std::lock_guard lock(mutex_);
  return endedAt_;
}

AiJob::Poll AiJob::poll(std::size_t have, std::int64_t now) const {
  std::lock_guard lock(mutex_);
  if (failure_) return {failure_, nullptr};
  const std::size_t from = reply_.startFor(have);
  nlohmann::json data = {
      {"status", endedAt_ ? "done" : "running"},
      {"phase", reply_.size() > 0 ? "writing" : "thinking"},
      {"seconds", std::max<std::int64_t>(0, endedAt_.value_or(now) - startedAt_) / 1000},
      {"chars", reply_.chars()},
      {"replyFrom", from},
      {"reply", reply_.utf8From(from)},
  };
  if (endedAt_) data["answer"] = answer_;
  return {std::nullopt, std::move(data)};
}

// The caller holds mutex_.
bool AiJob::newsFor(std::size_t have) const { return endedAt_ || reply_.size() > have; }

void AiJob::watch(std::size_t have, const std::shared_ptr<Wake>& wake) {
  {
    std::lock_guard lock(mutex_);
    // Check and entry happen under one lock, so a piece cannot slip in between them and leave the
    // poll waiting.
    if (!newsFor(have)) {
      // Polls that timed out leave their entries behind; clear them out now and then.
      if (waiting_.size() >= 16) std::erase_if(waiting_, [](const auto& w) { return w.expired(); });
      waiting_.push_back(wake);
      return;
    }
  }
  (*wake)();
}

void AiJob::wakeAll() {
  std::unique_lock lock(mutex_);
  wakeWaiting(lock);
}

} // namespace server

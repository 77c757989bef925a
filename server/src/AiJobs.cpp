#include "AiJobs.h"

#include "ApiError.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace server {
namespace {

// Finished jobs kept per member at most, whatever their age.
constexpr std::size_t keptPerMember = 32;

struct ReplyTooLong {};

const char* codeOf(ProviderError::Kind kind) {
  switch (kind) {
  case ProviderError::Kind::timeout: return "AI_TIMEOUT";
  case ProviderError::Kind::stopped: return "AI_STOPPED";
  case ProviderError::Kind::failed: break;
  }
  return "AI_PROVIDER_FAILED";
}

} // namespace

AiJobs::AiJobs(const Options& options, NowMs now) : options_(options), now_(std::move(now)), pool_(std::size_t(options.aiJobs)) {}

AiJobs::~AiJobs() {
  stop_.request_stop();
  pool_.join();
}

std::string AiJobs::start(const std::string& memberId, nlohmann::json ask, std::unique_ptr<ChatProvider> provider,
                          Finish finish) {
  std::shared_ptr<AiJob> job;
  {
    std::lock_guard lock(mutex_);
    dropOld(memberId);
    if (running_ >= options_.aiJobs) throw ApiError(429, "AI_BUSY");
    int& mine = runningOf_[memberId];
    if (mine >= options_.aiJobsPerMember) throw ApiError(429, "AI_TOO_MANY_JOBS");
    // Made before the counts go up: a failing random source must not keep a place taken.
    job = std::make_shared<AiJob>(Wire::hex(Wire::randomBytes(16)), memberId, now_());
    jobs_.emplace(job->id(), job);
    ++mine;
    ++running_;
  }
  // The pool has a thread for every job that may run, so a job never waits for another.
  std::shared_ptr<ChatProvider> asked(std::move(provider));
  boost::asio::post(pool_, [this, job, ask = std::move(ask), asked, finish = std::move(finish)] { run(job, ask, *asked, finish); });
  return job->id();
}

void AiJobs::run(const std::shared_ptr<AiJob>& job, const nlohmann::json& ask, ChatProvider& provider, const Finish& finish) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.aiTimeoutMs);
  std::optional<JobFailure> failure;
  nlohmann::json answer = nlohmann::json::object();
  try {
    const ProviderReply reply = provider.ask(
        ask,
        [&](std::string_view piece) {
          if (!job->append(piece, options_.aiReplyLimit)) throw ReplyTooLong{};
        },
        deadline, stop_.get_token());
    answer = finish(job->reply(), reply.model);
  } catch (const ReplyTooLong&) {
    failure = JobFailure{"AI_REPLY_TOO_LARGE", {}};
  } catch (const ProviderError& e) {
    failure = JobFailure{codeOf(e.kind), e.kind == ProviderError::Kind::failed ? e.what() : ""};
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[server] assistant job %s: %s\n", job->id().c_str(), e.what());
    failure = JobFailure{"AI_PROVIDER_FAILED", {}};
  }
  {
    // Counted out before the job shows as ended, so that a member who sees it end may start
    // the next one at once.
    std::lock_guard lock(mutex_);
    --running_;
    if (--runningOf_[job->memberId()] == 0) runningOf_.erase(job->memberId());
  }
  if (failure) job->fail(std::move(*failure), now_());
  else job->finish(std::move(answer), now_());
}

std::shared_ptr<AiJob> AiJobs::find(const std::string& memberId, const std::string& jobId) {
  std::lock_guard lock(mutex_);
  dropOld(memberId);
  const auto it = jobs_.find(jobId);
  if (it == jobs_.end() || it->second->memberId() != memberId) return nullptr;
  return it->second;
}

void AiJobs::dropOld(const std::string& memberId) {
  const std::int64_t now = now_();
  std::vector<std::pair<std::int64_t, std::string>> kept;
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    const auto ended = it->second->endedAt();
    if (ended && *ended + options_.aiKeepMs <= now) {
      it = jobs_.erase(it);
      continue;
    }
    if (ended && it->second->memberId() == memberId) kept.emplace_back(*ended, it->first);
    ++it;
  }
  if (kept.size() <= keptPerMember) return;
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i < kept.size() - keptPerMember; ++i) jobs_.erase(kept[i].second);
}

void AiJobs::wakeAll() {
  std::vector<std::shared_ptr<AiJob>> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, job] : jobs_) all.push_back(job);
  }
  for (const auto& job : all) job->wakeAll();
}

} // namespace server

#pragma once
// Handlers of the assistant's chat jobs: POST /ai/chat/jobs starts one on the member's ask and
// answers {"jobId"}; GET /ai/chat/jobs/{id}?have=&wait= is its long poll.
#include "JobQueue.h"
#include "Routes.h"

namespace server {

Result startAiJob(App& app, Call& call);
Result pollAiJob(App& app, Call& call);
// Runs an assistant job this process claimed from the shared store's queue.
void runQueuedAiJob(App& app, const ClaimedJob& job);

// The longest a poll waits for news.
inline constexpr std::int64_t pollWaitMostMs = 25'000;
// The longest a poll waits on a job that runs on another server process of the shared store.
inline constexpr std::int64_t remotePollWaitMs = 250;
// The longest message of an ask, in characters, and the longest project key or diagram id a chat
// is filed under, in bytes.
inline constexpr std::size_t aiContentLimit = 200'000;
inline constexpr std::size_t aiPlaceLimit = 1'000;

} // namespace server

#pragma once
// Handlers of the assistant's chat jobs: POST /ai/chat/jobs starts one on the member's ask and
// answers {"jobId"}; GET /ai/chat/jobs/{id}?have=&wait= is its long poll.
#include "Routes.h"

namespace server {

Result startAiJob(App& app, Call& call);
Result pollAiJob(App& app, Call& call);

// The longest a poll waits for news.
inline constexpr std::int64_t pollWaitMostMs = 25'000;

} // namespace server

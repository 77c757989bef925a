#pragma once
// A reply that waits for news before it is made: the long poll of an assistant job. A handler
// answers a Later in place of its data; the network side then parks the request, without holding
// a thread, until the news or the time limit comes, and sends what the reply maker gives then.
// Callers that cannot park (a request run on a pool, a test calling App directly) make the reply
// at once.
#include "Routes.h"

#include <chrono>
#include <functional>
#include <memory>

namespace server {

using Wake = std::function<void()>;
// Arms a wake-up for the next news. It runs once, on any thread, and at once when there is news
// already; only a weak reference is kept, so a waiter that has gone is simply forgotten.
using Watch = std::function<void(const std::shared_ptr<Wake>&)>;

struct Later {
  std::chrono::steady_clock::time_point until;
  Watch watch;
  // The reply's data once there is news or the time is up; may throw ApiError like a handler.
  std::function<Result()> make;
};

// A parked request as App hands it to the network side: the same, with the reply sealed.
struct Parked {
  std::chrono::steady_clock::time_point until;
  Watch watch;
  std::function<HttpReply()> reply;
};

} // namespace server

#pragma once
// Milliseconds since 1970 (UTC). Components take a NowMs so tests can move time by hand.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace server {

using NowMs = std::function<std::int64_t()>;

inline std::int64_t systemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// "2025-01-02T03:04:05Z" for a millisecond time.
std::string isoTime(std::int64_t ms);
// "2025-01-02T03:04:05.678Z": the same with milliseconds.
std::string isoTimeMs(std::int64_t ms);

} // namespace server

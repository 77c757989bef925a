/*
 * Formats milliseconds since 1970 as UTC text, in whole seconds or with a fraction spliced in
 * before the Z.
 */
#include "Clock.h"

#include <cstdio>
#include <ctime>

namespace server {

std::string isoTime(std::int64_t ms) {
  // Division truncates toward zero, so -1 ms needs the extra -1 to land in second -1, with 999 as
  // its milliseconds.
  const std::time_t seconds = std::time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::string isoTimeMs(std::int64_t ms) {
  const std::int64_t part = ((ms % 1000) + 1000) % 1000;
  std::string text = isoTime(ms);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", int(part));
  return text.insert(text.size() - 1, fraction);
}

} // namespace server

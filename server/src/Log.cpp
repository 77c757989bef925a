/*
 * Formats a log line in memory, measuring the text first so that it may have any length, and
 * passes it to standard error in a single write.
 */
#include "Log.h"

#include "Clock.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace server {

void logLine(const char* format, ...) {
  std::string line = isoTimeMs(systemNowMs()) + " [server] ";
  std::va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs a copy.
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length > 0) {
    const size_t at = line.size();
    // One byte more for the terminating zero: a text of 5 adds 6, then is cut back to 5.
    line.resize(at + size_t(length) + 1);
    std::vsnprintf(line.data() + at, size_t(length) + 1, format, again);
    line.resize(at + size_t(length));
  }
  va_end(again);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

} // namespace server

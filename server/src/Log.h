#pragma once
// The server's log: one line on standard error for each event, after the time it happened (UTC,
// to the millisecond) and "[server]". A line is written whole, so that lines of different threads
// never run into each other; a trailing line break in the text is not doubled.

namespace server {

[[gnu::format(printf, 1, 2)]] void logLine(const char* format, ...);

} // namespace server

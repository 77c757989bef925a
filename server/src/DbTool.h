#pragma once
// Runs one database client tool (pg_dump, mariadb-dump) as a child process: started with
// posix_spawn from an argv array (never through a shell) in a process group of its own, with only
// the environment given, its input empty, its output and error read with caps, and the whole
// group killed when the wall clock runs out or the output passes its cap.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace server {

struct ToolRun {
  std::vector<std::string> argv; // argv[0] is the tool's absolute path
  std::vector<std::string> env;  // "NAME=value"; nothing else is passed on
  std::chrono::milliseconds wallClock{60'000};
  std::size_t outMost = 32u << 20;
  std::size_t errMost = 64u << 10;
};

struct ToolResult {
  enum class End { exited, missing, timedOut, tooLarge, failed };
  End end = End::failed;
  int status = -1; // the exit status when it exited
  std::string out;
  std::string err; // at most errMost bytes; the rest is dropped
};

ToolResult runTool(const ToolRun& run);

} // namespace server

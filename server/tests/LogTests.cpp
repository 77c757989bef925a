// The server's log lines: each after its UTC time and "[server]", whole even when threads write
// at once, with one line break at its end.
#include "Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// What `write` put on standard error.
template <class Write>
std::string stderrOf(Write write) {
  // mkstemp fills in the X's in place, so path must be a writable array; afterwards it holds the
  // real name for reading and unlinking.
  char path[] = "/tmp/kestrova-log-XXXXXX";
  const int file = mkstemp(path);
  std::fflush(stderr);
  // Keeps the real standard error under another descriptor, so it can be put back after the run.
  const int saved = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  write();
  // Flushed while the descriptor still points to the file; later, buffered text would go to the
  // real standard error.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(file);
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  unlink(path);
  return all.str();
}

} // namespace

TEST(Log, EachLineCarriesItsTimeAndStaysWholeAcrossThreads) {
  const std::string one = stderrOf([] {
    server::logLine("db fetch %s: %d bytes", "x1", 42);
    // The message brings its own line break, and the log must not add a second: an empty line
    // would fail the match below.
    server::logLine("store listener: LISTEN failed: %s", "connection lost\n");
  });
  const std::regex line(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) \[server\] (.*))");
  std::istringstream lines(one);
  std::vector<std::string> texts;
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    texts.push_back(m[2]);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"db fetch x1: 42 bytes", "store listener: LISTEN failed: connection lost"}));

  const std::string many = stderrOf([] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([t] {
        // Long lines of one letter for each thread, so that text mixed in from another thread
        // breaks the run.
        for (int i = 0; i < 200; ++i) server::logLine("thread %d line %d %s", t, i, std::string(300, char('a' + t)).c_str());
      });
    for (auto& thread : threads) thread.join();
  });
  std::istringstream all(many);
  int count = 0;
  // One letter and 299 repeats of it: the 300 written.
  const std::regex whole(R"(\S+ \[server\] thread (\d) line \d+ ([a-h])\2{299})");
  for (std::string l; std::getline(all, l); ++count) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, whole)) << l.substr(0, 120);
    // The letter must belong to the thread named: thread 2 writes 'c'.
    EXPECT_EQ(m[2].str()[0], char('a' + std::stoi(m[1])));
  }
  EXPECT_EQ(count, 8 * 200);
}

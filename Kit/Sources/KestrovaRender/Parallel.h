#pragma once
// Work on a large picture split into parts that run on threads of their own; the calling thread
// takes part 0 and returns when every part is done.
#include <algorithm>
#include <thread>
#include <vector>

namespace Parallel {

// One part a hardware thread, at most `most` and at least one.
inline int parts(int most) { return std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(1, most)); }

// Calls work(0) … work(count - 1), each on a thread of its own.
template <typename Work> void run(int count, const Work& work) {
  std::vector<std::thread> helpers;
  for (int part = 1; part < count; ++part) helpers.emplace_back([&work, part] { work(part); });
  work(0);
  for (std::thread& helper : helpers) helper.join();
}

} // namespace Parallel

// Drives a fuzz target where libFuzzer is not at hand: seeded random mutations of the seed files
// for a given time. Usage: <target> SEED_DIR... [-max_total_time=N] [-seed=N]; the same seed runs
// the same inputs. A finding aborts, as under libFuzzer.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// main loads the files of the named directories into memory, runs the linked target once on each
// as it stands, then picks one at random, mutates a copy and runs that until the deadline.
// Mutation starts from a loaded file each time, so inputs that already ran do not build on each
// other. One generator serves both the pick and the mutations, so adding or moving a draw changes
// the inputs that follow.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// Tokens that make text inputs reach past the first parser error.
const char* const kTokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "true", "-1", "1e308", "0.30000000000000004",
                               "\"op\"", "\"args\"", "\"ids\"", "\"$rows\"", "\"rows\"", "\"ins\"", "\"upd\"", "\"del\"",
                               "\\u0000", "\\ud800", "\xff", "\xed\xa0\x80", "한", "😀"};

// Takes its input by value, so the stored seeds stay as loaded. One to four edits are stacked on
// the copy, and an edit that finds nothing to change is skipped but still counts.
Bytes mutate(Bytes in, std::mt19937& rng, const std::vector<Bytes>& seeds) {
  // Zero is handled apart because n - 1 would wrap to the largest size_t.
  auto below = [&](size_t n) { return n == 0 ? size_t(0) : std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (size_t n = 1 + below(4); n > 0; --n) {
    switch (below(6)) {
    case 0:
      if (!in.empty()) in[below(in.size())] ^= static_cast<uint8_t>(1u << below(8));
      break;
    case 1:
      if (!in.empty()) in.erase(in.begin() + static_cast<long>(below(in.size())));
      break;
    case 2: in.insert(in.begin() + static_cast<long>(below(in.size() + 1)), static_cast<uint8_t>(below(256))); break;
    case 3: {
      const char* t = kTokens[below(std::size(kTokens))];
      in.insert(in.begin() + static_cast<long>(below(in.size() + 1)), t, t + std::strlen(t));
      break;
    }
    case 4:
      if (in.size() > 1) {
        // The length may be 0 and stops short of the end: with 10 bytes and from 4 it is 0 to 5,
        // so the last byte survives.
        const size_t from = below(in.size()), len = below(in.size() - from);
        in.erase(in.begin() + static_cast<long>(from), in.begin() + static_cast<long>(from + len));
      }
      break;
    default: {
      const Bytes& other = seeds[below(seeds.size())];
      if (other.empty()) break;
      // Unlike the cut above, this length is at least 1 and may reach the end: 10 bytes and from 4
      // give 1 to 6.
      const size_t from = below(other.size()), len = 1 + below(other.size() - from);
      in.insert(in.begin() + static_cast<long>(below(in.size() + 1)), other.begin() + static_cast<long>(from),
                other.begin() + static_cast<long>(from + len));
    }
    }
  }
  return in;
}

} // namespace

int main(int argc, char** argv) {
  long seconds = 30;
  unsigned seed = 1;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // 16 and 6 are the lengths of the two prefixes, so a renamed flag needs its offset changed
    // too.
    if (arg.rfind("-max_total_time=", 0) == 0) seconds = std::atol(arg.c_str() + 16);
    else if (arg.rfind("-seed=", 0) == 0) seed = static_cast<unsigned>(std::atol(arg.c_str() + 6));
    else if (arg[0] == '-') continue; // other libFuzzer flags mean nothing here
    else if (std::filesystem::is_directory(arg))
      for (const auto& file : std::filesystem::directory_iterator(arg)) {
        std::ifstream in(file.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
  }
  // One empty input keeps the index range in the loop below valid, as size() - 1 would wrap on an
  // empty list.
  if (seeds.empty()) seeds.emplace_back();
  for (const Bytes& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937 rng(seed);
  // The clock starts after the plain seeds ran, and it is read only between inputs, so a slow
  // input can overrun it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    const Bytes input = mutate(seeds[std::uniform_int_distribution<size_t>(0, seeds.size() - 1)(rng)], rng, seeds);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  std::cout << "done " << runs << " runs over " << seeds.size() << " seeds\n";
  return 0;
}

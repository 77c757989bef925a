#pragma once
// Random projects and random edits against them, for the round-trip property tests: texts in
// Korean, emoji, quotes and long runs, numbers that need all 17 significant digits and 64-bit
// integers. The same seed gives the same project and the same edits.
#include "Model.h"

#include <cstdint>
#include <random>
#include <string>
#include <utility>

namespace kestrova {

class RandomEdits {
public:
  explicit RandomEdits(std::uint32_t seed) : rng_(seed) {}

  // A project of a few tables with columns and relationships on an ER diagram, a view, a note
  // and a class diagram.
  Model project();
  // An edit that may run against `model`: the operation's name and arguments. Some are refused
  // (a name already taken, a target of the wrong kind); the caller skips those.
  std::pair<std::string, Json> edit(const Model& model);

  // A text that is never blank.
  std::string text();
  // A number whose shortest exact form has up to 17 significant digits.
  double number();
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

private:
  Json point() { return Json::array({number(), number()}); }
  std::mt19937 rng_;
};

// `value` with every double rounded to `digits` significant digits: documents equal up to that
// precision compare equal, so that a failure can tell lost digits apart from anything else lost.
Json roundedNumbers(const Json& value, int digits = 15);

} // namespace kestrova

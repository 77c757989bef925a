#pragma once
// Halves away from zero: the one rounding of the points and sizes that go to the core.
#include <cmath>

namespace EditRules {
inline double roundAway(double value) { return std::round(value); }
} // namespace EditRules

#pragma once
// The edit operations the assistant may propose. The server keeps only these in an answer, and
// the step loop that applies a proposal runs only these: one table for both ends, so a proposal
// can never reach an operation that throws away whole diagrams or models.
#include <string_view>
#include <vector>

namespace kestrova {

// The operations, in a stable order (the server lists them to the model).
const std::vector<std::string_view>& aiOps();
bool isAiOp(std::string_view op);

} // namespace kestrova

#pragma once
// Running one edit body straight through the executor, for the tests of single operations.
#include "CoreError.h"
#include "Executor.h"
#include "Rows.h"

#include <string>

namespace optest {

using kestrova::Json;

// Each body names its new records apart, as a client's running number does.
inline Json body(const std::string& op, const Json& args) {
  static int seq = 0;
  ++seq;
  return {{"op", op}, {"args", args}, {"client", "t"}, {"seq", seq}, {"ids", "t-" + std::to_string(seq)}};
}

// Runs the edit on `m` and answers its change.
inline Json run(kestrova::Model& m, const std::string& op, const Json& args) {
  const Json change = kestrova::execute(m, body(op, args));
  kestrova::applyRows(m, change["rows"]);
  return change;
}

// The refusal's text; "(ran)" when the edit was not refused.
inline std::string refusal(const kestrova::Model& m, const std::string& op, const Json& args) {
  try {
    kestrova::execute(m, body(op, args));
  } catch (const kestrova::CoreError& e) {
    return e.what();
  }
  return "(ran)";
}

} // namespace optest

// Any text run as an edit body against a small project. The executor refuses it with its own
// error, or its change keeps the model whole, writes out and reads back unchanged, and its inverse
// passes the executor as an undo step and brings the project back exactly.
#include "CoreError.h"
#include "EditRules.h"
#include "Executor.h"
#include "FuzzCheck.h"
#include "ModelCheck.h"
#include "Rows.h"

#include <cstdint>

using namespace kestrova;
using namespace kestrova::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Model& project = fuzzProject();
  Json change;
  try {
    const Json body = parseEditText(std::string_view(reinterpret_cast<const char*>(data), size));
    change = execute(project, body);
  } catch (const CoreError&) {
    return 0;
  }
  Model after = project;
  Json inverse;
  applyRows(after, change.at("rows"), &inverse);
  const Json check = checkModel(after);
  if (!check["ok"].get<bool>()) fail("an accepted edit damaged the model", check["problems"].dump());

  writesAndReadsBack(after, "an edited model did not read back as written");

  const Json undo = {{"op", "$rows"}, {"rows", inverse}, {"label", ""}, {"step", "undo"}, {"ids", "fuzz-1"}};
  Json back;
  try {
    back = execute(after, undo);
  } catch (const CoreError& e) {
    fail("the undo step of an accepted edit was refused", e.what());
  }
  Model undone = after;
  applyRows(undone, back.at("rows"));
  sameModel(project, undone, "undoing an accepted edit did not restore the project");
  return 0;
}

// Any text read as DDL: the reader answers (never throws, crashes or hangs), its answer writes out
// as JSON, and what it read is always a payload the edit "importParsed" places: the change keeps
// the model whole.
#include "CoreError.h"
#include "DdlRead.h"
#include "Executor.h"
#include "FuzzCheck.h"
#include "ModelCheck.h"
#include "Rows.h"

#include <cstdint>

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

struct ErProject {
  Model model;
  std::string diagram;
};

const ErProject& erProject() {
  static const ErProject p = [] {
    ModelBuilder b("fuzz ddl");
    const std::string owner = b.model("m");
    ErProject out;
    out.diagram = b.diagram("ERDiagram", "ER", owner);
    const std::string t = b.table(owner, "existing", {{"id", 2, {}, {}, true, false}});
    b.placeTable(out.diagram, t, 40, 40);
    out.model = b.built();
    return out;
  }();
  return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Json answer;
  try {
    answer = readDdl(text);
    answer.dump();
  } catch (const std::exception& e) {
    fail("the DDL reader threw", e.what());
  }
  if (answer.contains("error")) return 0;
  if (answer["tables"] == 0 && answer["foreignKeys"] == 0) return 0;
  const ErProject& p = erProject();
  Json change;
  try {
    change = execute(p.model, {{"op", "importParsed"}, {"args", {p.diagram, answer["parsed"]}}, {"ids", "fuzz-1"}});
  } catch (const CoreError& e) {
    // Only a payload whose every table the project already has may be refused.
    for (const Json& t : answer["parsed"]["tables"])
      if (t["name"] != "existing") fail("the edit refused what the reader read", std::string(e.what()) + "\n" + answer.dump());
    return 0;
  }
  Model after = p.model;
  applyRows(after, change.at("rows"));
  const Json check = checkModel(after);
  if (!check["ok"].get<bool>()) fail("a placed DDL damaged the model", check["problems"].dump());
  return 0;
}

// Any bytes opened as a project: the reader either refuses them with its own error or gives a
// model that writes out and reads back unchanged.
#include "CoreError.h"
#include "FuzzCheck.h"
#include "NativeSql.h"
#include "ProjectFile.h"

#include <cstdint>

using namespace kestrova;
using namespace kestrova::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Model model;
  try {
    NativeSqlDb db(std::vector<uint8_t>(data, data + size));
    model = readProject(db, "fuzz.vpp").model;
  } catch (const CoreError&) {
    return 0;
  } catch (const SqlError&) {
    return 0;
  }
  writesAndReadsBack(model, "a project read, written and read again changed");
  return 0;
}

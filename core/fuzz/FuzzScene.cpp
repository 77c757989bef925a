// The renderer's scene decoder on any text, and on the scenes the core writes: any text is either
// decoded or refused with SceneDecodeError; every scene the core writes for a random project
// decodes.
#include "CoreError.h"
#include "FuzzCheck.h"
#include "KestrovaRender/SceneFile.h"
#include "RandomEdits.h"
#include "Rows.h"
#include "Scene.h"

#include <cstdint>
#include <cstring>

using namespace kestrova;
using namespace kestrova::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    SceneFile::decode(text);
  } catch (const SceneDecodeError&) {
  }
  // Four to eight bytes pick a random project and edits; its scenes, as the core writes them, must decode.
  if (size < 4 || size > 8) return 0;
  std::uint32_t seed;
  std::memcpy(&seed, data, 4);
  RandomEdits random(seed);
  Model model = random.project();
  for (int i = 0; i < 12; ++i) {
    const auto [op, args] = random.edit(model);
    try {
      applyRows(model, execute(model, {{"op", op}, {"args", args}, {"ids", "fuzz-" + std::to_string(i)}})["rows"]);
    } catch (const CoreError&) {
    }
  }
  for (const auto& [id, d] : model.diagrams.rows()) {
    const std::string scene = scene::diagramScene(model, nullptr, id, size % 2 == 1, Json::object(), approximateWidth);
    try {
      SceneFile::decode(scene);
    } catch (const SceneDecodeError& e) {
      fail("a scene the core wrote did not decode", e.what());
    }
  }
  return 0;
}

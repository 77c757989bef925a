#pragma once
// Scenes: the drawable picture of a diagram as one JSON document (the items to paint in order,
// clip rectangles and the selectable shapes), written by the core for the canvas, pictures,
// printing and previews of edits that are being dragged.
#include "Executor.h"
#include "Model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace kestrova::scene {

// What was drawn in the last scene of a diagram for a host: a hash per shape of everything drawn
// for it, so that the next scene can carry only the shapes that changed.
struct SceneMemory {
  std::string generation; // names the scene's content (hex)
  std::unordered_map<std::string, std::uint64_t> shapes;
  Json lines; // the diagram's lines as the lines query answers them, from the same layout
};

// The diagram's scene. `view` holds the window's drawing options (SceneStyle.h). While a past
// revision is held beside the model, the shapes that differ from it are marked.
//
// With `memory` (and no past revision) the document names its "generation" and "captionsFrom",
// the first item of the lines' captions, which are drawn after every shape; the items before it
// are in the order of their owners. When `base` is memory's generation, the host holds that scene
// and the document is a change of it: every shape entry, but only the items of the shapes whose
// drawing changed, with "base" and "changed" (their positions in the shape list). Memory then
// describes the scene drawn.
std::string diagramScene(const Model& model, const Model* past, const std::string& diagramId, bool dark,
                         const Json& view, const Measure& measure, SceneMemory* memory = nullptr,
                         const std::string& base = {});

// An edit as it would look, without changing the model: the edit runs as the executor runs it
// and its rows are laid over the model. The scene holds the shapes the edit changes and the lines
// that follow them; "hide" names the shapes of the diagram's scene that it replaces. `args` are
// the edit's arguments without the diagram id (and, for "bends", without the kind).
std::string previewScene(const Model& model, const std::string& diagramId, const std::string& op, const Json& args,
                         bool dark, const Json& view, const Measure& measure);

} // namespace kestrova::scene

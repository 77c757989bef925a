#pragma once
// Scenes: the drawable picture of a diagram as one JSON document (the items to paint in order,
// clip rectangles and the selectable shapes), written by the core for the canvas, pictures,
// printing and previews of edits that are being dragged.
#include "Executor.h"
#include "Model.h"

#include <memory>
#include <string>

namespace kestrova::scene {

// The diagram's scene. `view` holds the window's drawing options (SceneStyle.h). While a past
// revision is held beside the model, the shapes that differ from it are marked.
std::string diagramScene(const Model& model, const Model* past, const std::string& diagramId, bool dark,
                         const Json& view, const Measure& measure);

// An edit as it would look, without changing the model: the edit runs as the executor runs it
// and its rows are laid over the model. The scene holds the shapes the edit changes and the lines
// that follow them; "hide" names the shapes of the diagram's scene that it replaces. `args` are
// the edit's arguments without the diagram id (and, for "bends", without the kind).
std::string previewScene(const Model& model, const std::string& diagramId, const std::string& op, const Json& args,
                         bool dark, const Json& view, const Measure& measure);

} // namespace kestrova::scene

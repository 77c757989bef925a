#pragma once
// SVG drawings for the exporter's "svg" kind, made from a diagram's scene document: each drawing
// item becomes one SVG element with its clip and paints, so that the file shows what the canvas
// shows. Every text from the model is escaped, and only raster pictures are embedded, so an
// exported drawing carries no markup or script of its own.
#include "Model.h"

#include <string>

namespace kestrova {

struct SvgDrawing {
  std::string text;
  double width = 0, height = 0; // the scene's box, in points
};

// `scene` is a scene document as the core writes it. `title` and `description` become the
// drawing's <title> and <desc>; pictures ("kestrova-file:" references) come from the model.
// Throws CoreError when the document is not a scene.
SvgDrawing svgOfScene(const std::string& scene, const Model& model, const std::string& title,
                      const std::string& description);

} // namespace kestrova

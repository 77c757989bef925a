#pragma once
// The format a user gives a shape: the fill of a box (colour and see-through), the line of a box
// or a line (colour, weight, dash style) and the font of its name (size, bold, italic, colour).
// Each field is stored on the shape only while it differs from the kind's own; a reset removes it.
//
// Shape fields: "fill" and "lineColor" and "fontColor" ("#RRGGBB"), "see" (0 to 100, percent),
// "lineWeight" (number; 0 the thinnest line), "lineStyle" (index into lineStyles()), "fontSize" (number), "bold" and
// "italic" (truth values).
#include "Executor.h"
#include "Model.h"
#include "SceneWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::format {

// What a shape stores; absent fields follow the kind.
struct ShapeFormat {
  std::optional<scene::Rgba> fill; // its alpha carries the see-through
  int see = 0;
  std::optional<scene::Rgba> line;
  std::optional<double> weight;
  std::optional<int> style;
  std::optional<double> size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<scene::Rgba> font;
  bool any() const { return fill || see > 0 || line || weight || style || size || bold || italic || font; }
};
ShapeFormat formatOf(const Json& shape);

// The dash patterns a line may take, by style index, solid at 1. Each is empty or (on, off).
// Files of schema 1 stored solid at 0 and (6, 4) at 1; reading them swaps the two.
const std::vector<std::vector<double>>& lineStyles();
inline constexpr int solidStyle = 1;

// Opaque alpha of a see-through percentage.
std::uint8_t alphaOf(int see);

// What the format sheet offers: {named, palette, lineStyles, lineWeights, fontSizes}.
Json formatColors();
// The shape's current fill, line and font, its own fields over its kind's: {rgb, see},
// {rgb, weight, style, line}, {size, bold, italic, rgb}. Null for a shape not on the diagram.
Json fillOf(const Model& model, const std::string& diagram, const std::string& shape);
Json lineOf(const Model& model, const std::string& diagram, const std::string& shape);
Json fontOf(const Model& model, const std::string& diagram, const std::string& shape);

} // namespace kestrova::format

namespace kestrova {
// The format edits "fill", "line" and "font" (FormatOps.cpp).
void addFormatOps(OpTable& ops);
} // namespace kestrova

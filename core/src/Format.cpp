/*
 * Works out how a shape is drawn from the format stored on it and the defaults of its kind.
 * formatOf reads the stored fields and drops those of a wrong type or range; asked joins that
 * result with the kind's look and inks. fillOf, lineOf and fontOf then take each stored value
 * where there is one and the kind's default otherwise, so the two sources stay separate until the
 * answer is built.
 */
#include "Format.h"

#include "SceneLayout.h"
#include "SceneStyle.h"

#include <algorithm>
#include <cmath>

namespace kestrova::format {
namespace {

using scene::Look;
using scene::Rgba;

std::optional<Rgba> colorField(const Json& shape, const char* key) {
  Rgba c;
  if (scene::parseColor(scene::field(shape, key), c)) return c;
  return std::nullopt;
}

// Infinities and NaN count as absent, so callers may clamp the result and cast it to int.
std::optional<double> numberField(const Json& shape, const char* key) {
  const auto it = shape.find(key);
  if (it == shape.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A stored false differs from an absent field: false turns off the bold of a kind that is bold by
// default, while absent keeps it.
std::optional<bool> flagField(const Json& shape, const char* key) {
  const auto it = shape.find(key);
  if (it == shape.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Alpha is dropped here; fillOf reports the see-through separately as a percentage.
Json rgbOf(Rgba c) { return Json::array({c.r, c.g, c.b}); }

// The shape on the diagram with the element it shows; null when it is not there.
const Json* shapeOn(const Model& model, const std::string& diagram, const std::string& id, const Json** element) {
  const Json* shape = model.shapes.find(id);
  // A shape that exists on another diagram counts as absent, and `*element` is then left as the
  // caller set it.
  if (!shape || text(*shape, "diagram") != diagram) return nullptr;
  *element = model.elements.find(text(*shape, "element"));
  return shape;
}

// How the kind draws the box, light paper and its own colours.
struct KindLook {
  Look look = Look::Other;
  bool line = false;
  bool drawing = false; // a free drawing or a note: its text is not a bold name
};

// For a line the look stays Other, so callers test `line` before they rely on `look`. A box
// without an element is drawn as a Figure and counts as a drawing.
KindLook kindOf(const Json& shape, const Json* element) {
  KindLook k;
  k.line = scene::isLineShape(shape);
  if (k.line) return k;
  const std::string type = element ? text(*element, "type") : "Shape";
  k.look = element ? scene::lookOf(type, element) : Look::Figure;
  k.drawing = !element || k.look == Look::Note;
  return k;
}

// The shape's "color" field feeds the palette and so shifts the kind's inks; it is separate from
// "fill", which replaces the result in fillOf.
scene::Ink kindInk(const KindLook& k, const Json& shape) {
  const scene::Palette palette(false, scene::ViewOptions());
  Rgba own;
  const bool hasOwn = scene::parseColor(scene::field(shape, "color"), own);
  return palette.ink(k.look, hasOwn ? &own : nullptr);
}

} // namespace

ShapeFormat formatOf(const Json& shape) {
  ShapeFormat f;
  f.fill = colorField(shape, "fill");
  // Out-of-range values are clamped, not dropped, and fractions are cut: 130 gives 100 and 12.7
  // gives 12.
  if (const auto see = numberField(shape, "see")) f.see = static_cast<int>(std::clamp(*see, 0.0, 100.0));
  // Needs both `fill` and `see`, so it must follow them. Without an own fill the percentage is
  // still kept in `see`.
  if (f.fill) f.fill->a = alphaOf(f.see);
  f.line = colorField(shape, "lineColor");
  f.weight = numberField(shape, "lineWeight");
  if (f.weight && *f.weight < 0) f.weight.reset(); // 0 is the thinnest line
  if (const auto style = numberField(shape, "lineStyle"))
    if (*style >= 0 && *style < static_cast<double>(lineStyles().size())) f.style = static_cast<int>(*style);
  f.size = numberField(shape, "fontSize");
  // Unlike a weight, a size of 0 is dropped, and the kind's size applies.
  if (f.size && *f.size <= 0) f.size.reset();
  f.bold = flagField(shape, "bold");
  f.italic = flagField(shape, "italic");
  f.font = colorField(shape, "fontColor");
  return f;
}

// Shapes store positions in this list, so reordering it would change existing drawings; new
// patterns belong at the end. The empty pattern must stay at solidStyle. formatOf takes its upper
// bound from the length.
const std::vector<std::vector<double>>& lineStyles() {
  static const std::vector<std::vector<double>> styles = {{6, 4}, {}, {4, 2}, {2, 2}, {10, 4}};
  return styles;
}

// 0 gives 255, 100 gives 0, and 50 gives 127.5, which rounds to 128.
std::uint8_t alphaOf(int see) {
  return static_cast<std::uint8_t>(std::lround(255.0 * (100 - std::clamp(see, 0, 100)) / 100.0));
}

Json formatColors() {
  static const std::pair<const char*, std::uint32_t> named[] = {
      {"빨강", 0xE5484D}, {"주황", 0xF76B15}, {"노랑", 0xFFE629}, {"초록", 0x30A46C}, {"청록", 0x12A594},
      {"파랑", 0x0090FF}, {"남색", 0x3E63DD}, {"보라", 0x8E4EC6}, {"분홍", 0xD6409F}, {"갈색", 0xAD7F58},
      {"회색", 0x8B8D98}, {"검정", 0x000000}, {"흰색", 0xFFFFFF}};
  Json out = {{"named", Json::array()}, {"palette", Json::array()}, {"lineStyles", Json::array()},
              {"lineWeights", Json::array({0, 0.5, 1, 1.25, 1.5, 2, 3, 4})},
              {"fontSizes", Json::array({8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24})}};
  for (const auto& [name, value] : named) {
    out["named"].push_back(Json::array({name, rgbOf(scene::rgb(value))}));
    out["palette"].push_back(rgbOf(scene::rgb(value)));
  }
  // The solid style goes out as an empty array, which keeps each position equal to its style
  // index.
  for (const auto& style : lineStyles()) out["lineStyles"].push_back(style);
  return out;
}

namespace {

// A shape asked about: its own format and how its kind draws.
struct Asked {
  const Json* shape = nullptr;
  ShapeFormat own;
  KindLook kind;
  scene::Ink ink; // the kind's colours on light paper
};

std::optional<Asked> asked(const Model& model, const std::string& diagram, const std::string& id) {
  const Json* element = nullptr;
  const Json* shape = shapeOn(model, diagram, id, &element);
  if (!shape) return std::nullopt;
  Asked a{shape, formatOf(*shape), kindOf(*shape, element), {}};
  // Filled in last because the ink depends on the kind worked out just above.
  a.ink = kindInk(a.kind, *shape);
  return a;
}

} // namespace

Json fillOf(const Model& model, const std::string& diagram, const std::string& id) {
  const auto a = asked(model, diagram, id);
  if (!a) return nullptr;
  // A line has no box to fill, so white stands in unless the shape stores a fill.
  Rgba fill = a->kind.line ? scene::rgb(0xFFFFFF) : a->ink.fill;
  if (a->own.fill) fill = *a->own.fill;
  return {{"rgb", rgbOf(fill)}, {"see", a->own.see}};
}

Json lineOf(const Model& model, const std::string& diagram, const std::string& id) {
  const auto a = asked(model, diagram, id);
  if (!a) return nullptr;
  const KindLook& k = a->kind;
  const scene::Palette palette(false, scene::ViewOptions());
  // By default a View is dashed (4, 2) and an Area (6, 4); other boxes are solid.
  const int style = k.look == Look::View ? 2 : k.look == Look::Area ? 0 : solidStyle;
  const double weight = k.line || k.look == Look::Figure ? 1.25 : 1;
  // value_or tests presence, not truth, so a stored weight of 0 is kept instead of falling back to
  // 1 or 1.25.
  return {{"rgb", rgbOf(a->own.line.value_or(k.line ? palette.line() : a->ink.stroke))},
          {"weight", a->own.weight.value_or(weight)},
          {"style", a->own.style.value_or(k.line ? solidStyle : style)},
          {"line", k.line}};
}

Json fontOf(const Model& model, const std::string& diagram, const std::string& id) {
  const auto a = asked(model, diagram, id);
  if (!a) return nullptr;
  const KindLook& k = a->kind;
  const scene::Palette palette(false, scene::ViewOptions());
  // These looks take the title size for their name; other boxes take 12.
  const bool banded = k.look == Look::Table || k.look == Look::View || k.look == Look::Class || k.look == Look::Person ||
                      k.look == Look::System || k.look == Look::Container || k.look == Look::Component ||
                      k.look == Look::External;
  const double size = k.line ? scene::metric::kLineSize : banded ? scene::metric::kTitleSize : 12;
  return {{"size", a->own.size.value_or(size)},
          {"bold", a->own.bold.value_or(!k.line && !k.drawing)},
          {"italic", a->own.italic.value_or(false)},
          {"rgb", rgbOf(a->own.font.value_or(k.line ? palette.text() : a->ink.text))}};
}

} // namespace kestrova::format

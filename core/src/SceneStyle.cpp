/*
 * Chooses the colours of shapes for light and dark paper. Palette::ink starts from a kind's own
 * colours or their toned version and works in a colour given for the box. dressed lays the shape's
 * stored format over that and, where the kind is toned, mutes its fill and lifts its line and text
 * colours until they stand out. onOwnFill replaces texts that a shape's own fill would make hard
 * to read. The view options decide for each group of kinds whether dark paper tones it.
 */
#include "SceneStyle.h"

#include "Format.h"

#include <algorithm>
#include <cmath>

namespace kestrova::scene {
namespace {

constexpr std::uint32_t kLightPaper = 0xFFFFFF;
// Toned colours are also mixed towards this one and their contrast is measured against it, so
// changing it shifts more than the background.
constexpr std::uint32_t kDarkPaper = 0x1E1F22;

// The kinds' own colours, as they look on white paper.
Ink original(Look look) {
  // The values run fill, band, stroke, then the text colours; darkened and ink rely on this order
  // of roles.
  switch (look) {
  case Look::Table: return {rgb(0xFFFFFF), rgb(0xDCE9F9), rgb(0x5A7FB5), rgb(0x1B2B45), rgb(0x5E6E88)};
  case Look::View: return {rgb(0xFFFFFF), rgb(0xDDF1DE), rgb(0x5C9A61), rgb(0x1D3A20), rgb(0x56705A)};
  case Look::Note: return {rgb(0xFFF7C7), rgb(0xEEDD95), rgb(0xC9AE4A), rgb(0x3D3512), rgb(0x6B6130)};
  case Look::Class: return {rgb(0xFFFDF4), rgb(0xFBEFC9), rgb(0xA8893A), rgb(0x3A2F12), rgb(0x6E6240)};
  case Look::Person: return {rgb(0x08427B), rgb(0x08427B), rgb(0x073B6F), rgb(0xFFFFFF), rgb(0xD0DDEB)};
  case Look::System: return {rgb(0x1168BD), rgb(0x1168BD), rgb(0x0F5EAA), rgb(0xFFFFFF), rgb(0xDCE9F7)};
  case Look::Container: return {rgb(0x438DD5), rgb(0x438DD5), rgb(0x3C7FC0), rgb(0xFFFFFF), rgb(0xE6F0FA)};
  case Look::Component: return {rgb(0x85BBF0), rgb(0x85BBF0), rgb(0x78A8D8), rgb(0x0B2A4A), rgb(0x1F3F62)};
  case Look::External: return {rgb(0x999999), rgb(0x999999), rgb(0x8A8A8A), rgb(0xFFFFFF), rgb(0xF0F0F0)};
  // The fill is nearly transparent: 0x14 is 20 of 255, about 8 %. Palette::ink repeats this alpha,
  // and the 0x1A of the dark version, for areas with a colour of their own, so the values must be
  // changed together.
  case Look::Area: return {withAlpha(rgb(0x5A7FB5), 0x14), rgb(0xE8EEF7), rgb(0x7D95B8), rgb(0x3E5579), rgb(0x5E7391)};
  case Look::Figure: return {rgb(0xF3F7FC), rgb(0xDDE7F3), rgb(0x5B7594), rgb(0x1F2A36), rgb(0x5F6B7A)};
  case Look::Other: break;
  }
  return {rgb(0xF6F8FA), rgb(0xE3E8EF), rgb(0x7D8896), rgb(0x1F2328), rgb(0x5F6B7A)};
}

// The same kinds toned down for dark paper: darker bodies, lighter text, softer borders.
Ink darkened(Look look) {
  const Rgba paper = rgb(kDarkPaper);
  switch (look) {
  case Look::Table: return {rgb(0x25282E), rgb(0x2E3D55), rgb(0x6F8EBE), rgb(0xE6ECF5), rgb(0x9AA8BC)};
  case Look::View: return {rgb(0x25292A), rgb(0x2D4430), rgb(0x6FA874), rgb(0xE3F0E4), rgb(0x9BB59E)};
  case Look::Note: return {rgb(0x3B3722), rgb(0x4D4729), rgb(0x9C8A45), rgb(0xEEE6C4), rgb(0xBDB38B)};
  case Look::Class: return {rgb(0x2B2922), rgb(0x463E27), rgb(0xA8914F), rgb(0xF0E9D6), rgb(0xBDB29A)};
  case Look::Area: return {withAlpha(rgb(0x8FA8D0), 0x1A), rgb(0x2A3342), rgb(0x6F86AA), rgb(0xB8C6DC), rgb(0x97A6BE)};
  case Look::Person:
  case Look::System:
  case Look::Container:
  case Look::Component:
  case Look::External: {
    // The well-known colours, pulled towards the paper so that they do not glare.
    const Ink o = original(look);
    // The border moves less far towards the paper than body and band do, so it keeps more of its
    // own colour. The texts are fixed light tones, not mixed ones.
    return {mix(o.fill, paper, 0.35), mix(o.band, paper, 0.35), mix(o.stroke, paper, 0.2), rgb(0xF2F4F7),
            rgb(0xC9D1DC)};
  }
  case Look::Figure: return {rgb(0x262B32), rgb(0x2F3946), rgb(0x7E93AE), rgb(0xE6EAF0), rgb(0xA3ACB9)};
  case Look::Other: break;
  }
  return {rgb(0x282B30), rgb(0x343A42), rgb(0x7F8A99), rgb(0xE6EAF0), rgb(0xA3ACB9)};
}

} // namespace

// Missing keys, wrong types and unknown words leave the defaults of ViewOptions in place, so a
// partial or malformed view still gives usable options.
ViewOptions viewOptions(const Json& view) {
  ViewOptions v;
  if (!view.is_object()) return v;
  const auto word = [&view](const char* key, std::string& out, bool allowHidden) {
    const auto it = view.find(key);
    if (it == view.end() || !it->is_string()) return;
    const std::string s = it->get<std::string>();
    // Only areas may be "hidden"; for tables and others that word is ignored like an unknown one.
    if (s == "adapt" || s == "original" || (allowHidden && s == "hidden")) out = s;
  };
  word("areas", v.areas, true);
  word("tables", v.tables, false);
  word("others", v.others, false);
  const auto c = view.find("comments");
  if (c != view.end() && c->is_boolean()) v.comments = c->get<bool>();
  return v;
}

Group groupOf(Look look) {
  if (look == Look::Table || look == Look::View) return Group::Tables;
  if (look == Look::Area) return Group::Areas;
  return Group::Others;
}

Palette::Palette(bool dark, const ViewOptions& view) : dark_(dark), view_(view) {}

Rgba Palette::paper() const { return rgb(dark_ ? kDarkPaper : kLightPaper); }
Rgba Palette::text() const { return rgb(dark_ ? 0xE6E8EB : 0x1F2328); }
Rgba Palette::line() const { return rgb(dark_ ? 0x9AA4B2 : 0x56606E); }
Rgba Palette::pkMark() const { return rgb(dark_ ? 0xE0B050 : 0xB7791F); }
Rgba Palette::fkMark() const { return rgb(dark_ ? 0x7FA7E0 : 0x3B6FB0); }
Rgba Palette::added() const { return rgb(dark_ ? 0x3FB950 : 0x2DA44E); }
Rgba Palette::changed() const { return rgb(dark_ ? 0xE3B341 : 0xD29922); }
Rgba Palette::removed() const { return rgb(dark_ ? 0xF85149 : 0xCF222E); }

// Light paper needs no toning because the kinds' own colours are made for it. On dark paper
// anything but "original" tones, so "hidden" areas count as toned too.
bool Palette::toned(Look look) const {
  if (!dark_) return false;
  switch (groupOf(look)) {
  case Group::Tables: return view_.tables != "original";
  case Group::Areas: return view_.areas != "original";
  case Group::Others: return view_.others != "original";
  }
  return true;
}

Ink Palette::ink(Look look, const Rgba* own) const {
  const bool tone = toned(look);
  Ink ink = tone ? darkened(look) : original(look);
  if (own) {
    // Kinds with a title band take their own colour there and keep the kind's body colour beneath
    // it; the others take it as their fill.
    const bool banded = look == Look::Table || look == Look::View || look == Look::Class;
    Rgba c = tone ? mix(*own, paper(), 0.55) : *own;
    // Set after the mix, so an area stays see-through whatever alpha its own colour came with.
    if (look == Look::Area) c.a = tone ? 0x1A : 0x14;
    (banded ? ink.band : ink.fill) = c;
  }
  return ink;
}

namespace {

// Relative luminance as WCAG defines it: the sRGB channels are made linear, then weighted. The
// weights add up to 1, so black gives 0 and white 1.
double linearLuminance(Rgba c) {
  const auto channel = [](std::uint8_t v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The order of the colours does not matter. Equal colours give 1, black on white 1.05 / 0.05 = 21;
// the 0.05 also keeps the divisor above zero. Alpha plays no part.
double contrast(Rgba a, Rgba b) {
  const double x = linearLuminance(a), y = linearLuminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

Rgba readable(Rgba fill, Rgba text, Rgba dark, Rgba light) {
  // Below half opacity the fill says little about what lies behind the text, so the text stays.
  // Otherwise it changes only under 3:1: white on 0xFFF7C7 reaches about 1.1, so the dark choice
  // wins.
  if (fill.a < 0x80 || contrast(fill, text) >= 3) return text;
  return contrast(fill, dark) >= contrast(fill, light) ? dark : light;
}

// The colour, mixed towards `towards` in quarter steps until it stands out from `under` (3:1).
Rgba lifted(Rgba c, Rgba under, Rgba towards) {
  // Each step mixes the result of the one before, and the fourth uses a share of 1, so the loop
  // ends at `towards` itself even if 3:1 is not reached.
  for (int step = 1; step <= 4 && contrast(c, under) < 3; ++step) c = mix(c, towards, 0.25 * step);
  return c;
}

} // namespace

// The format goes on first because only the parts it supplies are toned here; the kind's own
// colours were already toned by ink, and toning them again would wash them out.
Ink Palette::dressed(Look look, Ink ink, const Json& shape) const {
  Ink k = formatted(std::move(ink), shape);
  if (!toned(look)) return k;
  if (k.ownFill) {
    // The alpha is put back after the mix, so toning does not alter how see-through the fill is.
    const std::uint8_t alpha = k.fill.a;
    k.fill = mix(k.fill, paper(), 0.55);
    k.fill.a = alpha;
  }
  // Taken after the fill is toned, so the text is measured against the fill as drawn. A fill less
  // than half opaque counts as paper.
  const Rgba under = k.ownFill && k.fill.a >= 0x80 ? k.fill : paper();
  if (k.ownLine) k.stroke = lifted(k.stroke, paper(), text());
  if (k.ownFont) k.text = lifted(k.text, under, text());
  return k;
}

Ink onOwnFill(Ink ink) {
  // A font colour set on the shape stands, even where it is hard to read on the fill.
  if (!ink.ownFill || ink.ownFont) return ink;
  ink.text = readable(ink.fill, ink.text, rgb(0x1F2328), rgb(0xE6E8EB));
  ink.muted = readable(ink.fill, ink.muted, rgb(0x5F6B7A), rgb(0xA3ACB9));
  return ink;
}

// Each part of the format replaces only its own part of the ink, and the own* flags record which
// colours came from the shape, for dressed and onOwnFill to act on.
Ink formatted(Ink ink, const Json& shape) {
  const format::ShapeFormat f = format::formatOf(shape);
  if (!f.any()) return ink;
  // See-through is applied here only without a fill colour, and it scales the alpha already there:
  // an area's 20 at an alphaOf of 128 becomes 20 * 128 / 255 = 10.
  if (f.fill) {
    ink.fill = *f.fill;
    ink.ownFill = true;
  } else if (f.see > 0) {
    // See-through alone: the kind's own fill, thinned.
    ink.fill.a = static_cast<std::uint8_t>(ink.fill.a * format::alphaOf(f.see) / 255);
  }
  if (f.line) {
    ink.stroke = *f.line;
    ink.ownLine = true;
  }
  if (f.weight) ink.weight = *f.weight;
  if (f.style) ink.style = *f.style;
  if (f.size) ink.nameSize = *f.size;
  // An explicit "not bold" is stored as 0, while a format silent on it leaves the earlier value.
  if (f.bold) ink.bold = *f.bold ? 1 : 0;
  if (f.italic) ink.italic = *f.italic;
  if (f.font) {
    ink.text = *f.font;
    ink.ownFont = true;
  }
  return ink;
}

} // namespace kestrova::scene

#pragma once
// Drawing laid-out shapes into a scene: boxes of every kind, lines with their ends and captions.
#include "SceneLayout.h"
#include "SceneStyle.h"
#include "SceneWriter.h"

namespace kestrova::scene {

class SceneDrawer {
public:
  SceneDrawer(SceneWriter& out, const Palette& palette) : out_(out), palette_(palette) {}

  void box(const Laid& l, int owner);
  // The route and its ends; the caption is drawn apart, over every box.
  void line(const Laid& l, int owner);
  void caption(const Laid& l, int owner);

  // A relationship end in the IE notation ("1", "0..1", "0..*", "1..*"), at `end` of a line that
  // leaves in direction `dir`, in the line's ink.
  void ieEnd(Pt end, Pt dir, const std::string& multiplicity, Rgba ink, int owner);

private:
  void table(const Laid& l, const Ink& k, int owner);
  void view(const Laid& l, const Ink& k, int owner);
  void note(const Laid& l, const Ink& k, int owner);
  void classBox(const Laid& l, const Ink& k, int owner);
  void c4(const Laid& l, const Ink& k, int owner);
  void area(const Laid& l, const Ink& k, int owner);
  void figure(const Laid& l, const Ink& k, int owner); // SceneFigureDraw.cpp
  void drawing(const Laid& l, const Ink& k, int owner);
  void other(const Laid& l, const Ink& k, int owner);
  // A box with a title band: body, band, band line (the outline comes last, over them).
  void banded(const Box& f, double band, const Ink& k, int owner);
  // A box's name: bold, centred on `at`.
  void title(Pt at, const std::string& text, const Ink& k, int owner);
  // A box's outline in the ink's stroke: the shape's own weight and dash over the kind's
  // `width` and dash (on, off; none when 0).
  Item& outline(Item& item, const Ink& k, double width, double on = 0, double off = 0);
  Item& outline(Item&& item, const Ink& k, double width, double on = 0, double off = 0) {
    return outline(item, k, width, on, off);
  }
  // A name's weight and slant: the shape's own font over the kind's.
  Item& named(Item& item, const Ink& k, bool bold);
  Item& named(Item&& item, const Ink& k, bool bold) { return named(item, k, bold); }

  SceneWriter& out_;
  const Palette& palette_;
};

// A name's size: the shape's own over the kind's `own`.
inline double nameSize(const Ink& k, double own) { return k.nameSize > 0 ? k.nameSize : own; }

// How many can be at either end: at least one, and more than one.
struct Multiplicity {
  bool known = false;
  bool atLeastOne = false;
  bool many = false;
};
Multiplicity readMultiplicity(const std::string& text);

} // namespace kestrova::scene

// Drawing the figures of the notations (Notation.h) and the free drawings.
#include "SceneDraw.h"
#include "SceneFigures.h"

#include <algorithm>
#include <cmath>

namespace kestrova::scene {

using namespace metric;
using notation::Figure;

namespace {
// The default outline width. Passed through outline() it gives way to the shape's own weight;
// passed straight to width() it is fixed.
constexpr double kStroke = 1.25;
}

// figure() sends shapes without an element here. A draw value that matches no branch leaves just
// the frame rectangle at the end.
void SceneDrawer::drawing(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  // Free drawings are drawn in the paper's ink unless the user gave them a line of their own.
  Ink pen = k;
  if (!k.ownLine) pen.stroke = palette_.line();
  if (l.draw == "rect") {
    Item r = out_.rect(f);
    if (k.ownFill) r.fill(k.fill);
    outline(r, pen, 1.5).owner(owner);
  } else if (l.draw == "ellipse") {
    Item e = out_.path(ellipsePath(f));
    if (k.ownFill) e.fill(k.fill);
    outline(e, pen, 1.5).owner(owner);
  } else if (l.draw == "line" || l.draw == "free") {
    if (l.path.size() >= 2) outline(out_.poly(l.path), pen, 1.8).owner(owner);
  } else if (l.draw == "text") {
    for (size_t i = 0; i < l.first.size(); ++i)
      named(out_.text({f.x + 4, f.y + 4 + kNoteStep * static_cast<double>(i) + kNoteStep / 2}, l.first[i], nameSize(k, kNoteSize)), k, false)
          .baseline("central").fill(k.text).owner(owner);
  }
  // Something to take hold of, even where the drawing leaves the frame empty.
  out_.rect(f).fill(withAlpha(palette_.paper(), 1)).owner(owner);
}

// Works in two stages: figures that place their own text are finished inside the switch and
// return, while those that reach default share the code after it, which draws outlinePath() and
// puts the name inside.
void SceneDrawer::figure(const Laid& l, const Ink& k, int owner) {
  if (!l.element) {
    drawing(l, k, owner);
    return;
  }
  const Box& f = l.frame;
  // A shape without a kind is still drawn, as a box with no variant.
  const Figure fig = l.kind ? l.kind->figure : Figure::Box;
  const std::string variant = l.kind ? l.kind->variant : "";
  const Pt c = f.center();
  const auto centred = [&](Pt at, const std::string& s, double size, bool bold) {
    if (s.empty()) return;
    Item t = out_.text(at, s, nameSize(k, size));
    named(t, k, bold).anchor("middle").baseline("central").fill(k.text).owner(owner);
  };
  // Names of small figures go below them.
  const auto below = [&]() {
    if (l.labelBelow)
      out_.text({c.x, l.labelBox.y + l.labelBox.h / 2}, l.title, 11).anchor("middle").baseline("central").halo(palette_.paper(), 3).fill(k.text).owner(owner);
  };
  switch (fig) {
  case Figure::Dot:
    out_.path(ellipsePath(f)).fill(k.text).owner(owner);
    below();
    return;
  case Figure::Bullseye:
    out_.path(ellipsePath(f)).fill(k.fill).stroke(k.text).width(kStroke).owner(owner);
    out_.path(ellipsePath(f.grown(-std::min(f.w, f.h) * 0.22))).fill(k.text).owner(owner);
    below();
    return;
  case Figure::Bar:
    out_.rect(f).fill(k.text).rx(2).owner(owner);
    return;
  case Figure::Circle: {
    outline(out_.path(ellipsePath(f)).fill(k.fill), k, variant == "thick" ? 3.5 : kStroke).owner(owner);
    if (variant == "double") out_.path(ellipsePath(f.grown(-3.5))).stroke(k.stroke).width(kStroke).owner(owner);
    if (variant == "x") {
      // Half the cross's width: 9 in a circle 30 across, so its corners lie about 12.7 from the
      // centre, inside the radius of 15.
      const double r = std::min(f.w, f.h) * 0.3;
      PathData d;
      d.move({c.x - r, c.y - r}).line({c.x + r, c.y + r}).move({c.x + r, c.y - r}).line({c.x - r, c.y + r});
      out_.path(d).stroke(k.stroke).width(kStroke).owner(owner);
    }
    below();
    return;
  }
  case Figure::Actor:
    // The figure leaves 28 units at the bottom for the name: a frame 90 high gives it 62. In
    // frames lower than 68 it stays 40 high.
    out_.path(actorPath({f.x + f.w / 2 - 20, f.y, 40, std::max(40.0, f.h - 28)})).stroke(k.stroke).width(1.6).owner(owner);
    centred({c.x, f.bottom() - 12}, l.title, 12, true);
    return;
  case Figure::Lifeline: {
    const Box head{f.x, f.y, f.w, kLifelineHead};
    if (variant == "actor") {
      out_.path(actorPath({c.x - 12, f.y, 24, 26})).stroke(k.stroke).width(1.4).owner(owner);
      centred({c.x, f.y + 34}, l.title, 12, true);
    } else {
      out_.rect(head).fill(k.fill).stroke(k.stroke).width(1).rx(3).owner(owner);
      centred({c.x, f.y + 20}, l.title, 12, true);
    }
    // 42 is 2 units below a head of kLifelineHead, written out as a number, so it has to follow a
    // change of that constant.
    out_.poly({{c.x, f.y + 42}, {c.x, f.bottom()}}).stroke(k.stroke).width(1).dash(6, 4).owner(owner);
    return;
  }
  case Figure::Frame: {
    const bool pool = variant == "pool";
    // Without a fill of the user's own the frame is translucent, so what was drawn beneath it
    // still shows.
    outline(out_.rect(f).fill(k.ownFill ? k.fill : withAlpha(k.fill, pool ? 0x60 : 0x30)), k, 1).owner(owner);
    if (pool) {
      // A pool or lane: its name runs in a band down its left side.
      out_.rect({f.x, f.y, 28, f.h}).fill(k.band).stroke(k.stroke).width(1).owner(owner);
      out_.text({f.x + 36, f.y + 12}, l.subtitle, 11).bold().baseline("central").fill(k.text).owner(owner);
      return;
    }
    const std::string tag = l.subtitle.empty() ? l.title : l.subtitle;
    // The width is estimated, not measured, at 7 units a byte plus 14: 10 bytes give 84, 2 give
    // the minimum of 40, and from 30 on it stays at 224.
    const double tagW = std::max(40.0, 14 + 7.0 * static_cast<double>(tag.size() > 30 ? 30 : tag.size()));
    PathData d;
    d.move({f.x, f.y + 20}).line({f.x + tagW, f.y + 20}).line({f.x + tagW + 8, f.y + 12}).line({f.x + tagW + 8, f.y});
    out_.path(d).stroke(k.stroke).width(1).owner(owner);
    out_.text({f.x + 6, f.y + 10}, tag, 11).bold().baseline("central").fill(k.text).owner(owner);
    if (l.type == "CombinedFragment") {
      // The guards share the height under the tab evenly: a frame 200 high with 3 guards has bands
      // of 60, starting at 20, 80 and 140. The max avoids dividing by zero when there are none.
      const double band = (f.h - 20) / static_cast<double>(std::max<size_t>(1, l.guards.size()));
      for (size_t i = 0; i < l.guards.size(); ++i) {
        const double top = f.y + 20 + band * static_cast<double>(i);
        if (i > 0) out_.poly({{f.x, top}, {f.right(), top}}).stroke(k.stroke).width(1).dash(5, 3).owner(owner);
        if (!l.guards[i].empty())
          out_.text({f.x + 10, top + 12}, "[" + l.guards[i] + "]", 11).baseline("central").fill(k.muted).owner(owner);
      }
    } else if (!l.subtitle.empty() && !l.title.empty()) {
      // The tab already shows the subtitle here, so the title goes in the middle. With just one of
      // the two, the tab has shown it.
      centred({c.x, c.y + 6}, l.title, 12, true);
      for (size_t i = 0; i < l.first.size(); ++i)
        if (!l.first[i].empty())
          out_.text({c.x, c.y + 24 + kLineStep * static_cast<double>(i)}, l.first[i], 10).anchor("middle").baseline("central").fill(k.muted).owner(owner);
    }
    return;
  }
  case Figure::Listing: {
    // The extra 12 units hold the subtitle above the title; the row positions below include the
    // same 12.
    banded(f, kBand + 12, k, owner);
    out_.text({c.x, f.y + 12}, l.subtitle, 10).italic().anchor("middle").baseline("central").fill(k.muted).owner(owner);
    title({c.x, f.y + 12 + kBand / 2}, l.title, k, owner);
    for (size_t i = 0; i < l.first.size(); ++i)
      out_.text({f.x + kPad, f.y + kBand + 12 + 4 + kLineStep * static_cast<double>(i) + kLineStep / 2}, l.first[i], kLineSize)
          .baseline("central").fill(k.text).owner(owner);
    out_.rect(f).stroke(k.stroke).width(1).rx(4).owner(owner);
    return;
  }
  case Figure::Field: {
    out_.text({f.x + 2, f.y + 9}, l.title, 11).baseline("central").fill(k.text).owner(owner);
    out_.rect({f.x, f.y + 18, f.w, f.h - 18}).fill(palette_.paper()).stroke(k.stroke).width(1).rx(3).owner(owner);
    return;
  }
  default: break;
  }
  // Figures with their name inside.
  const bool plain = variant == "plain";
  if (!plain) {
    Item o = out_.path(outlinePath(fig, f));
    outline(o.fill(variant == "button" ? k.band : k.fill), k, variant == "thick" ? 3 : kStroke).owner(owner);
  }
  // The outline leaves out the front curve of the lid, so it is added over the fill.
  if (fig == Figure::Cylinder) out_.path(cylinderRim(f)).stroke(k.stroke).width(1).owner(owner);
  // A one-character variant is a symbol inside the diamond. It takes the place of the name, which
  // goes below, hence the early return.
  if (fig == Figure::Diamond && variant.size() == 1) {
    const double r = std::min(f.w, f.h) * 0.2;
    PathData d;
    if (variant == "x") d.move({c.x - r, c.y - r}).line({c.x + r, c.y + r}).move({c.x + r, c.y - r}).line({c.x - r, c.y + r});
    else if (variant == "+") d.move({c.x, c.y - r * 1.3}).line({c.x, c.y + r * 1.3}).move({c.x - r * 1.3, c.y}).line({c.x + r * 1.3, c.y});
    if (variant == "o") out_.circle(c, r).stroke(k.stroke).width(2.5).owner(owner);
    else out_.path(d).stroke(k.stroke).width(3).owner(owner);
    below();
    return;
  }
  // A plus in a 14 unit square, 2 units above the bottom edge; its strokes cross at the square's
  // middle, 9 units up.
  if (variant == "+") {
    out_.rect({c.x - 7, f.bottom() - 16, 14, 14}).stroke(k.stroke).width(1).owner(owner);
    out_.poly({{c.x - 4, f.bottom() - 9}, {c.x + 4, f.bottom() - 9}}).stroke(k.stroke).width(1).owner(owner);
    out_.poly({{c.x, f.bottom() - 13}, {c.x, f.bottom() - 5}}).stroke(k.stroke).width(1).owner(owner);
  }
  const double shift = fig == Figure::Cylinder ? 8 : fig == Figure::Document ? -4 : 0;
  // Title and lines are centred together: the title moves up by half the lines' height, and the
  // lines start 10 units below its centre. Two lines put the title one kLineStep above the middle,
  // before any shift.
  const double block = kLineStep * static_cast<double>(l.first.size());
  if (l.kind && l.kind->area) {
    centred({c.x, f.y + 16}, l.title, 12, true);
  } else if (variant == "constraint") {
    // The braces make the string non-empty, so centred() draws them even when the title is empty.
    centred({c.x, f.y + 14}, "{" + l.title + "}", 12, true);
  } else {
    centred({c.x, c.y + shift - block / 2}, l.title, 12, true);
  }
  // These positions do not depend on the branch taken above: when the title sits at the top, the
  // lines stay around the middle.
  for (size_t i = 0; i < l.first.size(); ++i)
    out_.text({c.x, c.y + shift - block / 2 + 10 + kLineStep * static_cast<double>(i) + kLineStep / 2}, l.first[i], kLineSize)
        .anchor("middle").baseline("central").fill(k.muted).owner(owner);
}

} // namespace kestrova::scene

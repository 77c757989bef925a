/*
 * Turns laid-out shapes into scene items: boxes with their text, routes with their end marks, and
 * captions. box() settles the ink once, from the palette and the shape's own formatting, and hands
 * it to the one drawer for the box's look; line() and caption() settle their own in the same way.
 * The drawers keep no state between calls: they read the layout and append to the shared writer,
 * so the order of statements is the order of stacking. Banded boxes therefore draw fills first,
 * then text, then the outline.
 */
#include "SceneDraw.h"

#include "Format.h"
#include "SceneFigures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace kestrova::scene {

using namespace metric;

namespace {

constexpr double kRadius = 4;
constexpr double kLineWidth = 1.25;

double luminance(Rgba c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255; }

// A closed path of the box's top with rounded corners, down to `band`.
PathData bandPath(const Box& f, double band, double r) {
  PathData d;
  d.move({f.x, f.y + band})
      .line({f.x, f.y + r})
      .quad({f.x, f.y}, {f.x + r, f.y})
      .line({f.right() - r, f.y})
      .quad({f.right(), f.y}, {f.right(), f.y + r})
      .line({f.right(), f.y + band})
      .close();
  return d;
}

} // namespace

// Blank text leaves known false, so that no mark is drawn for it. Other text is read loosely: "x"
// is neither many nor "0", so it counts as exactly one.
Multiplicity readMultiplicity(const std::string& raw) {
  std::string t;
  for (char c : raw)
    if (!std::isspace(static_cast<unsigned char>(c))) t += c;
  Multiplicity m;
  if (t.empty()) return m;
  m.known = true;
  const auto many = [](const std::string& s) {
    if (s == "*" || s == "n" || s == "N" || s == "m" || s == "M" || s == "many") return true;
    return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) && std::atoll(s.c_str()) > 1;
  };
  const size_t dots = t.find("..");
  if (dots == std::string::npos) {
    m.many = many(t);
    // A lone number above 1 also means at least one, but a lone wildcard may be none: "3" sets
    // both flags, "*" only many. A lone "0" sets neither.
    m.atLeastOne = !m.many ? t != "0" : std::isdigit(static_cast<unsigned char>(t[0])) != 0;
    return m;
  }
  const std::string low = t.substr(0, dots), high = t.substr(dots + 2);
  // Each side of the range settles one flag: "1..*" has low "1" and high "*", so both are set. A
  // missing low end, as in "..5", counts as zero.
  m.atLeastOne = !low.empty() && low != "0";
  m.many = many(high);
  return m;
}

// Leaves out the box's outline: callers draw it after their text, so that the band cannot cover
// it. Body and band share kRadius, which makes the band follow the rounded corners.
void SceneDrawer::banded(const Box& f, double band, const Ink& k, int owner) {
  out_.rect(f).fill(k.fill).rx(kRadius).owner(owner);
  out_.path(bandPath(f, band, kRadius)).fill(k.band).owner(owner);
  out_.poly({{f.x, f.y + band}, {f.right(), f.y + band}}).stroke(k.stroke).width(1).owner(owner);
}

Item& SceneDrawer::outline(Item& item, const Ink& k, double width, double on, double off) {
  item.stroke(k.stroke).width(k.weight >= 0 ? k.weight : width);
  // A style of the shape's own replaces the kind's dash altogether: one without exactly two
  // lengths gives a solid line even where the kind is dashed.
  if (k.style >= 0) {
    const std::vector<double>& dash = format::lineStyles()[static_cast<size_t>(k.style)];
    if (dash.size() == 2) item.dash(dash[0], dash[1]);
  } else if (on > 0) {
    item.dash(on, off);
  }
  return item;
}

Item& SceneDrawer::named(Item& item, const Ink& k, bool bold) {
  // k.bold has three states: 1 forces bold, a negative value takes the caller's default, and 0
  // keeps the name regular even where the default is bold.
  if (k.bold == 1 || (k.bold < 0 && bold)) item.bold();
  if (k.italic) item.italic();
  return item;
}

void SceneDrawer::box(const Laid& l, int owner) {
  // A picture stands for the whole box, so no ink is worked out and no text is drawn.
  if (!l.picture.empty()) {
    out_.image(l.frame, l.picture).owner(owner);
    return;
  }
  Ink k = palette_.dressed(l.look, palette_.ink(l.look, l.hasColor ? &l.color : nullptr), *l.shape);
  // Banded kinds keep the scheme's name text on their band and read their rows against the body.
  if (l.look != Look::Table && l.look != Look::View && l.look != Look::Class) k = onOwnFill(k);
  switch (l.look) {
  case Look::Table: table(l, k, owner); break;
  case Look::View: view(l, k, owner); break;
  case Look::Note: note(l, k, owner); break;
  case Look::Class: classBox(l, k, owner); break;
  case Look::Person:
  case Look::System:
  case Look::Container:
  case Look::Component:
  case Look::External: c4(l, k, owner); break;
  case Look::Area: area(l, k, owner); break;
  case Look::Figure: figure(l, k, owner); break;
  case Look::Other: other(l, k, owner); break;
  }
}

void SceneDrawer::title(Pt at, const std::string& text, const Ink& k, int owner) {
  named(out_.text(at, text, nameSize(k, kTitleSize)), k, true).anchor("middle").baseline("central").fill(k.text).owner(owner);
}

void SceneDrawer::table(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  banded(f, kBand, k, owner);
  title({f.x + f.w / 2, f.y + kBand / 2}, l.title, k, owner);
  // k.text belongs to the band. The rows lie on the body, so their colours are worked out again
  // against its fill.
  const Ink body = onOwnFill(k);
  // Marks keep their contrast whichever body colour the table has.
  const bool lightBody = luminance(k.fill) > 0.5;
  const Rgba pk = lightBody ? rgb(0xB7791F) : rgb(0xE0B050);
  const Rgba fk = lightBody ? rgb(0x3B6FB0) : rgb(0x7FA7E0);
  for (size_t i = 0; i < l.rows.size(); ++i) {
    const ColumnRow& r = l.rows[i];
    // Rows start 2 units under the band, and cy is the middle of row i. The second loop repeats
    // this sum for the types and must change with it, or types and names no longer line up.
    const double cy = f.y + kBand + 2 + kRow * static_cast<double>(i) + kRow / 2;
    if (!r.mark.empty())
      out_.text({f.x + kPad, cy}, r.mark, kMarkSize).bold().baseline("central").fill(r.key ? pk : fk).owner(owner);
    Item name = out_.text({f.x + kPad + l.markWidth, cy}, r.name, kColumnSize);
    if (r.key) name.bold();
    name.baseline("central").fill(body.text).owner(owner);
  }
  for (size_t i = 0; i < l.rows.size(); ++i) {
    const ColumnRow& r = l.rows[i];
    if (r.type.empty()) continue;
    const double cy = f.y + kBand + 2 + kRow * static_cast<double>(i) + kRow / 2;
    out_.text({f.right() - kPad, cy}, r.type, kTypeSize).anchor("end").baseline("central").fill(body.muted).owner(owner);
  }
  outline(out_.rect(f).rx(kRadius), k, 1).owner(owner);
}

void SceneDrawer::view(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  banded(f, kBand, k, owner);
  title({f.x + f.w / 2, f.y + kBand / 2}, l.title, k, owner);
  for (size_t i = 0; i < l.first.size(); ++i)
    out_.text({f.x + kPad, f.y + kBand + 8 + 14 * static_cast<double>(i) + 7}, l.first[i], 10)
        .baseline("central")
        .fill(onOwnFill(k).muted)
        .owner(owner);
  outline(out_.rect(f).rx(kRadius), k, 1, 4, 2).owner(owner);
}

void SceneDrawer::note(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  PathData page;
  page.move({f.x, f.y})
      .line({f.right() - kFold, f.y})
      .line({f.right(), f.y + kFold})
      .line({f.right(), f.bottom()})
      .line({f.x, f.bottom()})
      .close();
  outline(out_.path(page).fill(k.fill), k, 1).owner(owner);
  PathData fold;
  fold.move({f.right() - kFold, f.y}).line({f.right() - kFold, f.y + kFold}).line({f.right(), f.y + kFold}).close();
  out_.path(fold).fill(k.band).stroke(k.stroke).width(1).owner(owner);
  for (size_t i = 0; i < l.first.size(); ++i) {
    // An empty line draws nothing but keeps its place, since positions come from i.
    if (l.first[i].empty()) continue;
    named(out_.text({f.x + kPad, f.y + kPad + kNoteStep * static_cast<double>(i) + kNoteStep / 2}, l.first[i],
                    nameSize(k, kNoteSize)),
          k, false)
        .baseline("central")
        .fill(k.text)
        .owner(owner);
  }
}

void SceneDrawer::classBox(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  // A subtitle makes the band 12 units taller and takes its top; the title's centre then moves to
  // 12 + kBand / 2, the middle of the rest.
  const double band = kBand + (l.subtitle.empty() ? 0 : 12);
  banded(f, band, k, owner);
  double y = f.y + band / 2;
  if (!l.subtitle.empty()) {
    out_.text({f.x + f.w / 2, f.y + 12}, l.subtitle, 10).italic().anchor("middle").baseline("central").fill(k.muted).owner(owner);
    y = f.y + 12 + (band - 12) / 2;
  }
  title({f.x + f.w / 2, y}, l.title, k, owner);
  const Ink body = onOwnFill(k);
  // A section with rows has 4 units of padding above and below them, which is why the row loops
  // start at top + 4. An empty section still takes 12, so it stays visible.
  const auto section = [](size_t n) { return n ? 8 + kLineStep * static_cast<double>(n) : 12; };
  double top = f.y + band;
  for (size_t i = 0; i < l.first.size(); ++i)
    out_.text({f.x + kPad, top + 4 + kLineStep * static_cast<double>(i) + kLineStep / 2}, l.first[i], kLineSize)
        .baseline("central")
        .fill(body.text)
        .owner(owner);
  top += section(l.first.size());
  out_.poly({{f.x, top}, {f.right(), top}}).stroke(k.stroke).width(1).owner(owner);
  for (size_t i = 0; i < l.second.size(); ++i)
    out_.text({f.x + kPad, top + 4 + kLineStep * static_cast<double>(i) + kLineStep / 2}, l.second[i], kLineSize)
        .baseline("central")
        .fill(body.text)
        .owner(owner);
  outline(out_.rect(f).rx(kRadius), k, 1).owner(owner);
}

void SceneDrawer::c4(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  const bool person = l.type == "C4modelPerson";
  double top = f.y;
  if (person) {
    // The head takes 2 * kHead from the top, and the body starts 4 units above the head's lower
    // edge. The head is drawn second, so it covers the body's edge where they overlap.
    top = f.y + 2 * kHead - 4;
    const Box body{f.x, top, f.w, f.bottom() - top};
    outline(out_.rect(body).fill(k.fill).rx(std::min(18.0, body.h / 2)), k, 1).owner(owner);
    outline(out_.circle({f.x + f.w / 2, f.y + kHead}, kHead).fill(k.fill), k, 1).owner(owner);
  } else if (l.look == Look::Container && l.element && number(*l.element, "containerKind") == 1) {
    // A database container.
    outline(out_.path(outlinePath(notation::Figure::Cylinder, f)).fill(k.fill), k, 1).owner(owner);
    out_.path(cylinderRim(f)).stroke(k.stroke).width(1).owner(owner);
    top = f.y + 8;
  } else {
    outline(out_.rect(f).fill(k.fill).rx(l.look == Look::Component ? 4 : 8), k, 1).owner(owner);
  }
  const double cx = f.x + f.w / 2;
  // y walks down through the centres: title at top + 21, subtitle at top + 37, and the remaining
  // lines from top + 50 on.
  double y = top + 12 + 9;
  title({cx, y}, l.title, k, owner);
  y += 9 + 7;
  out_.text({cx, y}, l.subtitle, 10).anchor("middle").baseline("central").fill(k.muted).owner(owner);
  y += 7 + 6;
  for (size_t i = 0; i < l.first.size(); ++i)
    out_.text({cx, y + kLineStep * static_cast<double>(i) + kLineStep / 2}, l.first[i], kLineSize)
        .anchor("middle")
        .baseline("central")
        .fill(k.text)
        .owner(owner);
}

void SceneDrawer::area(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  outline(out_.rect(f).fill(k.fill).rx(8), k, 1, 6, 4).owner(owner);
  named(out_.text({f.x + 10, f.y + 14}, l.title, nameSize(k, 12)), k, true).baseline("central").fill(k.text).owner(owner);
}

void SceneDrawer::other(const Laid& l, const Ink& k, int owner) {
  const Box& f = l.frame;
  outline(out_.rect(f).fill(k.fill).rx(6), k, 1).owner(owner);
  const Pt c = f.center();
  if (!l.subtitle.empty())
    out_.text({c.x, c.y - 8}, l.subtitle, 10).anchor("middle").baseline("central").fill(k.muted).owner(owner);
  named(out_.text({c.x, l.subtitle.empty() ? c.y : c.y + 8}, l.title, nameSize(k, 12)), k, true)
      .anchor("middle")
      .baseline("central")
      .fill(k.text)
      .owner(owner);
}

// Builds the mark outwards from the box: first one or many, then beyond it a bar for at least one
// or a circle for possibly none. Distances run along u, which must have length 1. "1" gives bars
// at 8 and 14, "0..1" a bar at 8 and a circle centred at 15, "1..*" a crow's foot and a bar at 16,
// "0..*" a foot and a circle centred at 18.
void SceneDrawer::ieEnd(Pt e, Pt u, const std::string& text, Rgba ink, int owner) {
  const Multiplicity m = readMultiplicity(text);
  if (!m.known) return;
  const Pt n = normal(u);
  PathData d;
  const auto bar = [&](double at) { d.move(e + u * at + n * 6).line(e + u * at - n * 6); };
  double outer;
  if (m.many) {
    d.move(e + n * 7).line(e + u * 12).line(e - n * 7);
    outer = 17;
  } else {
    bar(8);
    outer = 14;
  }
  if (m.atLeastOne) bar(m.many ? 16 : outer);
  out_.path(d).stroke(ink).width(kLineWidth).owner(owner);
  // Drawn last and filled with the paper's colour, so the route does not show through the circle.
  if (!m.atLeastOne) out_.circle(e + u * (outer + 1), 4).fill(palette_.paper()).stroke(ink).width(kLineWidth).owner(owner);
}

void SceneDrawer::line(const Laid& l, int owner) {
  Ink own;
  // The line starts in the palette's line colour, which the shape's own formatting may replace.
  // The end marks take the resulting stroke, so they match the route.
  own.stroke = palette_.line();
  own = palette_.dressed(Look::Other, own, *l.shape);
  const Rgba ink = own.stroke;
  {
    Item route = out_.poly(l.route);
    if (l.dashed) outline(route, own, kLineWidth, 6, 4);
    else outline(route, own, kLineWidth);
    route.owner(owner);
  }
  const Pt a = l.route.front(), b = l.route.back();
  // Both directions point away from their box, into the line. The route needs at least two points;
  // with just two, these are opposite ways along the same segment.
  const Pt ua = unit(l.route[1] - a), ub = unit(l.route[l.route.size() - 2] - b);
  switch (l.lineLook) {
  case LineLook::ForeignKey:
    ieEnd(a, ua, l.fromEnd, ink, owner);
    ieEnd(b, ub, l.toEnd, ink, owner);
    break;
  case LineLook::Association:
    if (l.element) {
      // Aggregation and composition: a diamond at the whole's end.
      const std::string how = text(*l.element, "aggregation");
      if (how == "shared" || how == "composite")
        lineEnd(out_, how == "shared" ? notation::End::HollowDiamond : notation::End::FilledDiamond, a, ua, ink, palette_.paper(),
                kLineWidth, 1, owner);
    }
    for (const auto& [end, dir, text, w] : {std::tuple{a, ua, l.fromEnd, l.fromEndW}, std::tuple{b, ub, l.toEnd, l.toEndW}}) {
      if (text.empty()) continue;
      // Both ends' labels on the same side: above a level line, right of an upright one.
      Pt side = normal(dir);
      // y grows downwards, so a normal with positive y is turned upwards. The tolerance lets a
      // nearly upright line, whose normal has a tiny y of either sign, keep its label on the
      // right.
      if (side.y > 0.01 || (std::abs(side.y) <= 0.01 && side.x < 0)) side = side * -1;
      // Clear of the box: the label's near edge a few units out along the line.
      out_.text(end + dir * (6 + w / 2) + side * 9, text, 10)
          .anchor("middle")
          .baseline("central")
          .halo(palette_.paper(), 3)
          .fill(palette_.text())
          .owner(owner);
    }
    break;
  case LineLook::Generalization: {
    const Pt n = normal(ub);
    out_.poly({b, b + ub * 13 + n * 7, b + ub * 13 - n * 7}, true).fill(palette_.paper()).stroke(ink).width(kLineWidth).owner(owner);
    break;
  }
  case LineLook::Relationship: {
    const Pt n = normal(ub);
    out_.poly({b, b + ub * 10 + n * 5, b + ub * 10 - n * 5}, true).fill(ink).owner(owner);
    break;
  }
  case LineLook::Styled:
    // The head belongs to the route's last point, the tail to its first. This look needs connector
    // to be set.
    lineEnd(out_, l.connector->head, b, ub, ink, palette_.paper(), kLineWidth, 1, owner);
    lineEnd(out_, l.connector->tail, a, ua, ink, palette_.paper(), kLineWidth, 1, owner);
    break;
  case LineLook::Other: break;
  }
}

void SceneDrawer::caption(const Laid& l, int owner) {
  if (!l.hasCaption) return;
  const Box& c = l.caption;
  Ink own;
  own.text = palette_.text();
  own = palette_.dressed(Look::Other, own, *l.shape);
  for (size_t i = 0; i < l.captionLines.size(); ++i) {
    // Just the first line takes the shape's own font and colour; the others keep size 10 and the
    // palette's line colour.
    const bool detail = i > 0;
    Item t = out_.text({c.x + c.w / 2, c.y + 1.5 + kLineStep * static_cast<double>(i) + kLineStep / 2}, l.captionLines[i],
                       detail ? 10 : nameSize(own, kLineSize));
    if (!detail) named(t, own, false);
    t.anchor("middle").baseline("central").halo(palette_.paper(), 3).fill(detail ? palette_.line() : own.text).owner(owner);
  }
}

} // namespace kestrova::scene

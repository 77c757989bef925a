/*
 * Computes the outlines of figures from a box alone, and draws the marks at the ends of lines. The
 * path builders only return geometry; stroke, fill and owner are up to the caller. outlinePath()
 * picks the outline for a figure, while cylinderRim() supplies a detail that the closed outline
 * cannot hold and must agree with it on sizes. Limits such as a sixth of the height keep curves in
 * proportion in small boxes. lineEnd() differs in writing straight into the scene.
 */
#include "SceneFigures.h"

#include <algorithm>
#include <cmath>

namespace kestrova::scene {

using notation::End;
using notation::Figure;

PathData ellipsePath(const Box& b) {
  // The usual factor for drawing a quarter ellipse as one cubic: control points lie this share of
  // the radius from the arc's ends, along the tangents.
  const double k = 0.5523;
  const double cx = b.x + b.w / 2, cy = b.y + b.h / 2, rx = b.w / 2, ry = b.h / 2;
  PathData d;
  d.move({cx + rx, cy})
      .cubic({cx + rx, cy + ry * k}, {cx + rx * k, cy + ry}, {cx, cy + ry})
      .cubic({cx - rx * k, cy + ry}, {cx - rx, cy + ry * k}, {cx - rx, cy})
      .cubic({cx - rx, cy - ry * k}, {cx - rx * k, cy - ry}, {cx, cy - ry})
      .cubic({cx + rx * k, cy - ry}, {cx + rx, cy - ry * k}, {cx + rx, cy})
      .close();
  return d;
}

namespace {

PathData roundedPath(const Box& b, double r) {
  // A corner may take at most half a side: a radius of 10 in a box 12 high becomes 6. Otherwise
  // the straight edges would run backwards.
  r = std::min({r, b.w / 2, b.h / 2});
  PathData d;
  d.move({b.x + r, b.y})
      .line({b.right() - r, b.y})
      .quad({b.right(), b.y}, {b.right(), b.y + r})
      .line({b.right(), b.bottom() - r})
      .quad({b.right(), b.bottom()}, {b.right() - r, b.bottom()})
      .line({b.x + r, b.bottom()})
      .quad({b.x, b.bottom()}, {b.x, b.bottom() - r})
      .line({b.x, b.y + r})
      .quad({b.x, b.y}, {b.x + r, b.y})
      .close();
  return d;
}

PathData rectPath(const Box& b) {
  PathData d;
  d.move({b.x, b.y}).line({b.right(), b.y}).line({b.right(), b.bottom()}).line({b.x, b.bottom()}).close();
  return d;
}

} // namespace

PathData documentPath(const Box& b) {
  // A box 30 high gives a wave of 5; from 48 up it stays at 8. One control point below lies under
  // the box, but the curve itself does not reach it and stays inside.
  const double wave = std::min(8.0, b.h / 6);
  PathData d;
  d.move({b.x, b.y})
      .line({b.right(), b.y})
      .line({b.right(), b.bottom() - wave})
      .cubic({b.right() - b.w / 4, b.bottom() - 2.5 * wave}, {b.x + b.w / 3, b.bottom() + wave}, {b.x, b.bottom() - wave / 2})
      .close();
  return d;
}

PathData folderPath(const Box& b) {
  const double tab = std::min(14.0, b.h / 4), tabW = std::min(70.0, b.w * 0.4);
  PathData d;
  d.move({b.x, b.y + tab})
      .line({b.x, b.y})
      .line({b.x + tabW, b.y})
      .line({b.x + tabW + tab * 0.6, b.y + tab})
      .line({b.right(), b.y + tab})
      .line({b.right(), b.bottom()})
      .line({b.x, b.bottom()})
      .close();
  return d;
}

PathData cylinderRim(const Box& b) {
  // Must equal ry in outlinePath()'s cylinder, or the rim's ends no longer meet the sides. The
  // path is open: the front half of the lid, dipping to 2 * ry.
  const double ry = std::min(10.0, b.h / 6);
  const double cx = b.x + b.w / 2, rx = b.w / 2, k = 0.5523;
  PathData d;
  d.move({b.x, b.y + ry}).cubic({b.x, b.y + ry + ry * k}, {cx - rx * k, b.y + 2 * ry}, {cx, b.y + 2 * ry})
      .cubic({cx + rx * k, b.y + 2 * ry}, {b.right(), b.y + ry + ry * k}, {b.right(), b.y + ry});
  return d;
}

PathData actorPath(const Box& b) {
  const double cx = b.x + b.w / 2, head = std::min(b.w, b.h) * 0.16;
  const double neck = b.y + 2 * head, hip = b.y + b.h * 0.62;
  PathData d = ellipsePath({cx - head, b.y, 2 * head, 2 * head});
  // Body, arms and legs are open strokes added to the head's closed path, so the result suits a
  // stroke; a fill would turn the legs into a triangle.
  d.move({cx, neck}).line({cx, hip});
  d.move({b.x + b.w * 0.12, b.y + b.h * 0.36}).line({b.right() - b.w * 0.12, b.y + b.h * 0.36});
  d.move({b.x + b.w * 0.15, b.bottom()}).line({cx, hip}).line({b.right() - b.w * 0.15, b.bottom()});
  return d;
}

PathData outlinePath(Figure figure, const Box& b) {
  switch (figure) {
  case Figure::Rounded: return roundedPath(b, 10);
  case Figure::Ellipse:
  case Figure::Circle:
  case Figure::Dot:
  case Figure::Bullseye: return ellipsePath(b);
  case Figure::Diamond: {
    PathData d;
    d.move({b.x + b.w / 2, b.y}).line({b.right(), b.y + b.h / 2}).line({b.x + b.w / 2, b.bottom()}).line({b.x, b.y + b.h / 2}).close();
    return d;
  }
  case Figure::Document: return documentPath(b);
  case Figure::Folder: return folderPath(b);
  case Figure::Cylinder: {
    // The outline takes in the back half of the lid and the front half of the base; the straight
    // sides stop ry short of the top and bottom.
    const double ry = std::min(10.0, b.h / 6), cx = b.x + b.w / 2, rx = b.w / 2, k = 0.5523;
    PathData d;
    d.move({b.x, b.y + ry})
        .cubic({b.x, b.y + ry - ry * k}, {cx - rx * k, b.y}, {cx, b.y})
        .cubic({cx + rx * k, b.y}, {b.right(), b.y + ry - ry * k}, {b.right(), b.y + ry})
        .line({b.right(), b.bottom() - ry})
        .cubic({b.right(), b.bottom() - ry + ry * k}, {cx + rx * k, b.bottom()}, {cx, b.bottom()})
        .cubic({cx - rx * k, b.bottom()}, {b.x, b.bottom() - ry + ry * k}, {b.x, b.bottom() - ry})
        .close();
    return d;
  }
  case Figure::Chevron: {
    // The notch on the left is as deep as the tip on the right, so chevrons in a row fit together.
    // A width of 60 gives 12.
    const double tip = std::min(18.0, b.w / 5);
    PathData d;
    d.move({b.x, b.y}).line({b.right() - tip, b.y}).line({b.right(), b.y + b.h / 2}).line({b.right() - tip, b.bottom()})
        .line({b.x, b.bottom()}).line({b.x + tip, b.y + b.h / 2}).close();
    return d;
  }
  case Figure::Lifeline: return rectPath({b.x, b.y, b.w, std::min(b.h, kLifelineHead)});
  case Figure::Actor: return actorPath(b);
  default: return rectPath(b);
  }
}

void lineEnd(SceneWriter& w, End kind, Pt e, Pt u, Rgba ink, Rgba paper, double width, double size, int owner) {
  const Pt n = normal(u);
  // Length and half width of an arrow, 11 by 11 in all at size 1. They are measured along u and n,
  // so u must have length 1. The stroke's width is not scaled.
  const double l = 11 * size, s = 5.5 * size;
  switch (kind) {
  case End::None: return;
  case End::Filled: w.poly({e, e + u * l + n * s, e + u * l - n * s}, true).fill(ink).owner(owner); return;
  case End::Open: {
    PathData d;
    d.move(e + u * l + n * s).line(e).line(e + u * l - n * s);
    w.path(d).stroke(ink).width(width).owner(owner);
    return;
  }
  case End::Hollow:
    w.poly({e, e + u * (l + 2) + n * (s + 1.5), e + u * (l + 2) - n * (s + 1.5)}, true).fill(paper).stroke(ink).width(width).owner(owner);
    return;
  // Centred one radius out, so that the circle just touches e.
  case End::Circle: w.circle(e + u * (4 * size), 4 * size).fill(paper).stroke(ink).width(width).owner(owner); return;
  case End::HollowDiamond:
  case End::FilledDiamond: {
    Item d = w.poly({e, e + u * l + n * s, e + u * (2 * l), e + u * l - n * s}, true);
    d.fill(kind == End::FilledDiamond ? ink : paper).stroke(ink).width(width).owner(owner);
    return;
  }
  case End::Cross: {
    PathData d;
    d.move(e + u * 4 + n * 6).line(e + u * 16 - n * 6).move(e + u * 16 + n * 6).line(e + u * 4 - n * 6);
    w.path(d).stroke(ink).width(width).owner(owner);
    return;
  }
  }
}

} // namespace kestrova::scene

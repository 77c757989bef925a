#pragma once
// The outlines of the notations' figures (Notation.h) as paths, shared by the boxes of scenes and
// the palette's icons, and the ends of their lines.
#include "Notation.h"
#include "SceneWriter.h"

namespace kestrova::scene {

// The height of a lifeline's head box, above its dashed line.
constexpr double kLifelineHead = 40;

// An ellipse inside the box, of four cubic arcs.
PathData ellipsePath(const Box& b);
// The closed outline of a figure that fills the box (figures drawn of several parts give their
// main part: a lifeline its head, an actor nothing).
PathData outlinePath(notation::Figure figure, const Box& b);
// A document's page with its wavy bottom; a folder with its tab; a cylinder's body and its top rim.
PathData documentPath(const Box& b);
PathData folderPath(const Box& b);
PathData cylinderRim(const Box& b);
// A stick figure in the box.
PathData actorPath(const Box& b);

// An end of a line at `end`, the line leaving in the unit direction `dir`; `size` scales it.
void lineEnd(SceneWriter& w, notation::End kind, Pt end, Pt dir, Rgba ink, Rgba paper, double width, double size, int owner);

} // namespace kestrova::scene

#include "KestrovaRender/SceneLine.h"

#include "KestrovaRender/SceneFont.h"

QFont SceneFace::font() const {
  QFont font(family);
  font.setWeight(QFont::Weight(weight));
  font.setStyle(style);
  font.setPointSizeF(pixelSize); // one point is one pixel on the scene device
  font.setHintingPreference(QFont::PreferNoHinting);
  // Font merging stays on: without it the database answers an italic or bold face that the font
  // family only has as a synthesised one with the plain face, and the text comes out upright (in
  // PDF too). The raw font made from this font is its first face, which is the family's own; a
  // glyph some other family had to give is named by that family's face.
  return QFont(font, SceneFont::device());
}

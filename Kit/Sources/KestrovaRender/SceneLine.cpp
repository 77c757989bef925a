#include "KestrovaRender/SceneLine.h"

#include "KestrovaRender/SceneFont.h"

QFont SceneFace::font() const {
  QFont font(family);
  font.setWeight(QFont::Weight(weight));
  font.setStyle(style);
  font.setPointSizeF(pixelSize); // one point is one pixel on the scene device
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::NoFontMerging);
  return QFont(font, SceneFont::device());
}

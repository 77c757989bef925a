#pragma once
// One line of scene text, typeset once at preparation and drawn many times.
//
// Glyphs are kept as indexes into a face that any thread can name again (family, weight, style,
// pixel size): font engines belong to the thread that loaded them, and a scene prepared on the
// core's worker is drawn on the main thread and by picture makers elsewhere. Glyphs of a face that
// cannot be named again are kept as outlines instead.
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <vector>

struct SceneFace {
  QString family;
  int weight = QFont::Normal;
  QFont::Style style = QFont::StyleNormal;
  double pixelSize = 0;

  // The single face (no fallback fonts), bound to the 72 dpi scene device.
  QFont font() const;
  bool operator==(const SceneFace&) const = default;
};

struct SceneLine {
  struct Run {
    int face = 0; // position in the scene's face list
    QList<quint32> glyphs;
    QList<QPointF> positions; // relative to the start of the baseline
  };

  double width = 0;   // advance width
  double ascent = 0;
  double descent = 0;
  std::vector<Run> runs;
  QPainterPath outlines; // glyphs of faces that cannot be named again, relative to the baseline start
};

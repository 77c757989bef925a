#pragma once
// Sets the text lines of one scene during its preparation: one font per size and style, one line
// per distinct text in a font (column types and keys repeat a lot), and the list of faces the
// lines' glyphs refer to. Lives only while a scene is prepared, on the preparing thread.
#include "KestrovaRender/SceneLine.h"

#include <QHash>
#include <QRawFont>

#include <memory>
#include <utility>
#include <vector>

class SceneTypesetter {
public:
  // Font engines load glyphs only within a range of sizes; text beyond it is set at the nearest
  // size within and drawn scaled by `scale`.
  struct Font {
    double size;
    bool bold;
    bool italic;
    QFont font;
    double xHeight;        // at the set size: multiply by scale, like the line's measures
    double scale = 1;
  };
  static constexpr double smallestSet = 1, largestSet = 1000;

  const Font& font(double size, bool bold, bool italic);
  std::shared_ptr<const SceneLine> line(const Font& font, const QString& text);
  // The glyph outlines of a line (with the outlines of its unnamed glyphs), relative to the start
  // of its baseline: what a halo strokes. Made once per line (captions repeat); valid until the next call.
  const QPainterPath& outline(const SceneLine& line);

  std::vector<SceneFace> takeFaces() { return std::move(faces_); }

private:
  // The position of the face of a run's font, or -1 when that face cannot be named again.
  int face(const QRawFont& raw);

  std::vector<std::unique_ptr<Font>> fonts_;
  QHash<std::pair<const Font*, QString>, std::shared_ptr<const SceneLine>> lines_;
  std::vector<SceneFace> faces_;
  std::vector<QRawFont> raws_; // the faces on this thread, same positions as faces_
  QHash<QRawFont, int> known_;
  QHash<const SceneLine*, QPainterPath> outlines_; // of lines held in lines_
  QHash<std::pair<int, quint32>, QPainterPath> glyphs_; // outlines by face position and glyph
};

#include "KestrovaRender/SceneTypesetter.h"

#include "KestrovaRender/SceneFont.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>

const SceneTypesetter::Font& SceneTypesetter::font(double size, bool bold, bool italic) {
  for (const auto& f : fonts_) {
    if (f->size == size && f->bold == bold && f->italic == italic) return *f;
  }
  const double set = size > 0 ? std::clamp(size, smallestSet, largestSet) : size;
  QFont made = SceneFont::makeForScene(set, bold, italic);
  // Asked once: the font engine looks it up afresh on every call.
  const double xHeight = QFontMetricsF(made, SceneFont::device()).xHeight();
  fonts_.push_back(std::make_unique<Font>(Font{size, bold, italic, made, xHeight, size > 0 ? size / set : 1}));
  return *fonts_.back();
}

int SceneTypesetter::face(const QRawFont& raw) {
  // Qt loads no font at all for absurd sizes; such text has nothing to draw.
  if (!raw.isValid() || raw.fontTable("head").isEmpty()) return -1;
  if (const auto hit = known_.constFind(raw); hit != known_.constEnd()) return *hit;
  const SceneFace candidate{raw.familyName(), raw.weight(), raw.style(), raw.pixelSize()};
  // Named again on this thread, the face must come back as the same font file and face, or its
  // glyph indexes would mean other glyphs.
  const QRawFont again = QRawFont::fromFont(candidate.font());
  const bool same = again == raw || (again.isValid() && again.familyName() == raw.familyName() &&
                                     again.styleName() == raw.styleName() && again.pixelSize() == raw.pixelSize() &&
                                     again.fontTable("head") == raw.fontTable("head") &&
                                     again.fontTable("maxp") == raw.fontTable("maxp"));
  int position = -1;
  if (same) {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i] == candidate) position = int(i);
    }
    if (position < 0) {
      position = int(faces_.size());
      faces_.push_back(candidate);
      raws_.push_back(raw);
    }
  }
  known_.insert(raw, position);
  return position;
}

std::shared_ptr<const SceneLine> SceneTypesetter::line(const Font& font, const QString& text) {
  const std::pair<const Font*, QString> key{&font, text};
  if (const auto hit = lines_.constFind(key); hit != lines_.constEnd()) return *hit;

  // One line whatever the text holds: Qt would break at these two, the measuring side does not.
  QString single = text;
  single.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
  QTextLayout layout(single, font.font, SceneFont::device());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine typeset = layout.createLine();
  layout.endLayout();

  auto line = std::make_shared<SceneLine>();
  if (typeset.isValid()) {
    line->width = typeset.horizontalAdvance();
    line->ascent = typeset.ascent();
    line->descent = typeset.descent();
    // Runs come placed in the layout, whose top is at 0; ours hang from the baseline.
    const QPointF lift(typeset.position().x(), typeset.position().y() + typeset.ascent());
    for (const QGlyphRun& run : typeset.glyphRuns()) {
      const QRawFont raw = run.rawFont();
      QList<QPointF> positions = run.positions();
      for (QPointF& p : positions) p -= lift;
      const int at = face(raw);
      if (at >= 0) {
        line->runs.push_back({at, run.glyphIndexes(), positions});
        continue;
      }
      const QList<quint32> glyphs = run.glyphIndexes();
      for (qsizetype i = 0; i < glyphs.size(); ++i) {
        line->outlines.addPath(raw.pathForGlyph(glyphs[i]).translated(positions[i]));
      }
    }
  }
  std::shared_ptr<const SceneLine> shared = std::move(line);
  lines_.insert(key, shared);
  return shared;
}

const QPainterPath& SceneTypesetter::outline(const SceneLine& line) {
  if (const auto hit = outlines_.constFind(&line); hit != outlines_.constEnd()) return *hit;
  QPainterPath& path = outlines_[&line];
  for (const SceneLine::Run& run : line.runs) {
    for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
      // Captions differ but are made of few letters; loading a glyph's outline is the slow part.
      const std::pair<int, quint32> key{run.face, run.glyphs[i]};
      auto glyph = glyphs_.constFind(key);
      if (glyph == glyphs_.constEnd())
        glyph = glyphs_.insert(key, raws_[std::size_t(run.face)].pathForGlyph(run.glyphs[i]));
      path.addPath(glyph->translated(run.positions[i]));
    }
  }
  path.addPath(line.outlines);
  return path;
}

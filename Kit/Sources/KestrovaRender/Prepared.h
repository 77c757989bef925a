#pragma once
// One drawing item ready to paint: its finished geometry or text line, its paints and the area it
// can touch. Made by PreparedScene, read by Renderer; nothing else needs it.
#include "KestrovaRender/SceneLine.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct PreparedShape {
  QPainterPath path;            // winding fill
  std::optional<QBrush> fill;   // a colour, or a linear gradient in scene coordinates
  std::optional<QColor> stroke;
  double width = 1;
  std::optional<std::vector<double>> dash; // lengths in scene units
  // What the stroke follows: the path, or the pieces its dash pattern leaves, made once here so
  // that dashes are in scene units on every device and at every width.
  QPainterPath strokePath;
};

struct PreparedText {
  struct Turn {
    QPointF centre;
    double degrees = 0; // clockwise on screen
  };

  std::shared_ptr<const SceneLine> line;
  double scale = 1; // the line is drawn scaled by this about origin (sizes fonts cannot be set at)
  QPointF origin; // where the baseline starts; relative to the turn's centre when there is a turn
  std::optional<QColor> fill;
  std::optional<QColor> stroke;
  double strokeWidth = 1;
  bool strokeFirst = false;
  std::optional<Turn> turn;
  QPainterPath halo;     // the glyph outlines at origin and scale, when a halo is drawn
  QPainterPath outlines; // the line's unnamed glyphs at origin and scale
};

struct PreparedImage {
  QString ref;
  QRectF frame;
};

struct Prepared {
  std::variant<PreparedShape, PreparedText, PreparedImage> kind;
  QRectF bounds; // everything the item can paint, for culling
  std::optional<std::int64_t> clip;
  std::optional<std::int64_t> owner;
  QString t; // the document's kind of item ("rect", "text", ...)
};

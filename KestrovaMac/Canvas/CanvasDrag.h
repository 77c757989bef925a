#pragma once
// The drag that a press on the canvas arms, and what each step of it previews: plain functions of
// the payload fixed at the press and the offset from the press, so that a step never depends on
// the steps before it.
#include <nlohmann/json.hpp>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// An edit as the canvas sends it: the operation's name and its positional arguments.
struct CanvasEdit {
  QString op;
  nlohmann::json args = nlohmann::json::array();

  bool operator==(const CanvasEdit&) const = default;
};

struct Drag {
  enum Kind { Move, Resize, Bend, Caption, Message, Pan };
  Kind kind = Pan;
  QString id;           // the pressed shape or line
  QStringList ids;      // move: the shapes to move
  QString handle;       // resize
  QRectF frame;         // resize: the frame at the press; caption: the caption at the press
  int index = 0;        // bend: the moving point
  QList<QPointF> points; // bend, caption, message: the line's points (scene)
  bool isNew = false;   // bend: the point was inserted by this press
  bool fromBody = false; // bend: inserted from the line's body, not from a midpoint handle
};

namespace CanvasDrag {

// Rows of JSON [x, y] pairs.
nlohmann::json pairs(const QList<QPointF>& points);

struct Step {
  std::optional<CanvasEdit> preview; // what onPreview gets
  std::optional<CanvasEdit> last;    // what the release commits
};

// One drag step: d is the offset from the press in whole scene units; scale is the view's, for
// the bend snap; shift constrains a move to its larger axis, option frees a caption. Pan gives
// nothing.
Step step(const Drag& drag, QPointF d, double scale, bool shift, bool option);

} // namespace CanvasDrag

#pragma once
// The canvas's published state, the active palette tool as the canvas sees it, what the canvas
// reports to the tool logic, and the other members drawn over the scene.
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

struct DiagramState {
  double scale = 1;
  double tx = 0;
  double ty = 0;
  std::optional<QString> selected;
  std::int64_t shapes = 0;
  std::int64_t visible = 0;
  std::array<std::int64_t, 3> events{}; // presses, drag steps, releases handled

  bool operator==(const DiagramState&) const = default;
};

struct ToolMode {
  QString mode; // "place", "connect" or another mode of the tool logic
  bool area = false;
  std::optional<QString> first;
  bool freehand = false;
  bool multi = false;

  bool operator==(const ToolMode&) const = default;
};

struct ToolEvent {
  enum Kind { Place, Area, Stroke, Shape, Drop, Cancel };
  Kind kind = Cancel;
  QPointF point;          // place, area (origin), shape, drop
  QSizeF size;            // area
  QPointF release;        // area
  QList<QPointF> points;  // stroke
  QStringList shapes;     // shape
  QString tool;           // drop

  bool operator==(const ToolEvent&) const = default;
};

// Another member present in the project.
struct Peer {
  QString name;
  QString color; // "#RRGGBB" or "#RRGGBBAA"
  QStringList selection;
  std::optional<QPointF> cursor; // scene point

  bool operator==(const Peer&) const = default;
};

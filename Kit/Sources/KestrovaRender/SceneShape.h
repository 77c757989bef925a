#pragma once
// A model shape of a scene: what the canvas hit-tests, outlines and selects.
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

struct SceneShape {
  QString id;
  QString type;
  QString label;
  QRectF frame;     // as written, not normalised
  bool isConnector = false;
  std::optional<std::array<double, 4>> ends; // x1, y1, x2, y2, only when the scene gave exactly four

  bool operator==(const SceneShape&) const = default;
};

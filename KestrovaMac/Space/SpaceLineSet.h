#pragma once
// Lines of the 3D view drawn as flat quads that keep a width in screen points at any distance:
// the links between cards, the routes on the floors, the floor edges and the card rims. The quads
// are rebuilt only when the camera, the widths or the segment count changed; the vertex buffer
// is written in place and grows to 1.5 times the need (64 quads at least), never shrinking.
#include <QColor>
#include <QVector2D>
#include <QVector3D>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using SpaceSegment = std::pair<QVector3D, QVector3D>;
using SpaceSegment2 = std::pair<QVector2D, QVector2D>;

class SpaceLineSet {
public:
  enum class Plane { face, floor };

  SpaceLineSet(Plane plane, QColor color, float opacity, float pixels);

  Plane plane() const { return plane_; }
  const std::vector<SpaceSegment>& segments() const { return segments_; }
  // New segments: the next update rebuilds; an empty list hides the set.
  void setSegments(std::vector<SpaceSegment> segments);
  bool enabled() const { return !segments_.empty(); }

  float pixels = 1;
  float minWorld = 0;

  void style(QColor color, float opacity);
  QColor color() const { return color_; }
  float opacity() const { return opacity_; }

  // Rebuilds the quads for the camera (in the set's local space) unless nothing changed;
  // `perPoint` gives the size of one screen point at a distance. True when it rebuilt.
  bool update(QVector3D camera, const std::function<float(float)>& perPoint, bool force);

  // The mesh: 4 vertices and 6 indices per quad, `capacity` quads; the first `drawn` indices count.
  int capacity() const { return capacity_; }
  const std::vector<QVector3D>& vertices() const { return vertices_; }
  const std::vector<quint32>& indices() const { return indices_; }
  int drawnIndices() const { return drawn_; }
  // The bounds of the segment ends, grown by 50 on each side.
  std::pair<QVector3D, QVector3D> bounds() const { return bounds_; }
  // Counts of meshes made and of vertex rewrites, for the drawing layer and for tests.
  int meshVersion() const { return meshVersion_; }
  int vertexVersion() const { return vertexVersion_; }
  // Names this set for its whole life (a drawing layer keys its buffers by it).
  quint64 serial() const { return serial_; }

private:
  struct MadeFor {
    QVector3D camera;
    float key;
    size_t count;
  };
  Plane plane_;
  std::vector<SpaceSegment> segments_;
  QColor color_;
  float opacity_ = 1;
  std::optional<MadeFor> madeFor_;
  int capacity_ = 0;
  std::vector<QVector3D> vertices_;
  std::vector<quint32> indices_;
  int drawn_ = 0;
  std::pair<QVector3D, QVector3D> bounds_;
  int meshVersion_ = 0;
  int vertexVersion_ = 0;
  quint64 serial_;
};

// The dashes of the segment a–b: `on` long, `off` apart, the first at a, the last cut at b.
std::vector<SpaceSegment> spaceDashes(QVector3D a, QVector3D b, float on, float off);
// The ER end mark `name` at route end p whose neighbouring route point is q, in the floor's plane.
std::vector<SpaceSegment2> spaceEndMarks(const QString& name, QVector2D p, QVector2D q);

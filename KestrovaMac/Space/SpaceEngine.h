#pragma once
// The 3D view's engine without any drawing: the scene graph of cards, floor plates, labels and
// line sets, the carousel and layer scenes, the orbit camera with its per-frame step, framing,
// picking (a ray against the oriented boxes of named nodes) and pointer input. Time is passed in
// (seconds), so everything here runs and is tested without a GL context; a drawing layer reads
// the nodes, line sets and textures after each tick.
#include "Space/SpaceLineSet.h"
#include "Space/SpaceRecords.h"
#include "Space/SpaceTextures.h"

#include <QPointF>
#include <QQuaternion>
#include <QSizeF>
#include <QVector3D>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class SpaceEngine {
public:
  enum class Mode { carousel, layers };
  enum class Face { sprite, upright, flat };
  enum class Drag { rotate, pan };
  enum class Cursor { arrow, openHand, pointingHand };

  // One node of the scene graph: what the drawing layer draws and picking tests.
  struct Node {
    QString name;
    bool enabled = true;
    Node* parent = nullptr;
    QVector3D position;
    QQuaternion orientation;
    float opacity = 1;
    QSizeF size;                     // the face (card, label) or plate (w × d)
    std::optional<QVector3D> box;    // the collision box's half extents, when pickable
    QString texture;                 // the picture's key in the texture cache
    QString title;                   // a card's title, for drawing without pictures
    QColor color = Qt::white;        // plates: their tint
    bool glass = false;              // a glass slab of depth `depth`
    float depth = 0;
    bool writesDepth = true, readsDepth = true;
    std::shared_ptr<SpaceLineSet> rim; // a glass slab's outline, in the node's own space
    bool shown() const; // enabled, and every ancestor too
  };

  struct Card {
    QString key, id;
    Node* node = nullptr;
    QVector3D target, from;
    QString role;
    std::optional<int> layer;
    QSizeF size;
    Face face = Face::sprite;
  };

  struct Floor {
    float y = 0, w = 0, d = 0;
    QString diagram, name;
    Node* plate = nullptr;
    std::unique_ptr<SpaceLineSet> edge;
    Node* label = nullptr;
    QSizeF labelSize;
    int index = 0;
  };

  struct LinkLine {
    QString kind, from, to;
    std::optional<int> fromLayer;
  };

  struct Hit {
    std::optional<QString> id;
    std::optional<QString> diagram;
    std::optional<int> floor;
    bool operator==(const Hit&) const = default;
  };

  struct Pose {
    QVector3D position, target;
  };

  SpaceEngine();
  ~SpaceEngine();

  // Callbacks of the controller.
  std::function<void(std::optional<Hit>)> onClick, onDouble;
  std::function<void(std::optional<Hit>, QPointF)> onHover;

  // Makes a card's or label's picture; none leaves the face blank. Unset (no drawing layer),
  // no pictures are made at all.
  std::function<std::optional<QImage>(const Space::Card&, int rows, const QString& accent, std::optional<QSizeF> box,
                                      double density)>
      cardArt;
  std::function<std::optional<std::pair<QImage, QSizeF>>(const QString&, const QColor&)> labelArt;
  // Makes card pictures later, off this thread, in place of `cardArt`: each comes back through
  // pictureMade(), and the card's face stays blank until then.
  struct ArtAsk {
    QString key;
    Space::Card card;
    int rows = 0;
    QString accent;
    bool glass = false, dark = false;
    std::optional<QSizeF> box;
    double density = 3;
  };
  std::function<void(ArtAsk)> cardArtLater;
  // A picture asked of `cardArtLater`: kept (and true) only while the shown scene uses its key.
  bool pictureMade(const QString& key, const QImage& picture);

  // ---- scene ----
  void showCarousel(const Space::Carousel& carousel, const Space::Cards& cards, bool comments, bool recentre, double now);
  void showLayers(const Space::Layers& layers, const Space::Cards& cards, bool comments,
                  const std::optional<QString>& lit, bool recentre, double now);
  void applyFloor(std::optional<int> index);
  void clear();
  void setLineStyle(float width, std::optional<QColor> color);
  void setGlassOpacity(float value);
  void setDark(bool value);
  bool dark() const { return dark_; }
  void setNamesShown(bool value);
  bool namesShown() const { return namesShown_; }
  bool glass = false;

  Mode mode() const { return mode_; }
  const std::map<QString, Card>& cards() const { return cards_; }
  const std::vector<std::unique_ptr<Floor>>& floors() const { return floors_; }
  const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }
  std::optional<int> focusLayer() const { return focusLayer_; }
  SpaceTextures& textures() { return textures_; }
  // Every line set, for drawing: link sets, same-table, routes, floor edges.
  std::vector<SpaceLineSet*> lineSets();
  SpaceLineSet& sameLines() { return *sameLines_; }
  SpaceLineSet& routeLines() { return *routeLines_; }
  SpaceLineSet& routeLitLines() { return *routeLitLines_; }
  SpaceLineSet* linkSet(const QString& kind);
  float glassOpacity() const { return glassOpacity_; }
  QColor background() const;

  // ---- camera ----
  QVector3D position{0, 400, 1000}, target{0, 0, 0};
  bool autoRotate = true, flyZoom = false;
  float thetaDelta = 0, phiDelta = 0, scale = 1;
  QVector3D panOffset;
  QSizeF viewSize{800, 600}; // the view's bounds in points
  struct Glide {
    QVector3D p0, t0, p1, t1;
    double start;
  };
  std::optional<Glide> glide;
  float reach = 1;

  static constexpr float kTanHalfFov = 0.41421354f;
  struct Basis {
    QVector3D f, r, u;
  };
  static Basis basis(QVector3D eye, QVector3D at);
  // Normalised view coordinates (x, y) and depth of a point seen from eye towards at.
  QVector3D project(QVector3D point, QVector3D eye, QVector3D at) const;
  QVector3D project(QVector3D point) const { return project(point, position, target); }
  // The projected point in view points (origin top left, y down), and whether it is in front.
  std::optional<QPointF> toView(QVector3D point) const;
  Pose fitView(QVector3D target, QVector3D direction, const std::vector<QVector3D>& points, bool upright) const;
  Pose carouselView(QVector3D direction) const;
  Pose overview(QVector3D direction) const;
  Pose floorView(int index, QVector3D direction) const;
  std::vector<QVector3D> floorPoints(const Floor& floor) const;
  static float reachOf(const QList<Space::Placed>& placed);
  QVector3D viewDirection() const;
  float perPoint(float distance) const;
  void glideTo(const Pose& pose, double now);
  void poseAt(const Pose& pose);
  void orbit(float dt);
  // The per-frame step at time `now`, `dt` seconds after the previous frame; true while anything
  // still moves (cards, a glide, auto-rotation or pending orbit motion).
  bool tick(double now, double dt);

  // ---- picking and input (points in the view, top left origin, y down) ----
  std::pair<QVector3D, QVector3D> ray(QPointF p) const;
  std::optional<Hit> pick(QPointF p) const;
  void press(Qt::MouseButton button, QPointF p, double now);
  void drag(QPointF p);
  void release(Qt::MouseButton button, QPointF p, int clickCount, double now);
  void wheel(float d, QPointF p, double now);
  void pinch(float magnification, QPointF p, double now);
  // The pointer moved without a drag: the hit is reported and the cursor to show answered.
  Cursor hover(QPointF p);
  void left();
  void pan(float dx, float dy);
  void fly(float d, QPointF p, double now);
  std::optional<float> floorAhead(QVector3D eye, QVector3D forward) const;
  std::optional<Drag> dragging() const { return dragging_; }

private:
  Node* addNode(QString name, Node* parent);
  void removeNode(Node* node);
  void updateLinks();
  void drawRoutes();
  void applyTheme();
  QString cardTexture(const QString& key, const Space::Card& card, int rows, const QString& accent,
                      std::optional<QSizeF> box, double density);
  double densityFor(double points) const;

  std::vector<std::unique_ptr<Node>> nodes_;
  Node* stage_ = nullptr;
  Node* names_ = nullptr;
  std::map<QString, Card> cards_;
  std::vector<std::unique_ptr<Floor>> floors_;
  std::vector<LinkLine> links_;
  QList<Space::Route> routes_;
  std::optional<QString> routeLit_;
  std::optional<int> focusLayer_;
  Mode mode_ = Mode::carousel;
  SpaceTextures textures_;
  double animStart_ = 0;
  bool dirty_ = true;
  bool dark_ = false;
  bool namesShown_ = true;
  float glassOpacity_ = 0.5f;
  float lineWidth_ = 1;
  std::optional<QColor> lineColor_;
  std::map<QString, std::unique_ptr<SpaceLineSet>> linkSets_;
  std::unique_ptr<SpaceLineSet> sameLines_, routeLines_, routeLitLines_;
  double now_ = 0;

  std::optional<Drag> dragging_;
  std::optional<QPointF> downAt_;
  QPointF lastPoint_;
  double wheelAt_ = -1e9, wheelSince_ = 0;
  struct LastClick {
    std::optional<Hit> hit;
    double at;
  };
  std::optional<LastClick> lastClick_;
};

#pragma once
// The carousel of a prepared scene in an OpenGL view: the ring of child cards turns at 0.25
// radians a second, and every drawn frame reports its interval. The camera orbits the centre: a
// drag turns it, the wheel brings it closer or farther. A scene without tables leaves the view
// empty. Needs an OpenGL 3.3 core context (see GlSupport.h).
#include "KestrovaSpace/Carousel.h"
#include "KestrovaSpace/SceneRenderer.h"

#include <QElapsedTimer>
#include <QOpenGLWidget>

#include <functional>
#include <memory>

class CarouselView : public QOpenGLWidget {
  Q_OBJECT
public:
  explicit CarouselView(std::shared_ptr<const PreparedScene> scene, std::function<void(double)> onFrame = {},
                        QWidget* parent = nullptr);
  ~CarouselView() override;

  const std::shared_ptr<const PreparedScene>& scene() const { return scene_; }
  // Cards made (0 for a scene without tables).
  int cards() const { return built_ ? built_->cards : 0; }
  float angle() const { return angle_; }
  // The camera of the view (for the projection of points in tests).
  KestrovaSpace::Camera camera() const;

protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;

private:
  std::shared_ptr<const PreparedScene> scene_;
  std::function<void(double)> onFrame_;
  std::optional<Carousel::Built> built_;
  KestrovaSpace::SceneRenderer renderer_;
  QElapsedTimer clock_;
  double last_ = -1;
  float angle_ = 0;
  // The orbit: the eye's azimuth and elevation about the centre (radians) and its distance.
  float azimuth_ = 0, elevation_ = 0.3217506f, distance_ = 4.427189f;
  QPointF lastPoint_;
};

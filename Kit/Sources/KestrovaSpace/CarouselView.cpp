/*
 * Shows the carousel in a widget that keeps redrawing itself. The constructor builds the node
 * tree, initializeGL() sets up the renderer and starts the clock, and paintGL() turns the ring by
 * the time since the last paint and passes the tree through the renderer's begin, add and finish.
 * The mouse and wheel handlers only change the orbit fields, which camera() reads at the next
 * paint.
 */
#include "KestrovaSpace/CarouselView.h"

#include "KestrovaSpace/GlSupport.h"

#include "KestrovaRender/PreparedScene.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

CarouselView::CarouselView(std::shared_ptr<const PreparedScene> scene, std::function<void(double)> onFrame, QWidget* parent)
    : QOpenGLWidget(parent), scene_(std::move(scene)), onFrame_(std::move(onFrame)) {
  setFormat(KestrovaSpace::glFormat());
  if (scene_) built_ = Carousel::build(*scene_);
  // The ring never rests: each swapped frame asks for the next.
  connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
    // last_ is when the last paint began, so the difference includes the time that paint took.
    KestrovaSpace::nextFrame(*this, double(clock_.nsecsElapsed()) / 1e9 - last_);
  });
}

CarouselView::~CarouselView() {
  // The context outlives this part of the widget: its last signal must not reach the renderer.
  if (context()) disconnect(context(), nullptr, this, nullptr);
  if (!renderer_.ready()) return;
  // Deleting GL objects needs their context current, and outside paintGL() the widget does not see
  // to that.
  makeCurrent();
  renderer_.release();
  doneCurrent();
}

KestrovaSpace::Camera CarouselView::camera() const {
  // At first (0, 1.4, 4.2), looking at the centre.
  const QVector3D eye = distance_ * QVector3D(std::cos(elevation_) * std::sin(azimuth_), std::sin(elevation_),
                                              std::cos(elevation_) * std::cos(azimuth_));
  const QVector3D f = (-eye).normalized();
  // This cross product vanishes when the view is straight up or down; the elevation limit of ±1.5,
  // just under π/2, keeps it usable.
  const QVector3D r = QVector3D::crossProduct(f, QVector3D(0, 1, 0)).normalized();
  const QVector3D u = QVector3D::crossProduct(r, f);
  return KestrovaSpace::lookCamera(eye, f, r, u, 45, float(std::max(width(), 1)) / float(std::max(height(), 1)), 0.01f, 100);
}

void CarouselView::initializeGL() {
  if (!renderer_.initialize()) qWarning("[space] no OpenGL 3.3 core context for the carousel");
  // Qt can replace the widget's context, for instance when it moves to another window, and then
  // calls initializeGL() again. The old objects have to go while their context still exists.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    makeCurrent();
    renderer_.release();
    doneCurrent();
  });
  clock_.start();
}

void CarouselView::paintGL() {
  if (!renderer_.ready()) return;
  const double now = double(clock_.nsecsElapsed()) / 1e9;
  // last_ starts at -1, so the first frame has no interval and the ring does not jump.
  const double dt = last_ < 0 ? 0 : now - last_;
  last_ = now;
  if (built_) {
    angle_ += float(dt) * 0.25f;
    built_->ring->orientation = QQuaternion::fromAxisAndAngle(0, 1, 0, qRadiansToDegrees(angle_));
  }
  renderer_.begin(camera());
  if (built_) renderer_.add(*built_->root);
  const QColor background = palette().color(QPalette::Window);
  const auto* pictures = built_ ? &built_->pictures : nullptr;
  // The pointer handed out lies inside the picture map, which must not change while finish() runs.
  renderer_.finish(background, [pictures](const QString& key) -> const QImage* {
    if (!pictures) return nullptr;
    const auto it = pictures->constFind(key);
    return it == pictures->constEnd() ? nullptr : &*it;
  });
  if (onFrame_) onFrame_(dt);
}

void CarouselView::mousePressEvent(QMouseEvent* e) { lastPoint_ = e->position(); }

void CarouselView::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  // A drag across the view's height is one turn; the elevation stays short of the poles.
  const float h = float(std::max(height(), 1));
  const QPointF d = e->position() - lastPoint_;
  lastPoint_ = e->position();
  // Dragging right moves the eye left, so the scene follows the pointer. In a view 400 high, 100
  // pixels make a quarter turn.
  azimuth_ -= float(d.x()) * 6.283185f / h;
  elevation_ = std::clamp(elevation_ + float(d.y()) * 6.283185f / h, -1.5f, 1.5f);
}

void CarouselView::wheelEvent(QWheelEvent* e) {
  // A notch (120) brings the eye 10 % closer; the other way, 10 % farther.
  distance_ = std::clamp(distance_ * std::pow(0.9f, float(e->angleDelta().y()) / 120), 1.0f, 40.0f);
  e->accept();
}

/*
 * Draws the engine's scene with OpenGL and keeps frames coming while something moves. wake()
 * starts the loop; each paint advances the engine by the time passed and then hands cards, floors
 * and lines to the renderer. The engine's answer decides whether the next buffer swap asks for
 * another frame, so a scene at rest costs nothing until the next wake(). GL objects are made in
 * initializeGL() and may be released only with the context current. If the renderer cannot start,
 * painting stays off and unavailable is signalled.
 */
#include "Space/SpaceGlView.h"

#include "KestrovaSpace/GlSupport.h"

#include <QOpenGLContext>
#include <QTimer>

#include <algorithm>

namespace {

const QColor kGlassTint(217, 244, 243), kGlassTintDark(29, 58, 64), kGlassEdge(127, 216, 208), kGlassFrost(232, 243, 244);

// A horizontal plate: the unit quad laid into the xz plane.
const QQuaternion kLying = QQuaternion::fromAxisAndAngle(1, 0, 0, -90);

// The mesh borrows the set's vertices and indices, so the set must stay alive and unchanged until
// the renderer has used them. The set's own opacity is multiplied by that of its owner.
KestrovaSpace::LineMesh lineMesh(const SpaceLineSet& set, const QMatrix4x4& world, float opacity, QVector3D centre) {
  KestrovaSpace::LineMesh m;
  m.serial = set.serial();
  m.vertices = &set.vertices();
  m.indices = &set.indices();
  m.drawn = set.drawnIndices();
  m.meshVersion = set.meshVersion();
  m.vertexVersion = set.vertexVersion();
  m.world = world;
  m.color = set.color();
  m.opacity = set.opacity() * opacity;
  m.centre = centre;
  return m;
}

} // namespace

SpaceGlView::SpaceGlView(std::shared_ptr<SpaceEngine> engine, std::function<double()> clock, QWidget* parent)
    : QOpenGLWidget(parent), engine_(std::move(engine)), clock_(std::move(clock)) {
  setFormat(KestrovaSpace::glFormat());
  // The widget only shows the picture; pointer events pass through it to what lies beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
    if (moving_) KestrovaSpace::nextFrame(*this, clock_() - last_);
  });
}

SpaceGlView::~SpaceGlView() {
  // The context outlives this part of the widget: its last signal must not reach the renderer.
  if (context()) disconnect(context(), nullptr, this, nullptr);
  // A renderer that never started, or whose context is already gone, has nothing to free.
  if (!renderer_.ready()) return;
  makeCurrent();
  renderer_.release();
  doneCurrent();
}

void SpaceGlView::wake() {
  // At rest last_ is old, so it is reset and the first frame takes a small step. During motion it
  // is left alone, or the time since the last frame would be lost.
  if (!moving_) last_ = clock_();
  moving_ = true;
  update();
}

void SpaceGlView::initializeGL() {
  if (!renderer_.initialize()) {
    failed_ = true;
    // Not from inside the widget's own GL set-up.
    QTimer::singleShot(0, this, &SpaceGlView::unavailable);
    return;
  }
  // Qt can replace the context, for instance when the widget moves to another window. The old
  // objects are freed while their context still exists, and initializeGL() runs again for the new
  // one.
  connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
    makeCurrent();
    renderer_.release();
    doneCurrent();
  });
  last_ = clock_();
}

void SpaceGlView::paintGL() {
  if (failed_) return;
  const double now = clock_();
  // A frame after a pause (hidden, or drawn again at rest) moves as one frame, not by the pause.
  const double dt = std::min(now - last_, 0.1);
  last_ = now;
  // The tick comes before drawing, so the frame shows the state of now.
  moving_ = engine_->tick(now, dt);
  draw();
  ++frames_;
  if (onFrame) onFrame(dt);
}

void SpaceGlView::draw() {
  using namespace KestrovaSpace;
  SpaceEngine& e = *engine_;
  const SpaceEngine::Basis b = SpaceEngine::basis(e.position, e.target);
  const float aspect = float(std::max(width(), 1)) / float(std::max(height(), 1));
  // The angle of 45 degrees must agree with kTanHalfFov, which ray() uses; otherwise clicks would
  // land beside what is seen.
  renderer_.begin(lookCamera(e.position, b.f, b.r, b.u, 45, aspect, 10, 40000));

  const float glassOpacity = e.glassOpacity();
  for (const auto& [key, card] : e.cards()) {
    const SpaceEngine::Node& n = *card.node;
    if (!n.shown()) continue;
    QMatrix4x4 world;
    world.translate(n.position);
    world.rotate(n.orientation);
    const float w = float(n.size.width()), h = float(n.size.height());
    Material print;
    print.texture = n.texture;
    if (!n.glass) {
      renderer_.add(world, Mesh{MeshKind::quad, QVector3D(w, h, 1)}, print, n.opacity);
      continue;
    }
    // A glass slab: its far walls through the glass, the glass, the print just before the front
    // face, the rim; drawn in this order as one item of the far-to-near sort.
    const Mesh slab{MeshKind::box, QVector3D(w, h, n.depth)};
    Material inside;
    inside.color = kGlassEdge;
    // The far walls stay fainter than the glass: opacity 0.5 gives 0.32, and 1 is held at 0.6.
    inside.opacity = std::min(0.64f * glassOpacity, 0.6f);
    // Dropping the front faces leaves just the walls on the far side of the slab.
    inside.cull = Cull::front;
    inside.writesDepth = false;
    // All parts of the slab pass the card's position as their centre, so they sort as one and keep
    // the order in which they are added.
    renderer_.add(world, slab, inside, n.opacity, n.position);
    Material glass;
    glass.kind = Material::Kind::glass;
    glass.color = e.dark() ? kGlassTintDark : glassOpacity >= 0.9f ? kGlassFrost : kGlassTint;
    glass.opacity = glassOpacity;
    glass.cull = Cull::back;
    // From 0.9 on the glass counts as solid: it takes the frost tint in the light theme and covers
    // what lies behind it in depth.
    glass.writesDepth = glassOpacity >= 0.9f;
    renderer_.add(world, slab, glass, n.opacity, n.position);
    QMatrix4x4 front = world;
    // The small gap keeps the print from flickering against the front face: a slab 20 deep has it
    // at 10.2. The print is 2 smaller each way, which leaves a margin of 1 for the rim.
    front.translate(0, 0, n.depth / 2 + 0.2f);
    renderer_.add(front, Mesh{MeshKind::quad, QVector3D(w - 2, h - 2, 1)}, print, n.opacity, n.position);
    if (n.rim && n.rim->enabled()) renderer_.addLines(lineMesh(*n.rim, world, n.opacity, n.position));
  }
  for (const auto& f : e.floors()) {
    if (f->plate->shown()) {
      QMatrix4x4 world;
      world.translate(f->plate->position);
      world.rotate(kLying);
      Material plate;
      plate.color = f->plate->color;
      plate.opacity = f->plate->opacity;
      plate.writesDepth = f->plate->writesDepth;
      renderer_.add(world, Mesh{MeshKind::quad, QVector3D(f->w, f->d, 1)}, plate, 1);
    }
    if (f->label->shown()) {
      QMatrix4x4 world;
      world.translate(f->label->position);
      world.rotate(f->label->orientation);
      Material label;
      label.texture = f->label->texture;
      label.readsDepth = f->label->readsDepth;
      // Labels leave no depth behind, so the clear parts of their pictures do not cut holes into
      // things drawn later.
      label.writesDepth = false;
      renderer_.add(world, Mesh{MeshKind::quad, QVector3D(float(f->labelSize.width()), float(f->labelSize.height()), 1)}, label,
                    f->label->opacity);
    }
  }
  for (SpaceLineSet* set : e.lineSets()) {
    // An empty set has no meaningful bounds, so it must be skipped before its centre is taken for
    // sorting.
    if (!set->enabled() || set->drawnIndices() == 0) continue;
    const auto [lo, hi] = set->bounds();
    renderer_.addLines(lineMesh(*set, QMatrix4x4(), 1, (lo + hi) / 2));
  }
  SpaceTextures& textures = e.textures();
  // Materials carry only keys; the pictures are looked up here. A key may still be without its
  // picture, as cardTexture() can hand it out early.
  renderer_.finish(
      e.background(), [&textures](const QString& key) { return textures.find(key); },
      [&textures](const QString& key) { return textures.contains(key); });
}

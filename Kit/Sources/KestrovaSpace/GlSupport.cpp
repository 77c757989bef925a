/*
 * Finds out once whether OpenGL 3.3 core works here, and derives the surface format and the frame
 * pacing of the 3D views. glAvailable() and glFormat() share the stored result of probe(), so the
 * first call to either decides it for the process.
 */
#include "KestrovaSpace/GlSupport.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace KestrovaSpace {

namespace {

QSurfaceFormat core33() {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setVersion(3, 3);
  f.setProfile(QSurfaceFormat::CoreProfile);
  f.setDepthBufferSize(24);
  return f;
}

struct Probe {
  bool ok = false;
  bool software = false;
};

const Probe& probe() {
  // Without an application object the platform name is empty and the failure would be kept, so the
  // first call has to come after QGuiApplication is made.
  static const Probe p = [] {
    Probe out;
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal" || platform.isEmpty()) return out;
    QOpenGLContext context;
    context.setFormat(core33());
    // create() can succeed with an older version than requested, hence the second test.
    if (!context.create() || context.format().version() < qMakePair(3, 3)) return out;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface)) return out;
    const auto* renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString name = QString::fromLatin1(renderer ? renderer : "");
    out.software = name.contains(u"llvmpipe") || name.contains(u"softpipe") || name.contains(u"swrast");
    context.doneCurrent();
    out.ok = true;
    return out;
  }();
  return p;
}

} // namespace

bool glAvailable() { return probe().ok; }

QSurfaceFormat glFormat() {
  QSurfaceFormat f = core33();
  // A software rasteriser pays for every sample; hardware smooths the card edges for free.
  if (!probe().software) f.setSamples(4);
  return f;
}

void nextFrame(QWidget& view, double sinceFrame) {
  // Rounded up to whole milliseconds: 5 ms after the last frame began, 11.67 ms remain and the
  // wait is 12; after 20 ms the result is negative and the update is immediate. The view is the
  // timer's context, so destroying it cancels the call.
  const int wait = int(std::ceil((1.0 / 60 - sinceFrame) * 1000));
  if (wait <= 0) view.update();
  else QTimer::singleShot(wait, &view, qOverload<>(&QWidget::update));
}

} // namespace KestrovaSpace

/*
 * Loads one scene file and shows it in a window as a flat canvas or a 3D carousel, which are two
 * pages of one stack. The static functions turn launch switches into the scene and options that
 * the constructor takes. The canvas reports its state through a callback that keeps the title
 * current, and the buttons, the shortcut and the constructor all change mode through setSpace().
 * When loading failed, the window holds just a label with the reason, and the scene, canvas and
 * page pointers stay null.
 */
#include "Canvas/SceneViewer.h"

#include "Bridge/LaunchSwitches.h"
#include "Canvas/DiagramCanvas.h"
#include "Canvas/FrameMeter.h"

#include "KestrovaSpace/CarouselView.h"
#include "KestrovaSpace/GlSupport.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QActionGroup>
#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <cstdio>

std::optional<QString> SceneViewer::scenePath(const LaunchSwitches& switches) {
  // An empty switch counts as not given, so the environment variable still gets its turn.
  if (auto path = switches.value(QStringLiteral("scene")); path && !path->isEmpty()) return path;
  const QString env = qEnvironmentVariable("KESTROVA_SCENE");
  if (!env.isEmpty()) return env;
  return std::nullopt;
}

SceneViewer::Loaded SceneViewer::load(const std::optional<QString>& path) {
  const auto failed = [](const QString& reason) {
    return L(QStringLiteral("다이어그램 장면을 열지 못했습니다 — -scene <경로> 로 실행하세요.\n{0}"), reason);
  };
  if (!path) return failed(L(QStringLiteral("파일이 없습니다.")));
  try {
    return std::make_shared<const PreparedScene>(PreparedScene::fromFile(*path));
  } catch (const std::exception& e) {
    // The exception's text becomes the QString alternative of Loaded, which the constructor shows
    // in place of a canvas.
    return failed(QString::fromUtf8(e.what()));
  }
}

QString SceneViewer::title(const QString& name, double scale) {
  // Rounds to the nearest percent: a scale of 0.756 reads 76%.
  return name + QStringLiteral(" — ") + QString::number(std::llround(scale * 100)) + u'%';
}

SceneViewer::Options SceneViewer::options(const LaunchSwitches& switches) {
  Options out;
  // A missing or non-numeric value converts to 0, which does not ask for 3D by itself; a value of
  // 5 does so even without the space switch.
  out.bench3d = switches.value(QStringLiteral("bench3d")).value_or(QString()).toDouble();
  out.space = switches.isSet(QStringLiteral("space")) || out.bench3d > 0;
  if (auto shot = switches.value(QStringLiteral("shot")); shot && !shot->isEmpty()) out.shot = shot;
  return out;
}

SceneViewer::SceneViewer(Loaded loaded, Options options, QWidget* parent) : QMainWindow(parent), options_(std::move(options)) {
  resize(1200, 800);
  if (const auto* reason = std::get_if<QString>(&loaded)) {
    auto* label = new QLabel(*reason, this);
    label->setObjectName(QStringLiteral("scene.error"));
    label->setWordWrap(true);
    label->setMargin(20);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setCentralWidget(label);
    setWindowTitle(QStringLiteral("Kestrova"));
    // Returning here leaves pages_ and scene_ null, and setSpace() and updateTitle() test these
    // before they touch anything else.
    return;
  }
  scene_ = std::get<std::shared_ptr<const PreparedScene>>(loaded);
  pages_ = new QStackedWidget(this);
  canvas_ = new DiagramCanvas(scene_, pages_);
  pages_->addWidget(canvas_);
  setCentralWidget(pages_);
  // The published state is taken on a later turn of the event loop, never inside the canvas's
  // own handling, and written only when it differs.
  canvas_->callbacks.onChange = [this](const DiagramState& published) {
    // The state is captured by copy because the reference is only good during the callback. With
    // this as the context object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, published] {
      if (published == state_) return;
      state_ = published;
      updateTitle();
    });
  };

  auto* bar = addToolBar(L(QStringLiteral("보기")));
  bar->setObjectName(QStringLiteral("view.mode"));
  bar->setMovable(false);
  // An action group is exclusive by default, so checking one mode unchecks the other.
  auto* modes = new QActionGroup(bar);
  flat_ = bar->addAction(QStringLiteral("2D"));
  flat_->setObjectName(QStringLiteral("view.mode.2d"));
  flat_->setCheckable(true);
  modes->addAction(flat_);
  spaceMode_ = bar->addAction(QStringLiteral("3D"));
  spaceMode_->setObjectName(QStringLiteral("view.mode.3d"));
  spaceMode_->setCheckable(true);
  modes->addAction(spaceMode_);
  // The signal is triggered rather than toggled: setSpace() calls setChecked() itself, which does
  // not emit triggered, so the handlers cannot call back into it.
  connect(flat_, &QAction::triggered, this, [this] { setSpace(false); });
  connect(spaceMode_, &QAction::triggered, this, [this] { setSpace(true); });
  // Not on the toolbar: the chord is its only way in.
  auto* flip = new QAction(L(QStringLiteral("3D 보기")), this);
  flip->setObjectName(QStringLiteral("view.flip3d"));
  flip->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_3));
  flip->setShortcutContext(Qt::WindowShortcut);
  addAction(flip);
  connect(flip, &QAction::triggered, this, [this] { setSpace(!space_); });

  space_ = !options_.space; // so that setSpace below applies
  // Even a start in 2D goes through here, which sets the checked button, the current page and the
  // first title.
  setSpace(options_.space);
}

void SceneViewer::setSpace(bool value) {
  if (!pages_ || value == space_) return;
  space_ = value;
  flat_->setChecked(!value);
  spaceMode_->setChecked(value);
  // The 3D page is built on the first switch to 3D and then kept, so going back and forth reuses
  // the same carousel or label.
  if (value && !page3d_) {
    FrameMeter& meter = FrameMeter::shared(options_.bench3d, options_.shot);
    if (KestrovaSpace::glAvailable()) {
      carousel_ = new CarouselView(scene_, [&meter](double interval) { meter.record(interval); }, pages_);
      carousel_->setObjectName(QStringLiteral("view.carousel"));
      // The picture function is stored in the meter rather than in this window, so it holds a
      // guarded pointer and yields no image once the carousel is destroyed or hidden.
      QPointer<CarouselView> view(carousel_);
      meter.picture = [view]() -> std::optional<QImage> {
        if (!view || !view->isVisible()) return std::nullopt;
        return view->grabFramebuffer();
      };
      page3d_ = carousel_;
    } else {
      auto* label = new QLabel(L(QStringLiteral("이 화면에서는 OpenGL 3.3 을 쓸 수 없어 3D 를 그리지 못합니다.")), pages_);
      label->setObjectName(QStringLiteral("view.no3d"));
      label->setAlignment(Qt::AlignCenter);
      page3d_ = label;
      // A measured run without frames would never end.
      if (meter.seconds() > 0) {
        std::fputs("{\"variant\":\"opengl\",\"error\":\"no OpenGL 3.3 context\"}\n", stdout);
        std::fflush(stdout);
        // The exit waits for a turn of the event loop because exit() has no effect before the loop
        // runs, and this code can be reached from the constructor.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
      }
    }
    // The page must be in the stack before it can be made current below.
    pages_->addWidget(page3d_);
  }
  pages_->setCurrentWidget(value ? page3d_ : static_cast<QWidget*>(canvas_));
  updateTitle();
}

void SceneViewer::updateTitle() {
  if (!scene_) return;
  setWindowTitle(space_ ? scene_->name + QStringLiteral(" — 3D") : title(scene_->name, state_.scale));
}

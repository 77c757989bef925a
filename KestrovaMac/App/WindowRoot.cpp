#include "App/WindowRoot.h"

#include "App/WindowContent.h"
#include "App/WindowFit.h"
#include "Window/AppModel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

WindowRoot::WindowRoot(WindowTarget target, Start start, QWidget* parent)
    : QMainWindow(parent), target_(std::move(target)), start_(std::move(start)) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1400, 900);
  setWindowTitle(QStringLiteral("Kestrova"));
}

WindowRoot::~WindowRoot() {
  // The content watches the model; it goes first.
  delete takeCentralWidget();
  if (model_) model_->account().detach(*model_);
}

void WindowRoot::setTarget(const WindowTarget& target) {
  // A window on its way out keeps the target it had: a quit brings it back as it was.
  if (leaving_ || going_ || target == target_) return;
  target_ = target;
  emit targetChanged();
}

void WindowRoot::showEvent(QShowEvent* event) {
  if (!model_) {
    // Only the first window shown in a process takes the start-up file.
    if (start_.takeLocal) local_ = start_.takeLocal();
    model_ = std::make_unique<AppModel>(*start_.account);
    if (start_.setUpModel) start_.setUpModel(*model_);
    // The content makes itself the central widget.
    content_ = new WindowContent(*this, *model_, local_, start_.sceneMode, start_.views, this);
  }
  QMainWindow::showEvent(event);
}

// The default size is a size of the window's content; the desktop's title bar and borders come on
// top of it, and on a screen not much larger the window's foot (its status and tool bars) would lie
// under the screen's edge. The frame is known only once the window manager has framed the window,
// which it tells by a move or a resize; a platform without frames never reports one. The headless
// platform has no desktop at all: its screen is a fixed 800 × 600 stand-in, and its windows keep
// the size they are given.
void WindowRoot::fitToScreen() {
  if (fitted_ || !isVisible() || isMaximized() || isFullScreen() || !windowHandle() || !screen()) return;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  fitted_ = true;
  // Applied after the event that told of the frame, not inside its handler.
  QTimer::singleShot(0, this, [this] {
    if (isMaximized() || isFullScreen() || !screen()) return;
    const QRect now = frameGeometry();
    const QRect fitted = fittedFrame(now, screen()->availableGeometry());
    if (fitted == now) return;
    resize(size() - (now.size() - fitted.size()));
    move(fitted.topLeft());
  });
}

void WindowRoot::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  fitToScreen();
}

void WindowRoot::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  fitToScreen();
}

QCoro::Task<bool> WindowRoot::leave() {
  if (going_) co_return true;
  if (leaving_) co_return false; // already asking
  QPointer<WindowRoot> self(this);
  if (model_) {
    leaving_ = true;
    auto closing = model_->closeProject();
    const bool closed = co_await closing;
    if (!self) co_return true;
    leaving_ = false;
    if (!closed) {
      // Kept: the target follows the window again.
      if (content_) content_->keepTarget();
      co_return false;
    }
  }
  going_ = true;
  close();
  co_return true;
}

void WindowRoot::closeEvent(QCloseEvent* event) {
  if (!going_ && model_ && model_->hasUnsavedEdits()) {
    // The question (and a save) take their own turns; the window closes after the answer.
    event->ignore();
    if (!leaving_) QTimer::singleShot(0, this, [this] { leave(); });
    return;
  }
  if (!going_ && model_) {
    // Nothing to ask: the project (and its working copy) goes now, with the window.
    leaving_ = true;
    model_->closeProject();
  }
  going_ = true;
  QMainWindow::closeEvent(event);
  if (model_) model_->account().detach(*model_);
  emit closed();
}

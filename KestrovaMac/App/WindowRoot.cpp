#include "App/WindowRoot.h"

#include "App/WindowContent.h"
#include "Window/AppModel.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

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

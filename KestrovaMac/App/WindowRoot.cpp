#include "App/WindowRoot.h"

#include "App/WindowContent.h"
#include "Window/AppModel.h"

#include <QCloseEvent>
#include <QEvent>

WindowRoot::WindowRoot(WindowTarget target, Start start, QWidget* parent)
    : QMainWindow(parent), target_(std::move(target)), start_(std::move(start)) {
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1400, 900);
  setWindowTitle(QStringLiteral("Kestrova"));
}

WindowRoot::~WindowRoot() {
  // The content watches the model; it goes first.
  delete takeCentralWidget();
}

void WindowRoot::setTarget(const WindowTarget& target) {
  if (target == target_) return;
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

void WindowRoot::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit activated();
  QMainWindow::changeEvent(event);
}

void WindowRoot::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted()) emit closed();
}

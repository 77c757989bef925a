// The registry of document windows: which window model belongs to which window, which one is in
// front, and the spare model commands use when none is.
#include "Account/AccountState.h"

#include "Window/AppModel.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

QList<AppModel*> AccountState::attached() const {
  QList<AppModel*> out;
  for (const QPointer<AppModel>& m : attached_)
    if (m) out << m.data();
  return out;
}

void AccountState::setFront(AppModel* model) {
  if (front_ == model) return;
  front_ = model;
  emit frontChanged();
}

void AccountState::attach(AppModel& model) {
  if (!attached().contains(&model)) attached_ << &model;
  if (!front_) setFront(&model);
}

void AccountState::found(AppModel& model, QWidget* window) {
  if (!window) return;
  window = window->window();
  windowOf_.insert(&model, window);
  window->installEventFilter(this); // its activation and its close
  if (window->isActiveWindow() && attached().contains(&model)) setFront(&model);
}

void AccountState::activated(QWidget* window) {
  for (AppModel* m : attached())
    if (windowOf_.value(m) == window) {
      setFront(m);
      return;
    }
}

bool AccountState::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    activated(qobject_cast<QWidget*>(watched));
  } else if (event->type() == QEvent::Close) {
    for (AppModel* m : attached())
      if (windowOf_.value(m) == watched) {
        QPointer<AppModel> model(m);
        // Unsaved local edits are asked about by closeProject; the window's own close handling
        // decides whether it closes.
        [](QPointer<AppModel> model, QPointer<AccountState> self) -> QCoro::Task<void> {
          if (!model) co_return;
          co_await model->closeProject();
          if (self && model) self->detach(*model);
        }(model, this);
        break;
      }
  }
  return QObject::eventFilter(watched, event);
}

void AccountState::detach(AppModel& model) {
  attached_.removeIf([&model](const QPointer<AppModel>& m) { return m.isNull() || m.data() == &model; });
  windowOf_.remove(&model);
  if (front_ == &model || !front_) {
    const QList<AppModel*> left = attached();
    setFront(left.isEmpty() ? nullptr : left.last());
  }
}

AppModel& AccountState::spare() {
  if (!spare_) spare_ = std::make_unique<AppModel>(*this);
  return *spare_;
}

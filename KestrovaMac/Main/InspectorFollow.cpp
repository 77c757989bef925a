/*
 * Turns the model's change signals into inspections run one after another: a deferred check starts
 * a coroutine, and a change arriving meanwhile sets a flag that sends the coroutine round once
 * more.
 */
#include "Main/InspectorFollow.h"

#include "Main/MainHooks.h"
#include "Window/AppModel.h"

InspectorFollow::InspectorFollow(AppModel& model, QObject* parent) : QObject(parent), model_(&model) {
  for (auto signal : {&AppModel::diagramIdChanged, &AppModel::selectedShapeChanged, &AppModel::inspectedNodeChanged,
                      &AppModel::inspectorShownChanged})
    connect(&model, signal, this, [this] { later_(); });
  later_();
}

void InspectorFollow::changed() {
  if (!model_ || !model_->inspectorShown()) return;
  if (running_) {
    again_ = true;
    return;
  }
  start(run());
}

QCoro::Task<void> InspectorFollow::run() {
  // Checked after the await: once this object is destroyed during an inspection, again_ and
  // running_ no longer exist.
  QPointer<InspectorFollow> self(this);
  running_ = true;
  do {
    again_ = false;
    QPointer<AppModel> model = model_;
    if (!model || !model->inspectorShown()) break;
    auto inspecting = model->commandHooks.inspect ? model->commandHooks.inspect() : model->inspect();
    co_await inspecting;
    if (!self) co_return;
  } while (again_);
  running_ = false;
}

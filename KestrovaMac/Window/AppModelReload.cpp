// Reading the project again when the server has moved further on than the live channel replays.
// Going on with the model in hand would build every later edit on revisions it lacks, so the
// window stops taking edits, lets those under way end, and reads the project again in place.
#include "Window/AppModel.h"

QCoro::Task<void> AppModel::reload(QString text) {
  if (reloading_ || !opened_ || !opened_->revision) co_return;
  QPointer<AppModel> self(this);
  reloading_ = text;
  say(text);
  const OpenedProject opened = *opened_;
  // Edits waiting for their turn in the channel apply their answers now: the read below replaces
  // the model anyway, and the server holds every one of them.
  stopLive();
  co_await editChain_->run<void>([]() -> QCoro::Task<void> { co_return; });
  if (!self) co_return;
  co_await applyChain_->run<void>([]() -> QCoro::Task<void> { co_return; });
  if (!self) co_return;
  const bool wasEditing = editing_;
  if (opened_ && opened_->id == opened.id) {
    pendingDiagram = diagramId_;
    co_await open(opened.id, opened.name);
    if (!self) co_return;
  }
  reloading_.reset();
  if (wasEditing && opened_ && opened_->id == opened.id && canEdit()) setEditing(true);
}

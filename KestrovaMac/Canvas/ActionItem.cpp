/*
 * Connects the action's trigger to its stored closure; an empty closure does nothing.
 */
#include "Canvas/ActionItem.h"

ActionItem::ActionItem(const QString& title, std::function<void()> run, QObject* parent)
    : QAction(title, parent), run(std::move(run)) {
  connect(this, &QAction::triggered, this, [this] {
    if (this->run) this->run();
  });
}

#pragma once
// Keeps the inspector in step with what the person picks while it is shown: another diagram, a
// shape picked on the canvas (or an empty click), a node chosen in the model tree, the find
// results or the inspector's own links, and the inspector coming into view. One turn after a
// burst of such changes the window model inspects again; inspections run one at a time, and a
// change during one is inspected once more after it, so the last pick is what stays shown.
#include "Main/Later.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

class AppModel;

class InspectorFollow : public QObject {
  Q_OBJECT
public:
  InspectorFollow(AppModel& model, QObject* parent);

private:
  void changed();
  QCoro::Task<void> run();

  QPointer<AppModel> model_;
  bool running_ = false;
  bool again_ = false;
  Later later_{this, [this] { changed(); }};
};

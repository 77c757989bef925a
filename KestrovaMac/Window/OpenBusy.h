#pragma once
// Busy while an open that set it runs: every such open holds one, and busy goes off when the last
// of them ends, whether it finished, failed or was superseded (also by an open that never sets
// busy, such as a past revision's).
#include "Window/AppModel.h"

#include <QPointer>

class AppModel::OpenBusy {
public:
  explicit OpenBusy(AppModel& model);
  ~OpenBusy();
  OpenBusy(const OpenBusy&) = delete;
  OpenBusy& operator=(const OpenBusy&) = delete;

private:
  QPointer<AppModel> model_;
};

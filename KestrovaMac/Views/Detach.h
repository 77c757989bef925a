#pragma once
// Lets a task run on by itself: the caller does not wait for it (the lower folders' form of the
// main window's start()). The task must hold what it needs by value or QPointer.
#include <QCoro/QCoroTask>

inline void detach(QCoro::Task<void> task) { Q_UNUSED(task); }

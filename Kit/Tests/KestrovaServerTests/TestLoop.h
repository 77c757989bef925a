#pragma once
// An application object and event-loop helpers for the tests that talk to a peer on loopback.
// Tasks are run to their end with the await() of the end-to-end tests.
#include <QCoreApplication>

#include <functional>

namespace TestLoop {

// Made on first use and kept for the whole run.
QCoreApplication& app();

// Runs the event loop until done() holds or deadlineMs passed; whether it holds. The deadline
// only ends a test that went wrong.
bool until(const std::function<bool()>& done, int deadlineMs = 10000);
// Runs the event loop for ms: time for anything that should not happen to show up.
void settle(int ms = 300);

} // namespace TestLoop

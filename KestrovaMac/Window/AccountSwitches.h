#pragma once
// What the launch switches tell the account and its window models. The application reads them
// once at start-up ("-name value" arguments over the settings) and hands them down, so nothing
// here reads the settings itself.
#include <QString>

class LaunchSwitches;

#include <optional>

struct AccountSwitches {
  // A fixed server ("-server URL"): the account uses it, and a stored session only when it is of
  // exactly that server.
  std::optional<QString> server;
  // The session is never read from or written to the secret service, nor the last server kept.
  bool memoryOnly = false;
  // A UI test run: no notification permission asked, no push registration, no desktop notices.
  bool uiTest = false;
};

// What the account and the window models follow: the fixed server, the memory-only session
// ("memorySession", or a self-test, start-up file, picture or scene run) and the UI-test switch.
AccountSwitches accountSwitches(const LaunchSwitches& switches);

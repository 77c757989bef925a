#pragma once
// Launch switches: "-name value" arguments first, then the settings store. Reading a switch never
// writes it back. The application reads them here once and hands what the lower layers need down
// as values (the account's switches), so nothing below App/ reads a switch itself.
#include "Window/AccountSwitches.h"

#include <QString>
#include <QStringList>
#include <optional>

class LaunchSwitches {
public:
  explicit LaunchSwitches(QStringList arguments) : arguments_(std::move(arguments)) {}

  std::optional<QString> value(const QString& name) const;
  // A switch given with no value ("-coreDark" at the end, or before another switch) counts as set.
  bool isSet(const QString& name) const;

  // What the account and the window models follow: the fixed server, the memory-only session
  // ("memorySession", or a self-test, start-up file, picture or scene run) and the UI-test switch.
  AccountSwitches account() const;

private:
  QStringList arguments_;
};

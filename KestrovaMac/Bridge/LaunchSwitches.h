#pragma once
// Launch switches: "-name value" arguments first, then the settings store. Reading a switch never
// writes it back. The application reads them once and hands what the lower layers need down as
// values (the account's switches), so the models never read a switch themselves.
#include <QString>
#include <QStringList>
#include <optional>

class LaunchSwitches {
public:
  explicit LaunchSwitches(QStringList arguments) : arguments_(std::move(arguments)) {}

  std::optional<QString> value(const QString& name) const;
  // A switch given with no value ("-coreDark" at the end, or before another switch) counts as set.
  bool isSet(const QString& name) const;
  // The files named before the first switch, as the desktop hands them over ("kestrova %F").
  QStringList documents() const;

private:
  QStringList arguments_;
};

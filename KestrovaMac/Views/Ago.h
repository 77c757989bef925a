#pragma once
// Server dates in words. ago(): how long ago, "—" for no readable date, "방금" under a minute (or
// a date in the future), else the count of the largest whole unit ("3분 전", "2시간 전", …).
// stamp(): the date of a row, "yyyy-MM-dd HH:mm" in the zone, the text itself when it is no date,
// empty for none.
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

QString ago(const std::optional<QString>& date, const QDateTime& now = QDateTime::currentDateTimeUtc());
QString stamp(const std::optional<QString>& date, const QTimeZone& zone = QTimeZone::systemTimeZone());

#pragma once
// How long ago a server date was, in words: "—" for no readable date, "방금" under a minute (or a
// date in the future), else the count of the largest whole unit ("3분 전", "2시간 전", …).
#include <QDateTime>
#include <QString>

#include <optional>

QString ago(const std::optional<QString>& date, const QDateTime& now = QDateTime::currentDateTimeUtc());

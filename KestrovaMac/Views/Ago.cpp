/*
 * Turns an optional date text into words of elapsed time or into a minute-exact stamp. Both
 * functions parse through FileList::date and differ when that fails: ago() gives a dash, while
 * stamp() gives the text back.
 */
#include "Views/Ago.h"

#include "Views/FileList.h"

#include "KestrovaServer/Words.h"

QString ago(const std::optional<QString>& date, const QDateTime& now) {
  const auto when = date ? FileList::date(*date) : std::nullopt;
  if (!when) return QStringLiteral("—");
  const qint64 seconds = when->secsTo(now);
  if (seconds < 60) return L(QStringLiteral("방금"));
  const qint64 minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
  if (minutes < 60) return L(QStringLiteral("{0}분 전"), minutes);
  if (hours < 24) return L(QStringLiteral("{0}시간 전"), hours);
  if (days < 7) return L(QStringLiteral("{0}일 전"), days);
  // Integer division drops the remainder: 29 days read as 4 weeks, 364 days as 12 months.
  if (days < 30) return L(QStringLiteral("{0}주 전"), days / 7);
  if (days < 365) return L(QStringLiteral("{0}개월 전"), days / 30);
  return L(QStringLiteral("{0}년 전"), days / 365);
}

QString stamp(const std::optional<QString>& date, const QTimeZone& zone) {
  if (!date) return {};
  const auto d = FileList::date(*date);
  if (!d) return *date;
  return d->toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

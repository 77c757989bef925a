/*
 * Prepares a project's history for display without touching widgets. Grouping walks the revisions
 * once and relies on their order, newest first; date() is the one parser behind both the grouping
 * and the displayed times. Text it can't read never joins a group by time and is displayed
 * unchanged.
 */
#include "History/HistoryGroups.h"

#include <QLocale>
#include <QRegularExpression>

namespace HistoryGroups {

std::vector<Group> of(const std::vector<HistoryItem>& items, double gapMinutes) {
  std::vector<Group> groups;
  const double gap = gapMinutes * 60;
  for (const HistoryItem& item : items) {
    if (!groups.empty()) {
      Group& last = groups.back();
      if (last.by == item.by) {
        const auto oldest = date(last.from), at = date(item.at);
        if (oldest && at) {
          // Measured from the group's oldest revision so far: a chain of short steps stays one group.
          const double d = double(at->msecsTo(*oldest)) / 1000.0;
          // With a gap of 30 minutes, revisions at 12:00, 11:40 and 11:20 form one group, each
          // step being 1200 of 1800 seconds. A step of exactly 30 minutes starts a new group, as
          // does an item newer than the one before it.
          if (d >= 0 && d < gap) {
            last.items.push_back(item);
            last.from = item.at;
            continue;
          }
        }
      }
    }
    groups.push_back(Group{item.by, item.byName.value_or(item.by), item.at, item.at, {item}});
  }
  return groups;
}

std::optional<QDateTime> date(const QString& text) {
  // Internet date-time only: Qt alone would also take a bare date or a time without a zone.
  static const QRegularExpression shape(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?(Z|[+-]\\d{2}:\\d{2})$"));
  static const QRegularExpression longFraction(QStringLiteral("\\.(\\d{3})\\d*Z$"));
  QString shortened = text;
  // ".123456Z" becomes ".123Z". A long fraction before a numeric offset is not cut, so the shape
  // check rejects it.
  shortened.replace(longFraction, QStringLiteral(".\\1Z"));
  for (const QString& candidate : {shortened, text}) {
    if (!shape.match(candidate).hasMatch()) continue;
    const QDateTime at = QDateTime::fromString(candidate, Qt::ISODateWithMs);
    if (at.isValid()) return at;
  }
  return std::nullopt;
}

QString diagramNames(const QStringList& ids, const std::optional<QString>& open,
                     const std::function<std::optional<QString>(const QString&)>& name) {
  QStringList order;
  // For ids a, b, c, d, e with d open, the order is d, a, b, c, e and the line names d, a and b,
  // then " +2". An id without a name stands for itself.
  if (open && ids.contains(*open)) {
    order.append(*open);
    for (const QString& id : ids)
      if (id != *open) order.append(id);
  } else {
    order = ids;
  }
  QStringList shown;
  for (qsizetype i = 0; i < order.size() && i < 3; ++i) shown.append(name(order[i]).value_or(order[i]));
  QString text = shown.join(QStringLiteral(" · "));
  if (ids.size() > 3) text += QStringLiteral(" +") + QString::number(ids.size() - 3);
  return text;
}

QString dateTime(const QString& at) {
  const auto when = date(at);
  if (!when) return at;
  const QLocale locale;
  // Converted first, so that date and time both fall on the user's local day.
  const QDateTime local = when->toLocalTime();
  return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(local.time(), QLocale::ShortFormat);
}

QString time(const QString& at) {
  const auto when = date(at);
  return when ? QLocale().toString(when->toLocalTime().time(), QLocale::ShortFormat) : at;
}

QString span(const Group& group) {
  if (group.items.size() == 1) return dateTime(group.to);
  return dateTime(group.from) + QStringLiteral(" – ") + time(group.to);
}

} // namespace HistoryGroups

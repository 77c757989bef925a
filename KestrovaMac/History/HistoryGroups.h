#pragma once
// The revisions of a project's history grouped by author and time, the times the server writes
// read back, and the line that names the diagrams a revision touched. Plain functions: the history
// sheet draws from them and tests call them without widgets.
#include "KestrovaServer/HistoryItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace HistoryGroups {

// Revisions of one member in a row, each within the gap of the one before it; newest first.
struct Group {
  QString by;
  QString byName;
  QString from; // the oldest revision's time
  QString to;   // the newest revision's time
  std::vector<HistoryItem> items;
};

// The groups of `items` (newest first, as the pages come), newest group first.
std::vector<Group> of(const std::vector<HistoryItem>& items, double gapMinutes);

// The instant of a server time (ISO 8601 with "T" and a zone, with or without a fraction; a UTC
// fraction longer than milliseconds is cut to them); none for anything else.
std::optional<QDateTime> date(const QString& text);

// Up to three diagram names, the shown diagram first, joined by " · ", and " +N" for the others.
QString diagramNames(const QStringList& ids, const std::optional<QString>& open,
                     const std::function<std::optional<QString>(const QString&)>& name);

// Times as the sheet shows them, in the user's locale: abbreviated date and short time, or the
// short time alone; a text that is no time is shown as received.
QString dateTime(const QString& at);
QString time(const QString& at);
// A group's time: a single revision's date and time, or "from – to" with the end as time only.
QString span(const Group& group);

} // namespace HistoryGroups

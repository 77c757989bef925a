#pragma once
// The kinds of model elements as a person calls them ("테이블", "컬럼"), by their stored type name
// ("DBTable", "DBColumn"). The core names the kind in every inspected, tree and found record it
// sends; the bridge keeps those names here as it reads the records, so the views that show a kind
// never show the stored type name. The names depend only on the interface language, which is
// fixed for the process.
#include <QString>

namespace KindNames {

// Keeps the name of a type (a record's "type" and "kindName"); empty names are ignored.
void remember(const QString& type, const QString& name);
// The name of a type once a record named it; empty before then.
QString of(const QString& type);

} // namespace KindNames

#pragma once
// The share sheet's rules, apart from its widgets: the rights it grants and how they hang
// together, what it sends, and how it reads the server's lists.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ShareRules {

struct Right {
  const char* key;
  QString label; // translated
};
// The five rights in the sheet's order; the labels are translated the first time.
const QList<Right>& names();
// View only: the rights a new share starts with.
QMap<QString, bool> initialPerms();

// The rights after the box of `key` was set to `on`: edit brings saving to the owner along, and
// saving to the owner never stands without edit. View cannot be turned off.
QMap<QString, bool> toggled(QMap<QString, bool> perms, const QString& key, bool on);
// The rights after choosing the scope: one diagram cannot edit the project.
QMap<QString, bool> scoped(QMap<QString, bool> perms, bool wholeProject);
// Whether the box of `key` may be changed in that scope.
bool enabled(const QString& key, bool wholeProject);
// The hint under the rights while edit is on; none otherwise.
std::optional<QString> hint(const QMap<QString, bool>& perms);
// Every text the hint can show, for the room it keeps.
QStringList hints();

// Without leading and trailing spaces and tabs; line breaks stay.
QString trimmed(const QString& text);
bool canShare(bool busy, const QString& email, bool wholeProject, const QString& target);
// The body of the share request.
nlohmann::json body(const QString& email, bool wholeProject, const QString& target, const QMap<QString, bool>& perms);

// "items" of a reply as a list of objects; anything else reads as an empty list.
QList<nlohmann::json> items(const nlohmann::json& data);
// A key of a record as text; absent or of another type reads as empty.
QString textOf(const nlohmann::json& record, const char* key);
// A right of a record: granted only when it is true.
bool granted(const nlohmann::json& record, const char* key);


} // namespace ShareRules

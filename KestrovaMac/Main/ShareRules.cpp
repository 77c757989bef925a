/*
 * Decides which rights a share may carry and turns them into request and display data. A right set
 * is a map from key to bool that initialPerms starts, toggled and scoped return in changed copies,
 * and hint and body read. Nothing here keeps the sheet's state, so callers must store the returned
 * map. The readers at the end check the type of what they read and answer with an empty value or
 * false instead of throwing.
 */
#include "Main/ShareRules.h"

#include "KestrovaServer/SharedItem.h"
#include "KestrovaServer/Words.h"

#include <QDateTime>

namespace ShareRules {

namespace {

const QString view = QStringLiteral("view");
const QString edit = QStringLiteral("edit");
const QString saveOwner = QStringLiteral("saveOwner");

bool blank(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

const QList<Right>& names() {
  static const QList<Right> list = [] {
    QList<Right> out;
    // These keys also index the perms maps and name fields in request and records. Each needs a
    // word in rightWord, whose result is dereferenced here.
    for (const char* key : {"view", "edit", "saveOwner", "saveOwn", "print"})
      out.append({key, *rightWord(QLatin1String(key))});
    return out;
  }();
  return list;
}

QMap<QString, bool> initialPerms() {
  QMap<QString, bool> out;
  for (const Right& r : names()) out.insert(QString::fromLatin1(r.key), false);
  out[view] = true;
  return out;
}

QMap<QString, bool> toggled(QMap<QString, bool> perms, const QString& key, bool on) {
  // Ticking saveOwner on a view-only set gives view, edit and saveOwner; unticking edit then
  // clears both, while unticking saveOwner leaves edit on.
  if (key == view) return perms;
  perms[key] = on;
  if (key == edit) perms[saveOwner] = on;
  if (key == saveOwner && on) perms[edit] = true;
  return perms;
}

QMap<QString, bool> scoped(QMap<QString, bool> perms, bool wholeProject) {
  if (!wholeProject) {
    perms[edit] = false;
    perms[saveOwner] = false;
  }
  return perms;
}

bool enabled(const QString& key, bool wholeProject) {
  if (key == view) return false;
  return wholeProject || (key != edit && key != saveOwner);
}

namespace {
QString together() { return L(QStringLiteral("함께 편집 — 고친 내용이 이 프로젝트에 바로 저장되고 서로의 화면에 보입니다.")); }
QString ownCopy() {
  return L(QStringLiteral("편집한 내용은 받는 사람 화면(작업 사본)에만 남고 이 프로젝트에는 저장되지 않습니다 — 함께 편집하려면 「공유자 저장소에 저장」도 켜세요."));
}
} // namespace

std::optional<QString> hint(const QMap<QString, bool>& perms) {
  if (!perms.value(edit)) return std::nullopt;
  return perms.value(saveOwner) ? together() : ownCopy();
}

QStringList hints() { return {together(), ownCopy()}; }

QString trimmed(const QString& text) {
  // For two spaces, "kim" and a tab, from stops at 2 and to at 5, so mid(2, 3) is "kim". Blank
  // text ends with from equal to to.
  qsizetype from = 0, to = text.size();
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  return text.mid(from, to - from);
}

bool canShare(bool busy, const QString& email, bool wholeProject, const QString& target) {
  return !busy && !trimmed(email).isEmpty() && (wholeProject || !target.isEmpty());
}

nlohmann::json body(const QString& email, bool wholeProject, const QString& target, const QMap<QString, bool>& perms) {
  nlohmann::json out = {{"email", trimmed(email).toStdString()},
                        {"diagramId", wholeProject ? nlohmann::json(nullptr) : nlohmann::json(target.toStdString())}};
  // Every right is sent, with false for a key the map lacks.
  for (const Right& r : names()) out[r.key] = perms.value(QString::fromLatin1(r.key), false);
  return out;
}

QList<nlohmann::json> items(const nlohmann::json& data) {
  QList<nlohmann::json> out;
  if (!data.is_object()) return out;
  const auto it = data.find("items");
  if (it == data.end() || !it->is_array()) return out;
  for (const auto& item : *it) {
    // One entry that is no object empties the whole list, not just its own place.
    if (!item.is_object()) return {};
    out.append(item);
  }
  return out;
}

QString textOf(const nlohmann::json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

bool granted(const nlohmann::json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

} // namespace ShareRules

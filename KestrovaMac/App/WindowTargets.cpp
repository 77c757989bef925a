/*
 * Turns window targets into JSON and back, keeps the list of them under one settings key, and
 * works out a window's new target from what it has open. store and load are a pair through toJson
 * and fromJson, which must agree on the key names. Damaged entries are dropped on loading instead
 * of failing the whole list.
 */
#include "App/WindowTargets.h"

#include <QSettings>

namespace WindowTargets {

namespace {
const char* windowsKey = "kestrova.windows";

// A key that may be missing or null; false when it holds another type.
bool readText(const nlohmann::json& value, const char* key, std::optional<QString>& out) {
  const auto it = value.find(key);
  // Missing and null both succeed and leave `out` as it was, which for a fresh target means no
  // value.
  if (it == value.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = QString::fromStdString(it->get<std::string>());
  return true;
}
} // namespace

nlohmann::json toJson(const WindowTarget& target) {
  // The target's `editing` flag is not written, so a restored window does not ask for editing
  // again.
  nlohmann::json out = {{"nonce", target.nonce.toStdString()}};
  auto text = [&](const char* key, const std::optional<QString>& v) {
    if (v) out[key] = v->toStdString();
  };
  text("project", target.project);
  text("name", target.name);
  text("local", target.local);
  text("diagram", target.diagram);
  if (target.revision) out["revision"] = *target.revision;
  return out;
}

std::optional<WindowTarget> fromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto nonce = value.find("nonce");
  if (nonce == value.end() || !nonce->is_string()) return std::nullopt;
  const QUuid uuid(QString::fromStdString(nonce->get<std::string>()));
  // QUuid turns malformed text into the null id, which is refused here. The nonce is then written
  // back in one form, so the same id with and without braces compares equal.
  if (uuid.isNull()) return std::nullopt;
  WindowTarget target;
  target.nonce = uuid.toString(QUuid::WithoutBraces);
  if (!readText(value, "project", target.project) || !readText(value, "name", target.name) ||
      !readText(value, "local", target.local) || !readText(value, "diagram", target.diagram))
    return std::nullopt;
  if (const auto r = value.find("revision"); r != value.end() && !r->is_null()) {
    // A revision stored as 3 is taken, while 3.5, 3.0 or "3" refuses the whole target.
    if (!r->is_number_integer()) return std::nullopt;
    target.revision = r->get<std::int64_t>();
  }
  return target;
}

std::optional<QString> identity(const std::optional<OpenedProject>& opened) {
  if (!opened) return std::nullopt;
  if (opened->isPast() || opened->revision) return opened->id;
  // The prefix keeps a file's id apart from server ids: a file at /work/a.vpp gives
  // "local:/work/a.vpp".
  return QStringLiteral("local:") + opened->id;
}

WindowTarget kept(WindowTarget target, const std::optional<OpenedProject>& opened,
                  const std::optional<PastRevision>& past, const std::optional<QString>& diagramId) {
  target.editing = false; // asked for once, at the opening
  // A past revision wins over whatever else is open, and it alone pins `revision`. An opened
  // project that is new matches none of the branches, so only `editing` changes.
  if (past) {
    target.project = past->projectId;
    target.name = past->name;
    target.local.reset();
    target.revision = past->revision;
    target.diagram = diagramId;
  } else if (opened && !opened->isNew()) {
    // Having a revision marks a server project here; its number is not kept, as the window follows
    // the current state.
    if (opened->revision) {
      target.project = opened->id;
      target.name = opened->name;
      target.local.reset();
    } else {
      target.project.reset();
      target.name.reset();
      target.local = opened->id;
    }
    target.revision.reset();
    target.diagram = diagramId;
  } else if (!opened) {
    target.project.reset();
    target.name.reset();
    target.local.reset();
    target.diagram.reset();
    target.revision.reset();
  }
  return target;
}

QList<WindowTarget> load() {
  const QByteArray stored = QSettings().value(windowsKey).toByteArray();
  // With exceptions off, a missing or damaged setting parses to a discarded value, which is not an
  // array and so gives an empty list.
  const nlohmann::json list = nlohmann::json::parse(stored.toStdString(), nullptr, false);
  QList<WindowTarget> out;
  if (!list.is_array()) return out;
  for (const auto& item : list)
    if (auto target = fromJson(item)) out << *target;
  return out;
}

void store(const QList<WindowTarget>& targets) {
  nlohmann::json list = nlohmann::json::array();
  for (const WindowTarget& t : targets) list.push_back(toJson(t));
  QSettings().setValue(windowsKey, QByteArray::fromStdString(list.dump()));
}

} // namespace WindowTargets

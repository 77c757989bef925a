/*
 * Checks and unpacks the core's clip data, then decides whether and how it may be pasted.
 * WindowClip::of reads out the fields the window needs and keeps the original JSON beside them;
 * the ClipRules functions work on their arguments alone.
 */
#include "Edit/WindowClip.h"

#include "Edit/RoundAway.h"

#include <cstdint>

namespace {
// A missing key and a value that is not a string both give an empty QString, so a badly typed
// field doesn't throw.
QString textOr(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
} // namespace

std::optional<WindowClip> WindowClip::of(const nlohmann::json& data) {
  if (!data.is_object()) return std::nullopt;
  const auto tables = data.find("tables");
  if (tables == data.end() || !tables->is_array() || tables->empty()) return std::nullopt;
  // The entries are checked before anything is built, because textOr calls find on them as
  // objects; one bad entry rejects the whole clip.
  for (const auto& entry : *tables)
    if (!entry.is_object()) return std::nullopt;
  WindowClip clip;
  clip.wire = data;
  if (const auto p = data.find("project"); p != data.end() && p->is_string())
    clip.project = QString::fromStdString(p->get<std::string>());
  if (const auto c = data.find("cut"); c != data.end() && c->is_boolean()) clip.cut = c->get<bool>();
  clip.c4 = true;
  for (const auto& entry : *tables) {
    clip.tables.append({textOr(entry, "id"), textOr(entry, "name")});
    // One entry of another type, or without a type, makes the whole clip non-C4.
    if (clip.c4 && !textOr(entry, "type").startsWith(QStringLiteral("C4model"))) clip.c4 = false;
  }
  return clip;
}

QStringList WindowClip::ids() const {
  QStringList out;
  for (const auto& t : tables) out.append(t.id);
  return out;
}

QStringList WindowClip::names() const {
  QStringList out;
  for (const auto& t : tables) out.append(t.name);
  return out;
}

namespace ClipRules {

bool sameProject(const std::optional<QString>& clip, const std::optional<QString>& loaded) { return clip == loaded; }

nlohmann::json pastePoint(const std::optional<QPointF>& at) {
  if (!at) return nullptr;
  // The point (10.5, -2.5) becomes [11, -3], as integers rather than JSON floats.
  return nlohmann::json::array({std::int64_t(EditRules::roundAway(at->x())), std::int64_t(EditRules::roundAway(at->y()))});
}

QString pasteOperation(const std::optional<QString>& choice) {
  return choice == QStringLiteral("view") ? QStringLiteral("pasteViews") : QStringLiteral("pasteCopies");
}

bool canPaste(const PasteInputs& in) {
  // The clip pointer is tested first, since the rest of the condition reads through it.
  if (!in.clip || !sameProject(in.clip->project, in.projectId) || !in.canEdit || !in.editing) return false;
  if (!in.clip->c4) return true;
  // A C4 clip needs a shown diagram of a C4 type; other clips pass above even when diagramType is
  // absent.
  return in.diagramType && in.diagramType->startsWith(QStringLiteral("C4model"));
}

} // namespace ClipRules

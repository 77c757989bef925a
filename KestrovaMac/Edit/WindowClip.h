#pragma once
// The window's own clip of model elements: what the core answered to a copy or cut, kept whole so
// that a paste hands it back unchanged. It never reaches the system clipboard.
#include <nlohmann/json.hpp>

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

struct WindowClip {
  struct Entry {
    QString id;
    QString name;
    bool operator==(const Entry&) const = default;
  };

  nlohmann::json wire;
  std::optional<QString> project;
  QList<Entry> tables;
  bool cut = false;
  bool c4 = false;

  // Clip data is an object whose "tables" is a non-empty list of objects; anything else is none.
  static std::optional<WindowClip> of(const nlohmann::json& data);
  QStringList ids() const;
  QStringList names() const;
  bool operator==(const WindowClip&) const = default;
};

namespace ClipRules {

// Two absent identities are the same project.
bool sameProject(const std::optional<QString>& clip, const std::optional<QString>& loaded);
// The paste place: [x, y] rounded half away from zero, or null for the core's choice.
nlohmann::json pastePoint(const std::optional<QPointF>& at);
// "pasteViews" only for the exact choice "view".
QString pasteOperation(const std::optional<QString>& choice);

struct PasteInputs {
  const WindowClip* clip = nullptr;
  std::optional<QString> projectId;
  bool canEdit = false;
  bool editing = false;
  // The shown scene's diagram type; none without a scene.
  std::optional<QString> diagramType;
};
bool canPaste(const PasteInputs& in);

} // namespace ClipRules

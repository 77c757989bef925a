#pragma once
// The edit pipeline's plain rules: why an edit is refused, the working copy's file name, the two
// members of a server answer the pipeline reads, and the create requests of the drawing tools.
#include "Edit/OpenedProject.h"
#include "Edit/ToolState.h"

#include "Canvas/DiagramState.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace EditRules {

// The inputs of the refusal text, in the order they are tested.
struct Admission {
  bool signedIn = false;
  bool readOnlyCopy = false;
  bool mayEdit = false;
};
// The reason shown when an edit is refused.
QString notEditable(const Admission& admission);
QString uploadingNotice();

// The name the working copy of a project is uploaded under.
QString scratchName(const OpenedProject& opened);

// What the pipeline reads of a server answer (the reply's data).
struct Answer {
  std::optional<std::int64_t> revision; // an integer "revision"
  bool change = false;                   // "change" present and not null
  static Answer of(const QByteArray& bytes);
};

// The core's create request for one tool event; none when the event makes nothing with that tool.
std::optional<nlohmann::json> createRequest(const ToolEvent& event, const ToolState& tool);
// A connection's request once its ends are known.
nlohmann::json connectRequest(const ToolState& tool, const QString& from, const QString& to, const QPointF& at);
nlohmann::json point(const QPointF& p);

// Shape or element ids as the core takes them: a JSON array, and that array's text (none when the
// writer refuses the ids).
nlohmann::json idArray(const QStringList& ids);
std::optional<QString> idText(const QStringList& ids);

} // namespace EditRules

#pragma once
// The window model's rules as plain functions: layout widths, scene keys, rights, the first
// diagram, file names, themes and the small arithmetic of insertion and printing.
#include "Window/DiagramColors.h"
#include "Edit/OpenedProject.h"
#include "Edit/RoundAway.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace WindowRules {

// A stored column width: absent or 0 gives the default, anything else is clamped to lo ... hi.
double columnWidth(const QVariant& stored, double fallback, double lo, double hi);

// The drawing options' cache key: the three colour choices and "true"/"false" for comments.
QString colorsKey(const DiagramColors& colors, bool comments);
// A scene's (or thumbnail's) key: diagram id, "true"/"false" for dark, and the colours key.
QString sceneKey(const QString& diagram, bool dark, const QString& colorsKey);

// The rights rule: nothing without a project; a past revision grants only view, print and
// saveOwn; a project without server revision grants everything; otherwise the access list.
bool may(const OpenedProject* opened, bool pastShown, const QString& right);

// The diagram to show first: the pending one if the project has it, else the first ER diagram
// with shapes, else the first diagram, else none.
std::optional<QString> firstDiagram(const QList<CoreEngine::DiagramInfo>& diagrams,
                                    const std::optional<QString>& pending);

// Every run of \ / : * ? " < > | becomes one "_".
QString safeFileName(const QString& name);

enum class FileKind { kest, erwin, project };
// By the extension, in any case: .kest, .erwin, anything else a project file.
FileKind fileKind(const QString& path);
// The last path component without its extension (the file's own name, not cleaned).
QString baseName(const QString& path);

// "past:" + id + "@r" + revision.
QString pastId(const QString& projectId, std::int64_t revision);
// "new:" + the name with blanks and tabs trimmed from both ends.
QString newProjectId(const QString& name);
// The upload name of a past revision: "{name} (r{revision})".
QString pastUploadName(const QString& name, std::int64_t revision);

// system → light → dark → system; any other text → system.
QString nextTheme(const QString& theme);
// "light" or "dark"; none follows the system.
std::optional<QString> colorScheme(const QString& theme);

// Halves away from zero (the edit layer's rule).
using EditRules::roundAway;
// The scene point under the centre of the canvas's visible rectangle.
QPointF visibleCentre(const QRectF& box, const QRectF& seen, double scale, double tx, double ty);
// Where a new box of `size` centred on `point` lies clear of `taken` (with a small gap): the point
// itself, else the first free step down and to the right; the point when none of 8 steps (in view) is free.
QPointF freeCentre(QPointF point, QSizeF size, const std::vector<QRectF>& taken);

// A print job fits the whole box on one page, landscape when it is wider than high.
bool printsLandscape(const QRectF& box);

// Files read whole into memory stop at this size.
inline constexpr qint64 maxProjectFileBytes = 512LL * 1024 * 1024;

} // namespace WindowRules

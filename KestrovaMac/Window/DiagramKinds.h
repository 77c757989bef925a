#pragma once
// The sixteen diagram types of the core with their labels and icons, and the grouping of a project's
// diagrams by type or by model path that the diagram list and the window's diagram order share.
#include "Bridge/CoreEngine.h"

#include <QList>
#include <QString>

namespace DiagramKinds {

struct Kind {
  QString type;
  QString name;
};

// In table order: the order of the type groups. Labels are translated once, on first use.
const QList<Kind>& types();
// The label of a type; an unknown type is its own label.
QString typeName(const QString& type);
// The symbol name of a type's icon, by exact match; "doc.richtext" for any type without its own.
QString icon(const QString& type);

struct Group {
  QString key; // "type:" + type, or "model:" + path
  QString label;
  QList<CoreEngine::DiagramInfo> diagrams; // never empty, in input order
};
// By model: the top level ("model:", "최상위") first, then the paths in code-point order. By type:
// the table's order, then unknown types in code-point order.
QList<Group> groups(const QList<CoreEngine::DiagramInfo>& diagrams, bool byModel);

} // namespace DiagramKinds

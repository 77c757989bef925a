#pragma once
// The navigator's plain rules: symbols by element type, row help texts, which rows may be deleted
// and the find section headers. Views and tests call them without widgets.
#include "Bridge/CoreEngine.h"
#include "KestrovaServer/ProjectItem.h"
#include "Edit/OpenedProject.h"
#include "Window/RecentFile.h"

#include <QString>

#include <optional>
#include <vector>

namespace NavigatorRules {

// The symbol of an element type, by exact comparison; "circle.dashed" for anything unknown.
QString icon(const QString& type);
// "{label} — {count}개" for a group row, "{label} · {type}" for an element row (the stored type as
// it stands, so that a table's column count never reads as a number of its folder's kind).
QString treeHelp(const CoreEngine::TreeRow& row);
bool expandable(const CoreEngine::TreeRow& row);
// No children in the tree and no diagram of the open project inside it.
bool emptyRow(const CoreEngine::TreeRow& row, const std::optional<OpenedProject>& opened);
// "빈 모델 삭제" / "빈 패키지 삭제" for the rows that offer the delete item; none for the others.
std::optional<QString> deleteLabel(const CoreEngine::TreeRow& row);
QString deleteHelp(bool empty);

QString diagramsHeader(const CoreEngine::Found& found);
QString elementsHeader(const CoreEngine::Found& found);
QString elementPath(const CoreEngine::Found::Element& element);
QString elementHelp(const CoreEngine::Found::Element& element);

// The location line under a recent entry's name.
QString caption(const RecentFile& entry, const std::vector<ProjectItem>& ownProjects);
// Empty filter, or the name or detail contains it (case-insensitive, as typed).
bool matches(const RecentFile& entry, const QString& filter);
// The kind's symbol: "icloud", "person.2" or "doc".
QString kindSymbol(RecentFile::Kind kind);

} // namespace NavigatorRules

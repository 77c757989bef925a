#pragma once
// The diagram colours choices (areas, tables with views and classes, other shapes), as the
// toolbar's menu with three sections and as the diagram menu's three choice submenus. Choosing a
// row reads the account's current colours and replaces only that field.
#include "Window/DiagramColors.h"

#include <QString>

class QMenu;
class WindowAccount;

namespace DiagramColorsMenu {

enum class Field { areas, tables, others };

// The rows of a field: tag and source text.
QList<std::pair<QString, QString>> rows(Field field);
// The colours with one field set to the tag.
DiagramColors with(DiagramColors colors, Field field, const QString& tag);
// Adds the field's rows as checkable actions, `current` ticked (none when it matches no row).
void addRows(QMenu& menu, Field field, const QString& current, WindowAccount& account);
// The toolbar's menu: three sections with headers, replacing what the menu held (rows and their
// groups), so that it can be filled again each time it opens.
void fillToolbarMenu(QMenu& menu, WindowAccount& account);

} // namespace DiagramColorsMenu

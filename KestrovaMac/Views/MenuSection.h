#pragma once
// A titled section of a menu, shown whole. A menu measures its items but not its section titles,
// and cut a title longer than its items.
#include <QString>

class QMenu;

namespace MenuSection {

// Adds the section and widens the menu to its title.
void add(QMenu& menu, const QString& title);
// The width a menu needs for a section's title.
int width(const QMenu& menu, const QString& title);

} // namespace MenuSection

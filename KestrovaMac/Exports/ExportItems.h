#pragma once
// The content of an export menu, shared by the menu bar, the ribbon's export tile and the diagram
// list's row menu: one diagram as markdown, HTML, SVG or PNG, and for the first two hosts the
// whole project as markdown or HTML. The host gives the menu its title and makes the items afresh
// each time it is drawn.
#include <QString>

#include <optional>

class AppModel;
class QMenu;

namespace ExportItems {

// Adds the items for one diagram to `menu`, acting on `model`; without a diagram they are off.
void add(QMenu& menu, AppModel& model, const std::optional<QString>& diagram);
// The items of the window's own menus: the diagram shown when an item is chosen, then the two
// whole-project items after a divider. The host says whether exports may start (a project open,
// the print right, no export running) and whether a diagram is shown.
void addCurrent(QMenu& menu, AppModel& model, bool ready, bool scene);
// Whether the model's window may start an export now.
bool ready(const AppModel& model);

} // namespace ExportItems

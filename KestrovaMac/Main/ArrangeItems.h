#pragma once
// The arrange menus' own items: the four C4 layouts, and the section that arranges the tables of an
// ER or class diagram around the one selected table. Added to a menu as it is built; they read the
// window model then, and the menu is rebuilt when its flags change.
class AppModel;
class QMenu;

namespace ArrangeItems {

// Four items, each enabled while the window can edit, is in edit mode and the diagram can be
// arranged with its elements; the radial one centres on the chosen element when there is one.
void addC4(QMenu& menu, AppModel& model);
// Nothing where tables cannot be arranged; else a section with the two centred layouts, enabled
// with exactly one arrangeable table chosen.
void addCenter(QMenu& menu, AppModel& model);
// The diagram bar's arrange entries: lines alone, then the C4 layouts on a C4 diagram, else the
// tables in layers and the centred section.
void addBarEntries(QMenu& menu, AppModel& model);

} // namespace ArrangeItems

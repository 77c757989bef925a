#include "Views/MenuSection.h"

#include <QFontMetrics>
#include <QMenu>

#include <algorithm>

namespace MenuSection {

int width(const QMenu& menu, const QString& title) {
  QFont bold = menu.font();
  bold.setBold(true); // some styles set section titles in bold: room for either
  return QFontMetrics(bold).horizontalAdvance(title) + 2 * 24;
}

void add(QMenu& menu, const QString& title) {
  menu.addSection(title);
  menu.setMinimumWidth(std::max(menu.minimumWidth(), width(menu, title)));
}

} // namespace MenuSection

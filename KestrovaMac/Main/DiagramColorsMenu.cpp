/*
 * Fills a menu with the colour choices for areas, tables and other shapes, and writes the picked
 * one to the account. fillToolbarMenu empties the menu and adds three sections through addRows,
 * which takes its choices from rows and ticks the current one. A click goes through with, which
 * changes one field of the account's present colours and leaves the other two alone.
 */
#include "Main/DiagramColorsMenu.h"

#include "Views/MenuSection.h"

#include "Window/WindowAccount.h"

#include "KestrovaServer/Words.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace DiagramColorsMenu {

// The tag is what gets stored and compared; the text is still untranslated here and goes through L
// in addRows.
QList<std::pair<QString, QString>> rows(Field field) {
  QList<std::pair<QString, QString>> out = {{QStringLiteral("adapt"), QStringLiteral("테마에 맞춤")},
                                            {QStringLiteral("original"), QStringLiteral("원본 색")}};
  if (field == Field::areas) out.append({QStringLiteral("hidden"), QStringLiteral("숨김")});
  return out;
}

// Works on its own copy, so the caller's colours stay as they were.
DiagramColors with(DiagramColors colors, Field field, const QString& tag) {
  switch (field) {
  case Field::areas: colors.areas = tag; break;
  case Field::tables: colors.tables = tag; break;
  case Field::others: colors.others = tag; break;
  }
  return colors;
}

// Returns a reference into `c`, which must therefore outlive the result; fillToolbarMenu keeps its
// copy until the last section is added.
static const QString& valueOf(const DiagramColors& c, Field field) {
  return field == Field::areas ? c.areas : field == Field::tables ? c.tables : c.others;
}

void addRows(QMenu& menu, Field field, const QString& current, WindowAccount& account) {
  auto* group = new QActionGroup(&menu);
  // Optional exclusion lets a group have no tick, as when `current` matches none of the rows.
  // Clicking the ticked row clears its tick but still triggers, so the same tag is set again.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  QPointer<WindowAccount> acc(&account);
  for (const auto& [tag, text] : rows(field)) {
    QAction* a = menu.addAction(L(text));
    a->setCheckable(true);
    a->setChecked(tag == current);
    a->setActionGroup(group);
    a->setData(tag);
    // The menu's own name is the prefix, so it must be set before the rows are added: a menu named
    // "colors" gives "colors.adapt".
    a->setObjectName(menu.objectName() + QLatin1Char('.') + tag);
    QObject::connect(a, &QAction::triggered, &menu, [acc, field, tag = tag] {
      // The account's colours as they are now, not as the menu was built.
      if (acc) acc->setColors(with(acc->colors(), field, tag));
    });
  }
}

void fillToolbarMenu(QMenu& menu, WindowAccount& account) {
  // Filled again each time it opens: the rows' groups go with the rows, or every opening would
  // leave three behind.
  qDeleteAll(menu.findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly));
  menu.clear();
  const DiagramColors c = account.colors();
  const std::pair<Field, const char*> sections[] = {{Field::areas, "영역(묶음 상자)"},
                                                     {Field::tables, "테이블 · 뷰 · 클래스"},
                                                     {Field::others, "그 밖의 도형"}};
  for (const auto& [field, header] : sections) {
    MenuSection::add(menu, L(QString::fromUtf8(header)));
    addRows(menu, field, valueOf(c, field), account);
  }
}

} // namespace DiagramColorsMenu

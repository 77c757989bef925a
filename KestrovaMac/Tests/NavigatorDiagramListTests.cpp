// The diagram-list column on the real core's sample project: a section per kind with its count,
// choosing a row shows that diagram and the shown diagram's row follows the window, the filter
// narrows the rows, and its « folds the column.
#include "CommandTestSupport.h"

#include "Navigator/DiagramList.h"
#include "Views/FoldedColumn.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace CommandTest;

TEST(NavigatorDiagramList, FilterMatchesNameKindLabelKindAndPath) {
  const struct {
    const char* name;
    const char* type;
    const char* path;
    const char* filter;
    bool kept;
  } cases[] = {{"Orders", "ERDiagram", "", "", true},           {"Orders", "ERDiagram", "", "ord", true},
               {"Orders", "ERDiagram", "", "erd", true},        {"Orders", "ERDiagram", "", "Diagram", true},
               {"Orders", "ERDiagram", "Shop/Sales", "sales", true}, {"Orders", "ERDiagram", "", "zzz", false},
               {"Orders", "ERDiagram", "", " ", false}};
  for (const auto& c : cases)
    EXPECT_EQ(DiagramList::matches(QString::fromUtf8(c.name), QString::fromUtf8(c.type), QString::fromUtf8(c.path),
                                   QString::fromUtf8(c.filter)),
              c.kept)
        << c.filter;
}

TEST_F(Window, TheDiagramListShowsChoosesFollowsAndFolds) {
  ASSERT_GE(m->opened()->diagrams.size(), 2);
  DiagramList list(*m);
  list.resize(300, 600);
  list.show();
  QTreeWidget* rows = list.list();
  const auto diagramRows = [&] {
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(rows); *it; ++it)
      if ((*it)->data(0, Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("diagram."))) out << *it;
    return out;
  };
  ASSERT_EQ(diagramRows().size(), m->opened()->diagrams.size());
  for (int i = 0; i < rows->topLevelItemCount(); ++i)
    EXPECT_EQ(rows->topLevelItem(i)->text(1), QString::number(rows->topLevelItem(i)->childCount()));

  // A click on another diagram's row shows it; the window's diagram moves the chosen row.
  QTreeWidgetItem* other = nullptr;
  for (QTreeWidgetItem* item : diagramRows())
    if (item->data(0, Qt::AccessibleTextRole).toString() != QStringLiteral("diagram.") + m->diagramId().value_or(QString()))
      other = item;
  ASSERT_TRUE(other);
  const QString otherId = other->data(0, Qt::AccessibleTextRole).toString().mid(8);
  rows->scrollToItem(other);
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(other).center());
  EXPECT_EQ(m->diagramId(), otherId);
  const QString first = m->opened()->diagrams.first().id;
  m->setDiagramId(first);
  ASSERT_TRUE(rows->currentItem());
  EXPECT_EQ(rows->currentItem()->data(0, Qt::AccessibleTextRole).toString(), QStringLiteral("diagram.") + first);
  EXPECT_EQ(m->diagramId(), first) << "following the window never chooses another diagram";

  // The filter keeps the rows it matches; one that matches nothing leaves no section.
  auto* filter = list.findChild<QLineEdit*>(QStringLiteral("filter.diagrams"));
  QTest::keyClicks(filter, QStringLiteral("zzzz"));
  EXPECT_EQ(rows->topLevelItemCount(), 0);
  filter->clear();
  filter->insert(m->opened()->diagrams.first().name); // a name in Korean, as an input method enters it
  bool kept = false;
  for (QTreeWidgetItem* item : diagramRows()) kept |= item->data(0, Qt::AccessibleTextRole).toString() == QStringLiteral("diagram.") + first;
  EXPECT_TRUE(kept);
  filter->clear();
  EXPECT_EQ(diagramRows().size(), m->opened()->diagrams.size());

  list.findChild<FoldColumnButton*>(QStringLiteral("column.list.fold"))->click();
  EXPECT_FALSE(m->listShown());
}

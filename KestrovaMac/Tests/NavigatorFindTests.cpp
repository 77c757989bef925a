// The find tab on the real core: quick typing searches once after the pause, Return at once;
// the two sections; choosing a result shows a diagram or reveals and inspects an element; an
// edit clears the results and keeps the text.
#include "CommandTestSupport.h"

#include "Navigator/FindNavigator.h"
#include "Navigator/NavigatorRules.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace CommandTest;

namespace {

class Find : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    nav = std::make_unique<FindNavigator>(*m);
    nav->resize(300, 600);
    nav->show();
    QTest::qWait(300); // the search a shown tab starts settles before the case begins
    QTRY_COMPARE(nav->searches(), 1);
  }
  // The rows' texts in order; section headers are marked with "# ".
  QStringList shown() const {
    QStringList out;
    for (int i = 0; i < nav->results()->topLevelItemCount(); ++i) {
      const auto* item = nav->results()->topLevelItem(i);
      out << (item->flags() & Qt::ItemIsSelectable ? QString() : QStringLiteral("# ")) + item->text(0);
    }
    return out;
  }
  QTreeWidgetItem* row(const QString& accessible) const {
    for (int i = 0; i < nav->results()->topLevelItemCount(); ++i)
      if (nav->results()->topLevelItem(i)->data(0, Qt::AccessibleTextRole).toString() == accessible)
        return nav->results()->topLevelItem(i);
    return nullptr;
  }
  // Types the text and waits for the answer to it (the answer shown before is for the old text).
  void typeAndWait(const QString& text) {
    QSignalSpy answers(m.get(), &AppModel::foundChanged);
    nav->field()->selectAll();
    QTest::keyClicks(nav->field(), text);
    QTRY_VERIFY(!answers.isEmpty() && m->found());
  }

  std::unique_ptr<FindNavigator> nav;
};

} // namespace

TEST_F(Find, QuickTypingSearchesOnceAndReturnSearchesAtOnce) {
  const int before = nav->searches();
  QSignalSpy answers(m.get(), &AppModel::foundChanged);
  QTest::keyClicks(nav->field(), QStringLiteral("ord"));
  EXPECT_EQ(m->findQuery(), QStringLiteral("ord"));
  QTRY_COMPARE(nav->searches(), before + 1);
  QTRY_COMPARE(answers.size(), 1);
  QTest::qWait(400); // nothing else is pending: no second search follows
  EXPECT_EQ(nav->searches(), before + 1);

  QTest::keyClick(nav->field(), Qt::Key_S);
  QTest::keyClick(nav->field(), Qt::Key_Return);
  EXPECT_EQ(nav->searches(), before + 2); // Return does not wait
  QTRY_COMPARE(nav->searches(), before + 3); // and the wait of the change still ends in a search
}

TEST_F(Find, SectionsAndChoosing) {
  typeAndWait(QStringLiteral("zzqqxx"));
  EXPECT_EQ(shown(), QStringList{QStringLiteral("# ") + NavigatorRules::elementsHeader(*m->found())});
  EXPECT_TRUE(shown().first().endsWith(QStringLiteral(" 0")));

  typeAndWait(QStringLiteral("cust"));
  const auto found = *m->found();
  ASSERT_FALSE(found.elements.isEmpty());
  const QStringList rows = shown();
  if (!found.diagrams.isEmpty()) EXPECT_EQ(rows.first(), QStringLiteral("# ") + NavigatorRules::diagramsHeader(found));
  EXPECT_TRUE(rows.contains(QStringLiteral("# ") + NavigatorRules::elementsHeader(found)));

  // An element drawn on a diagram: its diagram is shown and the element inspected.
  const auto drawn = std::find_if(found.elements.begin(), found.elements.end(), [](const auto& e) { return e.first.has_value(); });
  ASSERT_NE(drawn, found.elements.end());
  m->setInspectorShown(false);
  nav->choose(row(QStringLiteral("find.element.") + drawn->id));
  EXPECT_EQ(m->diagramId(), drawn->first->diagramId);
  EXPECT_EQ(m->inspectedNode(), drawn->id);
  EXPECT_TRUE(m->inspectorShown());
  EXPECT_EQ(row(QStringLiteral("find.element.") + drawn->id)->toolTip(0), NavigatorRules::elementHelp(*drawn));

  if (!found.diagrams.isEmpty()) {
    m->setDiagramId(std::nullopt);
    nav->choose(row(QStringLiteral("find.diagram.") + found.diagrams.first().id));
    EXPECT_EQ(m->diagramId(), found.diagrams.first().id);
  }
}

TEST_F(Find, AnEditClearsTheResultsAndKeepsTheText) {
  typeAndWait(QStringLiteral("o"));
  WindowTest::run(m->changed(true, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  EXPECT_FALSE(m->found());
  EXPECT_EQ(nav->field()->text(), QStringLiteral("o"));
  EXPECT_EQ(nav->results()->topLevelItemCount(), 0);
}

TEST(NavigatorFindRules, HeadersPathsAndHelp) {
  CoreEngine::Found found;
  found.elements.append(CoreEngine::Found::Element{});
  found.more = true;
  EXPECT_EQ(NavigatorRules::elementsHeader(found), QStringLiteral("모델 요소 1+"));
  EXPECT_EQ(NavigatorRules::diagramsHeader(found), QStringLiteral("다이어그램 0"));
  CoreEngine::Found::Element lonely;
  EXPECT_EQ(NavigatorRules::elementPath(lonely), QStringLiteral("최상위"));
  EXPECT_EQ(NavigatorRules::elementHelp(lonely), QStringLiteral("다이어그램에 나오지 않는 요소 — 검사 패널에서 봅니다"));
  lonely.appearances = 2;
  EXPECT_EQ(NavigatorRules::elementHelp(lonely), QStringLiteral("누르면 그 도형으로 — 다이어그램 2곳에 나옴"));
}

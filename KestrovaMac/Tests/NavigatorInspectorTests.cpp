// The inspector on the real core: the empty state, a table's edit block whose name and
// documentation fields run their edits and survive the refresh that follows, the read-only view
// outside edit mode, appearance and property links, and the rules of the tabs over hand-made
// answers (children remainder, notes, missing element or shape).
#include "CommandTestSupport.h"

#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Forms/InspectorPanel.h"

#include <QLabel>

#include <algorithm>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace CommandTest;

namespace {

// Checks the inspector panel by driving the window model and reading back the widgets that a user
// would see. Answers come in two ways: inspectTable picks a node and waits for the core's
// inspection, while made() builds an answer that a test hands to the model with setInspected.
// Either way the state goes in through the model, which the panel was built on, and the tests then
// look for labels and named controls. The tests therefore set the tab, the pick or the answer
// first and read the panel afterwards.
class Inspector : public Window {
protected:
  void SetUp() override {
    // The base setup comes first, since showFirst and the panel below already work on the window
    // model.
    Window::SetUp();
    diagram = showFirst("ERDiagram");
    panel = std::make_unique<InspectorPanel>(*m);
    panel->resize(320, 700);
    panel->show();
  }
  // Returns the table's id, or an empty string after recording a failure. ADD_FAILURE is used
  // because gtest's ASSERT macros return without a value and so cannot stand in a function that
  // returns one.
  QString inspectTable() {
    const auto table = element("customer", "DBTable");
    if (!table) {
      ADD_FAILURE() << "no table";
      return {};
    }
    m->setInspectedNode(table->id);
    WindowTest::run(m->inspect());
    return table->id;
  }
  // Collects the non-empty labels that would show if the panel does. isVisibleTo leaves out labels
  // on a hidden page, so a text missing here may still exist in the widget tree.
  QStringList texts() const {
    QStringList out;
    for (const QLabel* l : panel->findChildren<QLabel*>())
      if (l->isVisibleTo(panel.get()) && !l->text().isEmpty()) out << l->text();
    return out;
  }
  template <class T>
  T* named(const QString& name) const {
    // Null stands both for a widget that does not exist and for one that is hidden, so
    // EXPECT_FALSE(named...) accepts either.
    T* w = panel->findChild<T*>(name);
    return w && w->isVisibleTo(panel.get()) ? w : nullptr;
  }
  // A hand-made answer for the rules that do not need the core.
  static CoreEngine::Inspected made(const QString& type, int children, int childCount) {
    CoreEngine::Inspected out;
    CoreEngine::Inspected::Element e;
    e.id = QStringLiteral("E1");
    e.title = QStringLiteral("Thing");
    e.type = type;
    e.renamable = true;
    // Set apart from the child list, so that an answer can count more children than it carries:
    // made(type, 3, 10) lists C0, C1 and C2 but claims 10.
    e.childCount = childCount;
    for (int i = 0; i < children; ++i)
      e.children << CoreEngine::Inspected::Child{QStringLiteral("C%1").arg(i), QStringLiteral("child %1").arg(i), QStringLiteral("DBColumn")};
    out.element = e;
    return out;
  }

  QString diagram;
  std::unique_ptr<InspectorPanel> panel;
};

} // namespace

TEST_F(Inspector, NothingInspectedShowsTheHintOnEveryTab) {
  for (const auto tab : {AppModel::InspectorTab::element, AppModel::InspectorTab::shape}) {
    m->setInspectorTab(tab);
    m->setInspected(std::nullopt);
    EXPECT_TRUE(named<QLabel>(QStringLiteral("inspector.empty")));
    // An answer with neither element nor shape must give the same hint as no answer at all.
    m->setInspected(CoreEngine::Inspected{});
    EXPECT_TRUE(named<QLabel>(QStringLiteral("inspector.empty")));
  }
}

TEST_F(Inspector, TheNameFieldRenamesAndSurvivesTheRefresh) {
  const QString id = inspectTable();
  EXPECT_TRUE(texts().contains(QStringLiteral("customer")));
  // The pointer is kept to compare after the refresh. A rebuilt field would lose the focus and any
  // text being typed.
  CommitField* name = panel->nameField();
  ASSERT_TRUE(name && name->isVisibleTo(panel.get()));
  EXPECT_EQ(name->field()->text(), QStringLiteral("customer"));
  ASSERT_TRUE(panel->docField());

  name->field()->setFocus();
  // The blanks around the name are there to show that they are trimmed: the edit below must carry
  // "client".
  name->field()->setText(QStringLiteral(" client "));
  QTest::keyClick(name->field(), Qt::Key_Return);
  // The edit is awaited, not expected at once. The check for an empty list has to stand before
  // back(), which needs at least one entry.
  QTRY_VERIFY(!ran.empty() && ran.back().op == QStringLiteral("renameNode"));
  EXPECT_EQ(ran.back().args, nlohmann::json({id.toStdString(), "client"}));
  // The edit has to settle before the node is inspected again, or the answer could still hold the
  // old name.
  WindowTest::run(m->edits.settled());
  WindowTest::run(m->inspect());
  EXPECT_EQ(panel->nameField(), name); // the same element keeps its fields
  EXPECT_TRUE(texts().contains(QStringLiteral("client")));

  // Counted before the click, so that the wait is for exactly one further edit and the rename
  // already in the list is not taken for it.
  const auto edits = ran.size();
  panel->docField()->editor()->setPlainText(QStringLiteral("Who buys."));
  panel->docField()->applyButton()->click();
  QTRY_COMPARE(ran.size(), edits + 1);
  EXPECT_EQ(ran.back().op, QStringLiteral("setDocumentation"));
  EXPECT_EQ(ran.back().args, nlohmann::json({id.toStdString(), "Who buys."}));

  // Outside edit mode: no edit block, the documentation read-only.
  WindowTest::run(m->edits.settled());
  WindowTest::run(m->inspect());
  m->setEditing(false);
  EXPECT_FALSE(named<QLineEdit>(QStringLiteral("inspector.name")));
  EXPECT_TRUE(texts().contains(QStringLiteral("Who buys.")));
}

TEST_F(Inspector, AppearanceAndPropertyLinksMove) {
  inspectTable();
  // A copy of the element, because the clicks below change the model while the appearance and the
  // property loop still refer to it.
  const auto element = m->inspected()->element;
  ASSERT_TRUE(element && !element->appearances.isEmpty());
  m->setInspectorTab(AppModel::InspectorTab::diagrams);
  const auto& at = element->appearances.first();
  auto* row = named<QPushButton>(QStringLiteral("inspector.appearance.") + at.shapeId);
  ASSERT_TRUE(row);
  // The row names the diagram's kind as people read it, beside the kind's icon.
  QStringList rowTexts;
  for (const QLabel* l : row->findChildren<QLabel*>()) rowTexts << l->text();
  EXPECT_EQ(at.type, QStringLiteral("ERDiagram"));
  EXPECT_TRUE(rowTexts.contains(QStringLiteral("ERD"))) << rowTexts.join(QLatin1Char('|')).toStdString();
  EXPECT_FALSE(rowTexts.contains(at.type));
  const auto* icon = row->findChild<QLabel*>(QStringLiteral("link.icon"));
  ASSERT_TRUE(icon);
  EXPECT_FALSE(icon->pixmap().isNull());
  // The diagram is cleared first: the table may appear on the diagram already shown, and then the
  // check below would hold without the click doing anything.
  m->setDiagramId(std::nullopt);
  row->click();
  EXPECT_EQ(m->diagramId(), at.diagramId);

  m->setInspectorTab(AppModel::InspectorTab::properties);
  EXPECT_TRUE(texts().contains(QStringLiteral("속성 %1").arg(element->props.size())));
  // Follows the first property that points to a node and stops there, as the click moves the
  // inspection away from this element.
  for (const auto& value : element->props)
    if (value.node) {
      auto* link = named<QPushButton>(QStringLiteral("inspector.prop.") + value.key);
      ASSERT_TRUE(link) << value.key.toStdString();
      link->click();
      EXPECT_EQ(m->inspectedNode(), value.node);
      break;
    }
}

TEST_F(Inspector, TabRulesOverMadeAnswers) {
  // Three children carried out of ten counted: the heading gives 10 and the remainder line gives
  // 10 - 3 = 7.
  m->setInspected(made(QStringLiteral("DBTable"), 3, 10));
  EXPECT_TRUE(texts().contains(QStringLiteral("하위 요소 10")));
  EXPECT_TRUE(texts().contains(QStringLiteral("… 7개 더")));
  ASSERT_TRUE(named<QPushButton>(QStringLiteral("inspector.child.C1")));
  named<QPushButton>(QStringLiteral("inspector.child.C1"))->click();
  EXPECT_EQ(m->inspectedNode(), QStringLiteral("C1"));

  // A count without a single listed child brings no heading, even though the count is 5.
  m->setInspected(made(QStringLiteral("DBTable"), 0, 5));
  EXPECT_FALSE(texts().contains(QStringLiteral("하위 요소 5")));

  // made() marks the element as renamable, so it is the NOTE type that takes the name field away
  // here.
  m->setInspected(made(QStringLiteral("NOTE"), 0, 0));
  EXPECT_FALSE(named<QLineEdit>(QStringLiteral("inspector.name")));
  EXPECT_TRUE(texts().contains(QStringLiteral("메모 내용")));

  m->setInspectorTab(AppModel::InspectorTab::shape);
  EXPECT_TRUE(texts().contains(QStringLiteral("그림에서 도형을 고르면 그 도형의 속성이 나옵니다.")));
  CoreEngine::Inspected shapeOnly;
  shapeOnly.shape = CoreEngine::Inspected::Shape{QStringLiteral("S1"), QStringLiteral("Rect"), {}};
  m->setInspected(shapeOnly);
  // The stored type and the shape's id are no words to show; they stay within reach as the tip.
  EXPECT_FALSE(texts().contains(QStringLiteral("Rect · S1")));
  // Searches the labels whether visible or not, and by tip instead of text, so texts() would not
  // do.
  const auto labels = panel->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->toolTip() == QStringLiteral("Rect · S1"); }));
  // The answer still has a shape but no element, so the diagrams tab says that there is no model
  // element behind it.
  m->setInspectorTab(AppModel::InspectorTab::diagrams);
  EXPECT_TRUE(texts().contains(QStringLiteral("모델 요소가 없는 도형입니다.")));
}

TEST_F(Inspector, OnlyTheNewestPickLandsWhenAnswersOverlap) {
  // A table picked, then an attribute before the table's answers are in: the table's columns and
  // form, answered later, must not land over the attribute.
  const auto table = element("customer", "DBTable");
  std::optional<QString> attribute;
  // The attribute's id is read from the server's own model. The loop does not stop at a match, so
  // with several the last one visited is used.
  for (const auto& [id, e] : server->model().elements.rows())
    if (kestrova::text(e, "type") == "Attribute" && kestrova::text(e, "name") == "email") attribute = QString::fromStdString(id);
  ASSERT_TRUE(table && attribute);
  m->setInspectedNode(table->id);
  auto first = m->inspect();
  m->setInspectedNode(*attribute);
  WindowTest::run(m->inspect());
  // The table's inspection is completed last on purpose. Run before the attribute's, it would not
  // be a late answer and the overlap would go untested.
  WindowTest::run(std::move(first));
  ASSERT_TRUE(m->inspected() && m->inspected()->element);
  EXPECT_EQ(m->inspected()->element->id, *attribute);
  EXPECT_FALSE(m->columnsOf().has_value()) << "the table's columns landed over the attribute";
  ASSERT_TRUE(m->form().has_value());
  // Searching the form's JSON text for the attribute's id keeps the check free of where in the
  // form that id stands.
  EXPECT_NE(JSONValue(*m->form()).any().dump().find(attribute->toStdString()), std::string::npos)
      << JSONValue(*m->form()).any().dump();
}

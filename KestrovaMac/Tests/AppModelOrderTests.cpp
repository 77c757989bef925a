// The order of a project's diagrams (grouped by type or by model path) and the previous and next
// diagram commands that step through it; Option-Shift-O on the real core: a new operation on a
// class or an interface, the OpenAPI import sheet otherwise.
#include "CommandTestSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "Main/AppCommands.h"
#include "Main/MainHooks.h"
#include "Window/DiagramKinds.h"

#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>

using namespace CommandTest;

namespace {

CoreEngine::DiagramInfo diagram(const char* id, const char* type, const char* path = "") {
  CoreEngine::DiagramInfo d;
  d.id = QString::fromUtf8(id);
  d.type = QString::fromUtf8(type);
  d.path = QString::fromUtf8(path);
  return d;
}

QStringList keysOf(const QList<DiagramKinds::Group>& groups) {
  QStringList out;
  for (const auto& g : groups) out << g.key;
  return out;
}

QStringList idsOf(const QList<CoreEngine::DiagramInfo>& diagrams) {
  QStringList out;
  for (const auto& d : diagrams) out << d.id;
  return out;
}

} // namespace

TEST(DiagramKinds, GroupsByTypeAndByModel) {
  struct Case {
    const char* what;
    QList<CoreEngine::DiagramInfo> input;
    bool byModel;
    QStringList keys;
    QStringList ids; // the groups' diagrams joined
  };
  const Case cases[] = {
      {"table order, then unknown types by code point",
       {diagram("s", "StateDiagram"), diagram("z", "Zeta"), diagram("e", "ERDiagram"), diagram("a", "Alpha")},
       false,
       {"type:ERDiagram", "type:StateDiagram", "type:Alpha", "type:Zeta"},
       {"e", "s", "a", "z"}},
      {"a type keeps its diagrams in input order",
       {diagram("c1", "ClassDiagram"), diagram("e1", "ERDiagram"), diagram("c2", "ClassDiagram")},
       false,
       {"type:ERDiagram", "type:ClassDiagram"},
       {"e1", "c1", "c2"}},
      {"top level first, upper case before lower case",
       {diagram("b", "ERDiagram", "b"), diagram("A", "ERDiagram", "A"), diagram("top", "ERDiagram", "")},
       true,
       {"model:", "model:A", "model:b"},
       {"top", "A", "b"}},
      {"a path keeps its diagrams in input order",
       {diagram("d1", "ERDiagram", "x"), diagram("d2", "ClassDiagram", "y"), diagram("d3", "StateDiagram", "x")},
       true,
       {"model:x", "model:y"},
       {"d1", "d3", "d2"}},
      {"all at the top level", {diagram("p", "ERDiagram"), diagram("q", "Zeta")}, true, {"model:"}, {"p", "q"}},
      {"nothing by type", {}, false, {}, {}},
      {"nothing by model", {}, true, {}, {}},
  };
  for (const auto& c : cases) {
    const auto groups = DiagramKinds::groups(c.input, c.byModel);
    EXPECT_EQ(keysOf(groups), c.keys) << c.what;
    QList<CoreEngine::DiagramInfo> joined;
    for (const auto& g : groups) {
      EXPECT_FALSE(g.diagrams.isEmpty()) << c.what;
      joined += g.diagrams;
    }
    EXPECT_EQ(idsOf(joined), c.ids) << c.what;
  }

  const auto byModel = DiagramKinds::groups({diagram("t", "ERDiagram"), diagram("m", "ERDiagram", "shop/orders")}, true);
  ASSERT_EQ(byModel.size(), 2);
  EXPECT_EQ(byModel[0].label, QStringLiteral("최상위"));
  EXPECT_EQ(byModel[1].label, QStringLiteral("shop/orders"));
  const auto byType = DiagramKinds::groups({diagram("e", "ERDiagram"), diagram("s", "StateDiagram"), diagram("x", "")}, false);
  ASSERT_EQ(byType.size(), 3);
  EXPECT_EQ(byType[0].label, QStringLiteral("ERD"));
  EXPECT_EQ(byType[1].label, QStringLiteral("상태 머신"));
  EXPECT_EQ(byType[2].key, QStringLiteral("type:"));
  EXPECT_EQ(byType[2].label, QString()); // an unknown type, the empty one too, is its own label

  EXPECT_EQ(DiagramKinds::types().size(), 16);
  EXPECT_EQ(DiagramKinds::typeName(QStringLiteral("DocumentationCabinet")), QStringLiteral("문서함"));
  EXPECT_EQ(DiagramKinds::typeName(QStringLiteral("erdiagram")), QStringLiteral("erdiagram"));
}

namespace {

// The sample project open in a window, and the menu bar built over it.
class DiagramOrder : public Window {
protected:
  // Runs a menu item of a freshly built bar, as the shortcut would.
  void trigger(const char* id) {
    QMenuBar bar;
    QWidget host;
    AppCommands::build(bar, *m, m->menuFlags(), hooks, &host);
    auto* action = bar.findChild<QAction*>(QString::fromLatin1(id));
    ASSERT_TRUE(action) << id;
    ASSERT_TRUE(action->isEnabled()) << id;
    action->trigger();
  }
  MainHooks hooks;
};

} // namespace

TEST_F(DiagramOrder, PreviousAndNextFollowTheListOrderWithoutWrapping) {
  const auto& diagrams = m->opened()->diagrams;
  ASSERT_GE(diagrams.size(), 3);
  for (const bool byModel : {false, true}) {
    m->setListByModel(byModel);
    const auto ordered = m->orderedDiagrams();
    QList<CoreEngine::DiagramInfo> want;
    for (const auto& g : DiagramKinds::groups(diagrams, byModel)) want += g.diagrams;
    EXPECT_EQ(idsOf(ordered), idsOf(want)) << byModel;
    ASSERT_EQ(ordered.size(), diagrams.size());

    // From the first to the last and no further, then back to the first and no further.
    m->setDiagramId(ordered.front().id);
    QStringList walked{*m->diagramId()};
    for (qsizetype i = 0; i < ordered.size(); ++i) {
      trigger("diagram.next");
      walked << *m->diagramId();
    }
    QStringList forth = idsOf(ordered);
    forth << ordered.back().id;
    EXPECT_EQ(walked, forth) << byModel;
    for (qsizetype i = 0; i < ordered.size(); ++i) trigger("diagram.previous");
    EXPECT_EQ(m->diagramId(), ordered.front().id) << byModel;

    // A diagram that is not in the list counts as the first.
    m->setDiagramId(QStringLiteral("gone"));
    trigger("diagram.next");
    EXPECT_EQ(m->diagramId(), ordered[1].id) << byModel;
    m->setDiagramId(QStringLiteral("gone"));
    trigger("diagram.previous");
    EXPECT_EQ(m->diagramId(), ordered.front().id) << byModel;
  }
  // The two groupings differ on the sample, so the test above tells them apart.
  m->setListByModel(false);
  const auto byType = idsOf(m->orderedDiagrams());
  m->setListByModel(true);
  EXPECT_NE(idsOf(m->orderedDiagrams()), byType);

  WindowTest::run(m->closeProject());
  EXPECT_TRUE(m->orderedDiagrams().isEmpty());
}

namespace {

class OptionShiftO : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    m->commandHooks.inlineEditor = [this](const JSONValue::Object& form, const QList<CoreEngine::Columns::TypeOption>&,
                                          std::function<void()>) -> QWidget* {
      forms.append(form);
      return new QLineEdit;
    };
  }
  // Shows the diagram of the element's first shape on a canvas; the shape's id.
  QString select(const char* name, const char* type) {
    const auto found = element(name, type);
    if (!found || !found->first) {
      ADD_FAILURE() << "no shape of " << name;
      return {};
    }
    m->setDiagramId(found->first->diagramId);
    WindowTest::run(m->show(found->first->diagramId, false));
    canvas = std::make_unique<DiagramCanvas>(m->scene());
    canvas->editable = true;
    canvas->resize(1000, 800);
    canvas->show();
    m->canvasReady(canvas.get());
    m->setSelectedShape(found->first->shapeId);
    return found->first->shapeId;
  }
  // Waits for the in-place editor, which opens after the edit in a task of its own.
  void settle() {
    for (int i = 0; i < 200 && forms.isEmpty(); ++i) WindowTest::run(QCoro::sleepFor(std::chrono::milliseconds(5)));
  }
  QList<JSONValue::Object> forms;
  std::unique_ptr<DiagramCanvas> canvas;
};

} // namespace

TEST_F(OptionShiftO, AddsAnOperationToAClassOrAnInterfaceAndOtherwiseAsksForAnImport) {
  struct Case {
    const char* name;
    const char* type;
    bool adds;
  } cases[] = {{"Invoice", "Class", true}, {"Payable", "Interface", true}, {"customer", "DBTable", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ran.clear();
    forms.clear();
    m->setDialog(std::nullopt);
    select(c.name, c.type);
    WindowTest::run(m->optionShiftO());
    if (c.adds) {
      ASSERT_EQ(ran.size(), 1u);
      EXPECT_EQ(ran[0].op, QStringLiteral("addOperation"));
      EXPECT_EQ(m->dialog(), std::nullopt);
      settle();
      ASSERT_EQ(forms.size(), 1);
      const QString* kind = forms[0].at(QStringLiteral("kind")).string();
      ASSERT_TRUE(kind);
      EXPECT_EQ(*kind, QStringLiteral("operation"));
      const auto* editor = canvas->findChild<QFrame*>(QStringLiteral("diagram.inline"));
      ASSERT_TRUE(editor) << "the new operation's editor is on the canvas";
      EXPECT_TRUE(editor->isVisible());
    } else {
      EXPECT_TRUE(ran.empty());
      EXPECT_EQ(m->dialog(), QStringLiteral("importApi"));
    }
  }

  // Nothing selected, or a class outside edit mode: the import sheet, no edit.
  const QString invoice = select("Invoice", "Class");
  for (const bool editing : {true, false}) {
    ran.clear();
    m->setDialog(std::nullopt);
    m->setEditing(editing);
    m->setSelectedShape(editing ? std::nullopt : std::optional<QString>(invoice));
    WindowTest::run(m->optionShiftO());
    EXPECT_TRUE(ran.empty()) << editing;
    EXPECT_EQ(m->dialog(), QStringLiteral("importApi")) << editing;
  }
}

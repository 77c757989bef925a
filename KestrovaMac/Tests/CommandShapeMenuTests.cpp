// The shape context menu's actions on the real core: local steering (format sheet, inspector,
// arrangement) and the edits of sequence diagrams.
#include "CommandTestSupport.h"

using namespace CommandTest;

namespace {
class ShapeMenu : public Window {};
// Builds the string array that a shape action takes as its "shapes" argument, reading the items as
// UTF-8.
JSONValue texts(std::initializer_list<const char*> items) {
  JSONValue::Array out;
  for (const char* item : items) out.push_back(JSONValue(QString::fromUtf8(item)));
  return JSONValue(out);
}
} // namespace

TEST_F(ShapeMenu, LocalActionsSteerTheWindow) {
  showFirst("ERDiagram");
  const auto customer = element("customer", "DBTable");
  ASSERT_TRUE(customer && customer->first);
  const QString shapeId = customer->first->shapeId;
  const auto menu = m->shapeMenu(shapeId);
  ASSERT_TRUE(menu);
  ASSERT_TRUE(menu->count(QStringLiteral("node")));
  // The menu is asked for by shape id, but its "node" entry names the element behind that shape.
  EXPECT_EQ(*menu->at(QStringLiteral("node")).string(), customer->id);

  WindowTest::run(m->shapeAction(QStringLiteral("format"), shapeId, {{QStringLiteral("shapes"), texts({"a", "b"})}}));
  EXPECT_EQ(m->dialog(), QStringLiteral("format:a,b"));
  // A "shapes" value that is not an array, here the number 2, falls back to the shape the menu was
  // opened on.
  WindowTest::run(m->shapeAction(QStringLiteral("format"), shapeId, {{QStringLiteral("shapes"), JSONValue(2.0)}}));
  EXPECT_EQ(m->dialog(), QStringLiteral("format:") + shapeId);

  std::vector<std::tuple<QString, std::optional<QString>, QString>> arranged;
  // Recording the call instead of arranging leaves the diagram as it was. With no arguments the
  // action must fill in its own defaults: "lines", no centre and "layered".
  m->arrange = [&](QString mode, std::optional<QString> center, QString layout) -> QCoro::Task<void> {
    arranged.emplace_back(mode, center, layout);
    co_return;
  };
  WindowTest::run(m->shapeAction(QStringLiteral("arrange"), shapeId, {}));
  ASSERT_EQ(arranged.size(), 1u);
  EXPECT_EQ(arranged[0], std::make_tuple(QStringLiteral("lines"), std::optional<QString>(), QStringLiteral("layered")));

  int inspected = 0;
  m->commandHooks.inspect = [&]() -> QCoro::Task<void> {
    ++inspected;
    co_return;
  };
  // The inspector starts hidden and on another tab, so the expectations below hold only if the
  // action changes both.
  m->setInspectorShown(false);
  m->setInspectorTab(AppModel::InspectorTab::shape);
  WindowTest::run(m->shapeAction(QStringLiteral("edit"), shapeId, {}));
  EXPECT_EQ(m->selectedShape(), shapeId);
  EXPECT_TRUE(m->inspectorShown());
  EXPECT_EQ(m->inspectorTab(), AppModel::InspectorTab::element);
  EXPECT_EQ(inspected, 1);

  // Fragment actions outside a fragment, and ids of other callbacks: nothing is sent.
  for (const char* action : {"operator", "addOperand", "removeOperand", "deleteFragment", "rename", "delete"})
    WindowTest::run(m->shapeAction(QString::fromLatin1(action), shapeId, {{QStringLiteral("op"), JSONValue(QStringLiteral("alt"))}}));
  // The list runs from SetUp on, so this also shows that format, arrange and edit above sent no
  // edit.
  EXPECT_TRUE(ran.empty());
}

TEST_F(ShapeMenu, AReturnMessageIsAddedForACall) {
  const QString diagram = showFirst("InteractionDiagram");
  const auto call = element("checkout()", "Message");
  ASSERT_TRUE(call && call->first);
  const auto before = m->scene()->shapes.size();
  WindowTest::run(m->shapeAction(QStringLiteral("returnMessage"), call->first->shapeId, {}));
  EXPECT_FALSE(m->error()) << m->error()->toStdString();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("addReturnFor"));
  // The action got a shape id, but the edit goes out with the diagram's id and the call's element
  // id.
  EXPECT_EQ(ran[0].args, nlohmann::json({diagram.toStdString(), call->id.toStdString()}));
  // The fixture fetches the scene again after an edit, so this counts the shapes of the new scene.
  EXPECT_EQ(m->scene()->shapes.size(), before + 1);
}

// Edits through the real core in JavaScriptCore, each body run by the native executor as the
// server will run it: the answers applied, undo and redo, and the queries seeing the result.
#include "RealCoreSupport.h"

using namespace CoreTest;
using namespace RealCore;

namespace {

// Each test gets its own engine and its own server, started from the same sample file, with
// member_ joining the two. The tests send edits through member_, then ask engine() what a window
// would ask and compare member().exported() with server_->model(). Edits pile up within one test,
// so later steps count on earlier ones.
class RealCoreEdits : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = start();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so these asserts keep the
    // tests from using empty pointers or ids.
    ASSERT_TRUE(engine_);
    // The engine opens the same bytes the server reads below. Both must begin with equal models,
    // or the ids and revisions they exchange would not match.
    ASSERT_TRUE(wait(engine_->open(sampleFile(), QStringLiteral("shop.vpp"))).value.has_value());
    server_ = std::make_unique<kestrova::EditServer>(read(sampleFile()));
    member_ = std::make_unique<Member>(*engine_, *server_);
    const auto customer = element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable"));
    // Being found is not enough: first must also be set, because the diagram and shape ids below
    // are read from that appearance.
    ASSERT_TRUE(customer && customer->first);
    customer_ = customer->id;
    diagram_ = customer->first->diagramId;
    shape_ = customer->first->shapeId;
  }

  CoreEngine& engine() { return *engine_; }
  Member& member() { return *member_; }

  // The relationship category → product and its sheet's data.
  std::optional<CoreEngine::FkSpec> categoryLink() {
    // The answer is empty both when the question fails and when the core finds no relationship, so
    // callers need a single check before using the fields.
    const auto fk = element(engine(), QStringLiteral("fk_category"), QStringLiteral("DBForeignKey"));
    if (!fk || !fk->first) {
      ADD_FAILURE() << "no relationship fk_category on a diagram";
      return std::nullopt;
    }
    // Asked by its line on the diagram, as the canvas asks.
    auto spec = need(wait(engine().fkSpec(fk->first->diagramId, fk->first->shapeId)), "fkSpec");
    return spec ? *spec : std::nullopt;
  }

  // Members are destroyed in reverse order, so member_ goes before the server and the engine it
  // was built on. Keep it declared last.
  std::shared_ptr<CoreEngine> engine_;
  std::unique_ptr<kestrova::EditServer> server_;
  std::unique_ptr<Member> member_;
  QString customer_, diagram_, shape_;
};

std::string s(const QString& text) { return text.toStdString(); }
// A JSON array of exactly these items (a braced list alone may read as an object).
nlohmann::json list(std::initializer_list<nlohmann::json> items) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

} // namespace

// Runs five edits on one model and asks the queries after each: move, rename, add a column, edit a
// relationship, add a table. The order matters: customer_ is called "client" from the second edit
// on, and the column counts are compared across the third.
TEST_F(RealCoreEdits, EditsRunByTheNativeExecutorShowInEveryQuery) {
  // Moving the table's box.
  const auto before = need(wait(engine().inspect(std::nullopt, diagram_, shape_)), "inspect");
  ASSERT_TRUE(before && before->shape);
  EXPECT_EQ(prop(before->shape->props, QStringLiteral("위치")), QStringLiteral("40, 40"));
  // The last argument is an offset, not a position: the box at 40, 40 moved by 15 and 25 ends at
  // 55, 65. The shapes are passed as an array even when there is just one.
  const auto moved = member().edit(QStringLiteral("move"), {s(diagram_), list({s(shape_)}), list({15, 25})});
  ASSERT_TRUE(moved);
  // The server is new for this test, so its first accepted edit is revision 1.
  EXPECT_EQ(moved->revision, 1);
  EXPECT_EQ(moved->label, QStringLiteral("이동"));
  EXPECT_TRUE(moved->model);
  EXPECT_EQ(moved->state.undo, QStringLiteral("이동"));
  EXPECT_TRUE(moved->state.dirty);
  const auto after = need(wait(engine().inspect(std::nullopt, diagram_, shape_)), "inspect");
  ASSERT_TRUE(after && after->shape && after->element);
  EXPECT_EQ(prop(after->shape->props, QStringLiteral("위치")), QStringLiteral("55, 65"));
  // Asked by shape, inspect must also name the element drawn there, and a move must leave that
  // element the same.
  EXPECT_EQ(after->element->id, customer_);

  // Renaming it: find, the inspector and the model tree see the new name.
  ASSERT_TRUE(member().edit(QStringLiteral("renameNode"), {s(customer_), "client"}));
  const auto renamed = element(engine(), QStringLiteral("client"), QStringLiteral("DBTable"));
  ASSERT_TRUE(renamed);
  // A rename keeps the id, so customer_ can go on being used. The old name must no longer find a
  // table.
  EXPECT_EQ(renamed->id, customer_);
  EXPECT_FALSE(element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable")));
  const auto inspected = need(wait(engine().inspect(customer_, std::nullopt, std::nullopt)), "inspect");
  ASSERT_TRUE(inspected && inspected->element);
  EXPECT_EQ(inspected->element->name, QStringLiteral("client"));
  EXPECT_TRUE(inspected->element->renamable);
  // Asked by element alone, with no diagram or shape, the inspector has an element part but no
  // shape part.
  EXPECT_FALSE(inspected->shape.has_value());
  const auto keys = need(wait(engine().expanded()), "expanded");
  ASSERT_TRUE(keys && !keys->isEmpty());
  std::optional<CoreEngine::TreeRow> row;
  // Looks for the table's row among the children of every key the expand command returns. An empty
  // key stands for the top of the tree and is sent as no key at all.
  for (const QString& key : *keys) {
    const auto rows = need(wait(engine().children(key.isEmpty() ? std::nullopt : std::optional<QString>(key))), "children");
    for (const auto& r : rows.value_or(QList<CoreEngine::TreeRow>{}))
      if (r.key == customer_) row = r;
  }
  ASSERT_TRUE(row) << "the table is in no folder that the expand command opens";
  EXPECT_EQ(row->label, QStringLiteral("client"));
  EXPECT_EQ(row->type, QStringLiteral("DBTable"));
  EXPECT_EQ(row->count, 5); // its columns

  // A column added as the column editor adds one.
  const auto columnsBefore = need(wait(engine().columns(customer_)), "columns");
  ASSERT_TRUE(columnsBefore && *columnsBefore);
  // The core proposes a free column name. Using it for the new column means that the next answer
  // has to propose a different one, which is checked below.
  const QString unused = (*columnsBefore)->unused;
  const nlohmann::json spec = {{"name", s(unused)}, {"type", 27}, {"length", 255}, {"nullable", true}, {"primaryKey", false}};
  const auto added = member().edit(QStringLiteral("addColumn"), {s(customer_), spec});
  ASSERT_TRUE(added);
  EXPECT_EQ(added->label, QStringLiteral("컬럼 추가"));
  const auto columnsAfter = need(wait(engine().columns(customer_)), "columns");
  ASSERT_TRUE(columnsAfter && *columnsAfter);
  const auto& columns = (*columnsAfter)->columns;
  // Fatal on purpose: the size is at least one once this holds, so back() below has an element to
  // read. The new column is expected at the end.
  ASSERT_EQ(columns.size(), (*columnsBefore)->columns.size() + 1);
  EXPECT_EQ(columns.back().name, unused);
  EXPECT_EQ(columns.back().type, 27);
  EXPECT_EQ(columns.back().length, 255);
  EXPECT_TRUE(columns.back().nullable);
  EXPECT_FALSE(columns.back().pk);
  EXPECT_NE((*columnsAfter)->unused, unused);
  EXPECT_EQ((*columnsAfter)->types, (*columnsBefore)->types);
  // The model tree lists the new column under the table, in table order.
  const auto columnRows = need(wait(engine().children(customer_)), "children of the table");
  ASSERT_TRUE(columnRows);
  // Checked before back() for the same reason. Row and column must share an id, so the tree and
  // the column editor speak of the same element.
  ASSERT_EQ(columnRows->size(), columns.size());
  EXPECT_EQ(columnRows->back().key, columns.back().id);
  EXPECT_EQ(columnRows->back().type, QStringLiteral("DBColumn"));

  // A relationship edited as its sheet sends it: the fourteen fields back.
  const auto link = categoryLink();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->parent.name, QStringLiteral("category"));
  EXPECT_EQ(link->child.name, QStringLiteral("product"));
  ASSERT_EQ(link->fields.mapping.size(), 1);
  // Works on a copy, so link keeps the original. Five fields are changed and the others go back as
  // they came; comparing the whole set afterwards shows a field that was dropped as well as one
  // stored wrongly.
  auto fields = link->fields;
  fields.name = QStringLiteral("fk_product_category");
  fields.toMultiplicity = QStringLiteral("1..*");
  fields.onDelete = QStringLiteral("CASCADE");
  // An absent value is a case of its own: it has to survive the trip as absent and not return as
  // some default text.
  fields.onUpdate = std::nullopt;
  fields.documentation = QStringLiteral("상품/분류");
  const auto updated = member().edit(QStringLiteral("updateForeignKey"), {s(link->fkId), fields.json()});
  ASSERT_TRUE(updated);
  // Asks by the element's id with no diagram, the other way into fkSpec; categoryLink() asks by
  // the line's shape.
  const auto relinked = need(wait(engine().fkSpec(std::nullopt, link->fkId)), "fkSpec by element");
  ASSERT_TRUE(relinked && *relinked);
  EXPECT_EQ((*relinked)->fields, fields);

  // A new table: the answer names what to select, and the diagram list follows.
  const auto created = member().edit(QStringLiteral("addTable"), {s(diagram_), list({2200, 40})});
  // The answer has to carry both parts: focus gives the new element and shape ids used below, and
  // diagrams gives the refreshed counts.
  ASSERT_TRUE(created && created->focus && created->diagrams);
  const auto table = need(wait(engine().inspect(created->focus->nodeId, std::nullopt, std::nullopt)), "inspect");
  ASSERT_TRUE(table && table->element);
  EXPECT_EQ(table->element->type, QStringLiteral("DBTable"));
  // A table made on one diagram appears exactly once, and that appearance must be the shape the
  // answer said to select.
  ASSERT_EQ(table->element->appearances.size(), 1);
  EXPECT_EQ(table->element->appearances.front().shapeId, created->focus->shapeId);
  ASSERT_TRUE(table->element->name);
  const auto found = element(engine(), *table->element->name, QStringLiteral("DBTable"));
  ASSERT_TRUE(found && found->first) << "find does not see the new table";
  EXPECT_EQ(found->id, created->focus->nodeId);
  EXPECT_EQ(found->first->shapeId, created->focus->shapeId);
  for (const auto& d : *created->diagrams)
    if (d.id == diagram_) EXPECT_EQ(d.shapes, 69);
  // After five edits the last answer still carries the server's current revision, so the member
  // has not fallen behind.
  EXPECT_EQ(created->revision, server_->revision());

  // The member's model and the server's are one and the same.
  EXPECT_TRUE(member().exported() == server_->model());
}

// The member makes two edits, a rename and then a relationship edit, and a third change comes from
// elsewhere. Two undos and two redos must walk through the member's own edits only, with "item"
// staying in place throughout.
TEST_F(RealCoreEdits, UndoAndRedoGoThroughTheServerAndKeepAnotherMembersChange) {
  const auto link = categoryLink();
  ASSERT_TRUE(link);
  // link->fields stays as the state expected after the undo, and the changed copy is the state
  // expected after the redo.
  auto fields = link->fields;
  fields.fromPhrase = QStringLiteral("분류한다");
  ASSERT_TRUE(member().edit(QStringLiteral("renameNode"), {s(customer_), "client"}));
  ASSERT_TRUE(member().edit(QStringLiteral("updateForeignKey"), {s(link->fkId), fields.json()}));

  // Meanwhile another member renames a table of its own.
  const auto product = element(engine(), QStringLiteral("product"), QStringLiteral("DBTable"));
  ASSERT_TRUE(product);
  const auto remote = member().remote("renameNode", list({s(product->id), "item"}));
  ASSERT_TRUE(remote);
  EXPECT_TRUE(remote->model);
  EXPECT_EQ(remote->state.undo, QStringLiteral("관계 편집")); // another's edit is not ours to undo
  ASSERT_TRUE(element(engine(), QStringLiteral("item"), QStringLiteral("DBTable")));

  // step(false) undoes and step(true) redoes. The newest own edit goes first, so this takes back
  // the relationship edit although the other member's rename came later.
  const auto undone = member().step(false);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->stepped.label, QStringLiteral("관계 편집"));
  EXPECT_TRUE(undone->stepped.state.canRedo);
  // An undo is adopted at the server's current revision like any other edit, not by going back to
  // an older revision number.
  EXPECT_EQ(undone->adopted.revision, server_->revision());
  auto spec = need(wait(engine().fkSpec(std::nullopt, link->fkId)), "fkSpec");
  ASSERT_TRUE(spec && *spec);
  EXPECT_EQ((*spec)->fields, link->fields);

  // Takes back the rename, the member's first edit. Restoring the model as it was before that edit
  // would also lose "item", so the undo has to reverse just its own change.
  ASSERT_TRUE(member().step(false));
  EXPECT_TRUE(element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable")));
  EXPECT_TRUE(element(engine(), QStringLiteral("item"), QStringLiteral("DBTable"))) << "the other member's change was lost";
  const auto bottom = need(wait(engine().editState()), "editState");
  ASSERT_TRUE(bottom);
  EXPECT_FALSE(bottom->canUndo);
  EXPECT_EQ(bottom->redo, QStringLiteral("이름 바꾸기"));
  // Asked of the engine directly because an empty answer is expected. The outer value says that
  // the call worked, and the empty inner one that there was no step to take.
  const auto none = wait(engine().stepBack(false, server_->revision()));
  ASSERT_TRUE(none.value.has_value());
  EXPECT_FALSE(none.value->has_value()); // nothing left to undo
  EXPECT_TRUE(member().exported() == server_->model());

  // Redo runs in the opposite order to undo: the rename was undone last, so it returns first and
  // the relationship edit second.
  const auto redone = member().step(true);
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->stepped.label, QStringLiteral("이름 바꾸기"));
  EXPECT_TRUE(element(engine(), QStringLiteral("client"), QStringLiteral("DBTable")));
  ASSERT_TRUE(member().step(true));
  spec = need(wait(engine().fkSpec(std::nullopt, link->fkId)), "fkSpec");
  ASSERT_TRUE(spec && *spec);
  EXPECT_EQ((*spec)->fields, fields);
  EXPECT_TRUE(element(engine(), QStringLiteral("item"), QStringLiteral("DBTable")));
  EXPECT_TRUE(member().exported() == server_->model());
}

TEST_F(RealCoreEdits, ARefusedEditLeavesTheModelAsItWas) {
  // Two levels of list: the outer one holds the arguments, and its single argument is itself an
  // array of ids. The table is gone before the member tries to rename it.
  ASSERT_TRUE(member().remote("deleteElements", list({list({s(customer_)})})));
  // opBody is called on its own, so nothing is sent to the server. The id is well formed but names
  // a deleted element, and that must be reported as a script failure.
  const auto out = wait(engine().opBody(QStringLiteral("renameNode"), {s(customer_), "client"}));
  ASSERT_TRUE(out.failure().has_value()) << describe(out);
  EXPECT_EQ(out.failure()->kind(), CoreEngine::Failure::Script);
  // Here the shapes argument is text where a move takes an array, so this is refused for its form
  // and not for a missing element.
  const auto wrongShape = wait(engine().opBody(QStringLiteral("move"), {s(diagram_), "not a list", list({1, 1})}));
  ASSERT_TRUE(wrongShape.failure().has_value()) << describe(wrongShape);
  EXPECT_TRUE(member().exported() == server_->model());
}

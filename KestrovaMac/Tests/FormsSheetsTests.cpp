// The relationship and table specification sheets and the element form's header and delete flow,
// offscreen on the real core with the sample open: what each control sends, the working copy and
// change detection of the relationship sheet, the mapping's blocked columns, the preview's marks,
// the index editor's column lists, the table sheet's tabs and the relationship button.
#include "CommandTestSupport.h"

#include "Forms/ElementFormView.h"
#include "Bridge/FormObject.h"
#include "Forms/RelationshipPreview.h"
#include "Forms/RelationshipSheet.h"
#include "Forms/SpecSheets.h"
#include "Forms/TableSheet.h"
#include "Views/CommitField.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace CommandTest;
using nlohmann::json;

namespace {

// Runs the event loop until the condition holds or the time is up. The condition is tested first,
// so one that already holds returns at once without handling any event. A timeout only returns
// false; the caller has to turn that into a failure.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    // Each round handles events for at most about 10 ms, so the condition and the clock are looked
    // at again often.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Opens the sample's ER diagram for each test and holds the shared helpers: finding elements in
// the server's model, waiting for edits to finish, and working combo boxes as a person would.
class FormsSheets : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    showFirst("ERDiagram");
  }
  // With an empty name the first element of the type is returned. When nothing matches, the test
  // is marked as failed but goes on with an empty id.
  std::string idOf(const std::string& type, const std::string& name = {}) const {
    for (const auto& [id, e] : server->model().elements.rows())
      if (kestrova::text(e, "type") == type && (name.empty() || kestrova::text(e, "name") == name)) return id;
    ADD_FAILURE() << "no " << type << " " << name;
    return {};
  }
  // Events first: a commit a key press or a lost focus set going starts in them.
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // Both counts have to be zero: requests still running, and edits the window model has yet to
    // finish.
    EXPECT_TRUE(waitUntil([&] { return inFlight == 0 && m->editsPending() == 0; }));
    // Lets whatever the finished edits posted to the event loop run before the caller looks at the
    // widgets.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Chooses by the item's data rather than its text. The assertions leave only this helper, so a
  // failed pick marks the test as failed while the calling test runs on.
  static void pick(QComboBox* box, const QVariant& tag) {
    ASSERT_TRUE(box);
    const int i = box->findData(tag);
    ASSERT_GE(i, 0) << tag.toString().toStdString();
    box->setCurrentIndex(i);
    // Qt emits activated only for a choice the person makes, not for setCurrentIndex, so it is
    // emitted by hand.
    emit box->activated(i);
  }
  // A blocked choice stays in the list as a disabled item, which can be read only through a
  // standard item model. With another model the answer is false.
  static bool enabled(QComboBox* box, int row) {
    auto* items = qobject_cast<QStandardItemModel*>(box->model());
    return items && items->item(row)->isEnabled();
  }
  // A hand-made relationship: parent P (a, b), child C (x, y, z), two pairs.
  static CoreEngine::FkSpec madeSpec() {
    CoreEngine::FkSpec s;
    s.fkId = QStringLiteral("fk");
    s.parent = {QStringLiteral("P"), QStringLiteral("P"), {{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("int"), true},
                                                            {QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("int"), true}}};
    s.child = {QStringLiteral("C"), QStringLiteral("C"), {{QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("int"), false},
                                                           {QStringLiteral("y"), QStringLiteral("y"), QStringLiteral("int"), false},
                                                           {QStringLiteral("z"), QStringLiteral("z"), QStringLiteral("int"), false}}};
    for (const char* v : {"1", "0..1", "0..*", "1..*"}) s.cardinalities.append({QString::fromLatin1(v), QString::fromLatin1(v)});
    s.actions = {QStringLiteral("NO ACTION"), QStringLiteral("CASCADE"), QStringLiteral("SET NULL")};
    // Only y is offered as index column, which is the one the working copy test stores in the
    // fields.
    s.indexCandidates = {{QStringLiteral("y"), QStringLiteral("y")}};
    s.dataModels = {{0, QStringLiteral("logical")}, {2, QStringLiteral("physical")}};
    // The start ends the physical data model accepts. They are fewer than the four cardinalities
    // above, so switching to that model can force a change.
    s.physicalFrom = {QStringLiteral("1"), QStringLiteral("0..1")};
    s.fields.fromMultiplicity = QStringLiteral("1");
    s.fields.toMultiplicity = QStringLiteral("0..*");
    // The two pairs hold x and y, which leaves z as the one free child column.
    s.fields.mapping = {{QStringLiteral("a"), QStringLiteral("x")}, {QStringLiteral("b"), QStringLiteral("y")}};
    return s;
  }
};

} // namespace

// Compares the marks computed for a multiplicity's text without drawing anything. The text is
// matched exactly: "*", "1..1" and the empty text all give a default Marks, so "1..1" is not
// treated like "1".
TEST(RelationshipPreviewMarks, EachMultiplicityDrawsItsMarks) {
  using M = RelationshipPreview::Marks;
  const struct {
    const char* m;
    M marks;
  } cases[] = {
      {"1", {false, 7, std::nullopt}},         {"0..1", {false, 7, 14}},      {"1..*", {true, 13, std::nullopt}},
      {"0..*", {true, std::nullopt, 15}},      {"0", {false, std::nullopt, 14}}, {"*", {}},
      {"1..1", {}},                            {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(RelationshipPreview::marks(QString::fromLatin1(c.m)), c.marks) << c.m;
}

// The picked column wins if the table still has it. Otherwise the first column outside the key is
// taken, and if all belong to the key, simply the first. Without columns the answer is empty, even
// when something was picked.
TEST(TableSheetRules, TheFirstColumnOfANewIndex) {
  const json abc = json::parse(R"([{"id":"a","pk":true},{"id":"b","pk":true},{"id":"c"}])");
  const json allKeys = json::parse(R"([{"id":"a","pk":true},{"id":"b","pk":true}])");
  // Only a pk that is really true counts as key. The text "yes" does not, so column a is still the
  // first one outside the key.
  const json oddPk = json::parse(R"([{"id":"a","pk":"yes"},{"id":"b"}])");
  const struct {
    json columns;
    const char* picked;
    const char* first;
  } cases[] = {
      {abc, "", "c"}, {abc, "b", "b"}, {abc, "gone", "c"}, {allKeys, "", "a"}, {oddPk, "", "a"}, {json::array(), "a", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TableSheet::firstColumn(c.columns, QString::fromLatin1(c.picked)), QString::fromLatin1(c.first)) << c.columns.dump();
}

TEST_F(FormsSheets, TheRelationshipSheetSendsOnDeleteInTheCoresSpellingAndStaysOpenOnApply) {
  const std::string fk = idOf("DBForeignKey");
  QWidget window;
  // From here on, the sheet for a specification the model opens appears under this window, which
  // is why findChild on the window finds it.
  SpecSheets::follow(*m, &window);
  WindowTest::run(m->openSpec(QString::fromStdString(fk)));
  auto* sheet = window.findChild<RelationshipSheet*>();
  ASSERT_TRUE(sheet);
  auto* apply = sheet->findChild<QPushButton*>(QStringLiteral("apply"));
  auto* revert = sheet->findChild<QPushButton*>(QStringLiteral("revert"));
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_FALSE(revert->isEnabled());
  EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("subtitle"))->text().contains(QStringLiteral(" → ")));

  auto* on = sheet->findChild<QCheckBox*>(QStringLiteral("onDelete.on"));
  auto* action = sheet->findChild<QComboBox*>(QStringLiteral("onDelete"));
  ASSERT_TRUE(on && action);
  // The stored action of the sample's relationship may be set or not, so the check only ties the
  // box's state to the tick.
  EXPECT_EQ(action->isEnabled(), on->isChecked());
  // Clicked only when off, since a click on a ticked box would turn the action off again.
  if (!on->isChecked()) on->click();
  EXPECT_TRUE(action->isEnabled());
  pick(action, QStringLiteral("CASCADE"));
  EXPECT_TRUE(apply->isEnabled());

  // The count is taken before Apply, so the checks below see exactly the one edit it causes.
  const auto before = ran.size();
  apply->click();
  settle();
  ASSERT_EQ(ran.size(), before + 1);
  EXPECT_EQ(ran.back().op, QStringLiteral("updateForeignKey"));
  EXPECT_EQ(ran.back().args[0], fk);
  EXPECT_EQ(ran.back().args[1]["onDelete"], "CASCADE");
  // The whole set of fields is sent, not just the changed one; a field added to or dropped from
  // the edit changes this count.
  EXPECT_EQ(ran.back().args[1].size(), 14u);
  EXPECT_TRUE(window.findChild<RelationshipSheet*>()) << "Apply keeps the sheet open";
  // The applied values become the new starting point, so there is nothing left to apply.
  EXPECT_FALSE(apply->isEnabled());
  // Looks in the server's model too: the edit was not only sent but also stored in that spelling.
  EXPECT_EQ(kestrova::text(*server->model().elements.find(fk), "onDelete"), "CASCADE");

  // OK with nothing changed closes without an edit, and the window model lets go of the relationship's sheet data.
  sheet->findChild<QPushButton*>(QStringLiteral("ok"))->click();
  settle();
  EXPECT_EQ(ran.size(), before + 1);
  EXPECT_FALSE(m->fkSpec());
}

TEST_F(FormsSheets, TheRelationshipSheetsWorkingCopyAndMapping) {
  auto spec = madeSpec();
  spec.fields.indexColumn = QStringLiteral("y");
  // Built straight from the made-up relationship rather than through openSpec. The test only
  // compares the sheet's own copy with its start and applies nothing, so the core does not need to
  // know this relationship.
  RelationshipSheet sheet(*m, spec, nullptr);
  EXPECT_FALSE(sheet.changed()) << "an ordered to-many end keeps its index column";
  auto* ordered = sheet.findChild<QCheckBox*>(QStringLiteral("ordered"));
  // The tick is not set anywhere in the specification; it follows from the index column being
  // there.
  EXPECT_TRUE(ordered->isChecked() && ordered->isEnabled());

  // A to-one end drops the index column from what is sent; back to to-many, nothing changed.
  auto* end = sheet.findChild<QComboBox*>(QStringLiteral("toMultiplicity"));
  pick(end, QStringLiteral("1"));
  EXPECT_TRUE(sheet.changed());
  EXPECT_FALSE(sheet.outgoing().indexColumn);
  // The working copy keeps y while outgoing leaves it out. That is why going back to a to-many end
  // restores the start exactly.
  EXPECT_EQ(sheet.fields().indexColumn, QStringLiteral("y"));
  EXPECT_FALSE(ordered->isEnabled());
  EXPECT_FALSE(sheet.findChild<QComboBox*>(QStringLiteral("indexColumn"))->isEnabled());
  pick(end, QStringLiteral("0..*"));
  EXPECT_FALSE(sheet.changed());

  // The physical data model allows only its start ends and sets a to-many start to one.
  pick(sheet.findChild<QComboBox*>(QStringLiteral("fromMultiplicity")), QStringLiteral("1..*"));
  pick(sheet.findChild<QComboBox*>(QStringLiteral("dataModel")), qlonglong(2));
  EXPECT_EQ(sheet.fields().fromMultiplicity, QStringLiteral("1"));
  EXPECT_EQ(sheet.findChild<QComboBox*>(QStringLiteral("fromMultiplicity"))->count(), 2);

  // A child column another row holds cannot be chosen; the row's own always can.
  auto* first = sheet.findChild<QComboBox*>(QStringLiteral("mapping.0"));
  auto* second = sheet.findChild<QComboBox*>(QStringLiteral("mapping.1"));
  ASSERT_TRUE(first && second);
  // Rows are the child columns x, y, z. The first pair holds x itself, y belongs to the second
  // pair, and z is free.
  EXPECT_TRUE(enabled(first, 0));
  EXPECT_FALSE(enabled(first, 1));
  EXPECT_TRUE(enabled(first, 2));
  // Moving the first pair to z has to update the other box as well: x opens up there and z closes.
  pick(first, QStringLiteral("z"));
  EXPECT_TRUE(enabled(second, 0)) << "x is free again";
  EXPECT_FALSE(enabled(second, 2));
  // Undoes the picks one by one. Changes are measured against the starting values, not counted, so
  // ending on the same values means nothing has changed.
  pick(first, QStringLiteral("x"));
  pick(sheet.findChild<QComboBox*>(QStringLiteral("dataModel")), qlonglong(0));
  pick(sheet.findChild<QComboBox*>(QStringLiteral("fromMultiplicity")), QStringLiteral("1"));
  EXPECT_FALSE(sheet.changed()) << "moved away and back again";

  // Turning an action on takes the stored one, else the core's cascade; revert restores all.
  sheet.findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("renamed"));
  // The relationship has no update action stored, so ticking the box falls back to the cascade.
  sheet.findChild<QCheckBox*>(QStringLiteral("onUpdate.on"))->click();
  EXPECT_EQ(sheet.fields().onUpdate, QStringLiteral("CASCADE"));
  sheet.revert();
  EXPECT_FALSE(sheet.changed());
  // Revert has to reset the widgets too, not only the fields behind them; otherwise the sheet
  // would show values it no longer holds.
  EXPECT_TRUE(sheet.findChild<QLineEdit*>(QStringLiteral("name"))->text().isEmpty());
  EXPECT_FALSE(sheet.findChild<QCheckBox*>(QStringLiteral("onUpdate.on"))->isChecked());
}

TEST_F(FormsSheets, TheTableSheetsTabsGeneralFieldsAndIndexEditor) {
  const std::string orders = idOf("DBTable", "orders");
  WindowTest::run(m->openSpec(QString::fromStdString(orders)));
  ASSERT_TRUE(m->tableSpec());
  // The sheet reads the table from the window model, so openSpec has to have finished before it is
  // built.
  TableSheet sheet(*m, nullptr);
  auto* tabs = sheet.findChild<QTabBar*>(QStringLiteral("tableSpec.tabs"));
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("일반"));
  // Only the start of the label is compared, because the tab's number of columns follows the
  // sample.
  EXPECT_TRUE(tabs->tabText(1).startsWith(QStringLiteral("컬럼 ")));

  // The name commits trimmed, once, and the sheet reads the table again.
  auto* name = sheet.findChild<QLineEdit*>(QStringLiteral("tableSpec.name"));
  ASSERT_TRUE(name);
  name->setText(QStringLiteral("  purchase  "));
  // setText clears the modified flag, so it is set again to look like typed text.
  name->setModified(true);
  // Ends the typing directly on the field's wrapper, without needing focus. The cast relies on the
  // line edit sitting directly inside a CommitField.
  static_cast<CommitField*>(name->parentWidget())->done();
  settle();
  ASSERT_FALSE(ran.empty());
  EXPECT_EQ(ran.back().op, QStringLiteral("renameNode"));
  EXPECT_EQ(ran.back().args[1], "purchase");
  // The renamed table reaches the sheet's data by a later read, which may still be under way after
  // the edit itself is done.
  EXPECT_TRUE(waitUntil([&] { return FormObject::text(m->tableSpec()->data, "name") == QStringLiteral("purchase"); }));

  // Indexes: a new one on the first column outside the key, then its kind and columns.
  m->setTableSpecTab(2);
  auto* add = sheet.findChild<QPushButton*>(QStringLiteral("tableSpec.index.new"));
  ASSERT_TRUE(add);
  add->click();
  settle();
  EXPECT_EQ(ran.back().op, QStringLiteral("addIndex"));
  // The new index is sent without a name.
  EXPECT_EQ(ran.back().args[1]["name"], "");
  EXPECT_EQ(ran.back().args[1]["kind"], "index");
  ASSERT_EQ(ran.back().args[1]["columns"].size(), 1u);
  // Kept from what was sent instead of being written out here, so the later checks follow
  // whichever column the sheet chose.
  const std::string firstColumn = ran.back().args[1]["columns"][0];
  std::string index;
  // The sheet does not report the new index's id, so it is looked up in the server's model as the
  // index belonging to orders.
  for (const auto& [id, e] : server->model().elements.rows())
    if (kestrova::text(e, "type") == "DBIndex" && kestrova::text(e, "parent") == orders) index = id;
  ASSERT_FALSE(index.empty());
  const QString prefix = QStringLiteral("tableSpec.index.") + QString::fromStdString(index);
  // Button names contain the index id, so this button can only appear after the sheet has read the
  // table again.
  ASSERT_TRUE(waitUntil([&] { return sheet.findChild<QPushButton*>(prefix + QStringLiteral(".kind.unique")); }));
  sheet.findChild<QPushButton*>(prefix + QStringLiteral(".kind.index"))->click();
  // Checked without settling: the last edit is still the one that added the index.
  EXPECT_EQ(ran.back().op, QStringLiteral("addIndex")) << "the current kind sends nothing";
  sheet.findChild<QPushButton*>(prefix + QStringLiteral(".kind.unique"))->click();
  settle();
  // An update carries only the key that changed; name and columns are left out.
  EXPECT_EQ(ran.back().args[1], json({{"kind", "unique"}}));

  // Add a column from the menu, move it forward, remove the first.
  auto* more = sheet.findChild<QToolButton*>(prefix + QStringLiteral(".add"));
  ASSERT_TRUE(more && more->menu());
  QAction* second = more->menu()->actions().front();
  // The last part of the action's name is the column id, which is what the edit has to send.
  const std::string secondId = second->objectName().section(QLatin1Char('.'), -1).toStdString();
  second->trigger();
  settle();
  // The complete column list is sent each time, not the difference. The steps here go from [first]
  // to [first, second], then [second, first], and finally [first].
  EXPECT_EQ(ran.back().args[1], json({{"columns", {firstColumn, secondId}}}));
  ASSERT_TRUE(waitUntil([&] { return sheet.findChild<QToolButton*>(prefix + QStringLiteral(".forward.") + QString::fromStdString(secondId)); }));
  // The column at the front has no forward button, as there is nowhere further to move it.
  EXPECT_FALSE(sheet.findChild<QToolButton*>(prefix + QStringLiteral(".forward.") + QString::fromStdString(firstColumn)));
  sheet.findChild<QToolButton*>(prefix + QStringLiteral(".forward.") + QString::fromStdString(secondId))->click();
  settle();
  EXPECT_EQ(ran.back().args[1], json({{"columns", {secondId, firstColumn}}}));
  // Once second is in front, first gets a forward button. Its appearance shows that the sheet has
  // been drawn with the new order, so the buttons used next are current.
  ASSERT_TRUE(waitUntil([&] { return sheet.findChild<QToolButton*>(prefix + QStringLiteral(".forward.") + QString::fromStdString(firstColumn)); }));
  sheet.findChild<QToolButton*>(prefix + QStringLiteral(".remove.") + QString::fromStdString(secondId))->click();
  settle();
  EXPECT_EQ(ran.back().args[1], json({{"columns", {firstColumn}}}));
  // The last column left has no remove button, so an index cannot be emptied from here. Its
  // absence also shows the sheet has caught up.
  ASSERT_TRUE(waitUntil([&] { return !sheet.findChild<QToolButton*>(prefix + QStringLiteral(".remove.") + QString::fromStdString(firstColumn)); }));
  sheet.findChild<QPushButton*>(prefix + QStringLiteral(".delete"))->click();
  settle();
  EXPECT_EQ(ran.back().op, QStringLiteral("deleteIndex"));
  EXPECT_FALSE(server->model().elements.find(index));
  EXPECT_FALSE(m->error());
  // The sheet's last reading of the table is in before the window model goes.
  EXPECT_TRUE(waitUntil([&] { return FormObject::list(m->tableSpec()->data, "indexes").empty(); }));
}

TEST_F(FormsSheets, AViewHasNoIndexTabAndTheGridShowsOnlyTheFactsItHas) {
  const JSONValue decoded = JSONValue::decode(json::parse(R"({"id":"v1","name":"v","view":true,"type":"뷰",
      "author":"kim","modified":3,"columns":[{"id":"c","name":"id","type":"int"}]})"));
  ASSERT_TRUE(decoded.object());
  const JSONValue::Object data = *decoded.object();
  // Set before the sheet is built, so the sheet starts on a tab that a view does not have.
  m->setTableSpecTab(2);
  m->setTableSpec(AppModel::TableSpec{QStringLiteral("v1"), data});
  TableSheet sheet(*m, nullptr);
  auto* tabs = sheet.findChild<QTabBar*>(QStringLiteral("tableSpec.tabs"));
  ASSERT_EQ(tabs->count(), 3);
  // The data has no relationships entry at all, which counts as zero.
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("관계 0"));
  // The tab's data holds its number, which differs from its position here: without the index tab,
  // number 3 sits at position 2.
  EXPECT_EQ(tabs->tabData(tabs->currentIndex()).toInt(), 3) << "no index tab: the relationships show";
  m->setTableSpecTab(0);
  QStringList labels;
  for (auto* l : sheet.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("뷰 명세")));
  EXPECT_TRUE(labels.contains(QStringLiteral("작성")));
  // The author is the text "kim" and gets its row, while the modified time is the number 3 and
  // gets none.
  EXPECT_FALSE(labels.contains(QStringLiteral("수정"))) << "a modified time that is no text has no row";
}

TEST_F(FormsSheets, ARelationshipButtonClosesTheTableSheetAndOpensTheRelationship) {
  const std::string orders = idOf("DBTable", "orders");
  QWidget window;
  SpecSheets::follow(*m, &window);
  WindowTest::run(m->openSpec(QString::fromStdString(orders)));
  auto* sheet = window.findChild<TableSheet*>();
  ASSERT_TRUE(sheet);
  m->setTableSpecTab(3);
  const auto rels = FormObject::list(m->tableSpec()->data, "relationships");
  ASSERT_FALSE(rels.empty());
  // Read before the click, because closing the sheet clears the table data it comes from.
  const QString fk = FormObject::text(*rels.front().object(), "fk");
  sheet->findChild<QPushButton*>(QStringLiteral("tableSpec.rel.") + fk)->click();
  EXPECT_FALSE(m->tableSpec()) << "the table sheet closes at once";
  // The relationship is fetched through the event loop, so right after the click neither sheet has
  // data. The wait below covers that gap.
  EXPECT_FALSE(m->fkSpec());
  ASSERT_TRUE(waitUntil([&] { return m->fkSpec().has_value(); }));
  EXPECT_EQ(m->fkSpec()->fkId, fk);
}

// The header may use any wording for the kind, as long as it is neither empty nor the raw type
// name.
TEST_F(FormsSheets, TheFormHeaderShowsTheKindsDisplayName) {
  m->setInspectedNode(QString::fromStdString(idOf("DBSequence", "order_seq")));
  WindowTest::run(m->inspect());
  ElementFormView view(*m, nullptr);
  auto* header = view.findChild<QLabel*>(QStringLiteral("formType"));
  ASSERT_TRUE(header);
  EXPECT_FALSE(header->text().isEmpty());
  EXPECT_NE(header->text(), QStringLiteral("DBSequence"));
}

TEST_F(FormsSheets, ADeleteRunsItsStepsAsOneUndoEntryAndAMalformedListSendsNothing) {
  const std::string attribute = idOf("Attribute", "email");
  m->setInspectedNode(QString::fromStdString(attribute));
  WindowTest::run(m->inspect());
  // Replaces only the delete entry of the inspected form with steps written by the test. The rest
  // of the form stays as the core gave it, so the views below draw a real form.
  const auto withSteps = [&](const std::string& before) {
    JSONValue::Object form = *m->form();
    form[QStringLiteral("delete")] = JSONValue::decode(json::parse(std::string(R"({"label":"속성 삭제","op":"deleteAttribute","before":)") + before + "}"));
    m->setForm(form);
  };
  const auto ranBefore = ran.size();
  // The first step is valid, but 7 is not a list. The whole delete is refused before anything is
  // sent, so even the valid step must not run.
  withSteps(R"([["setDocumentation",")" + attribute + R"(","gone"], 7])");
  {
    // Each block builds its own view, so the button works with the delete entry just set, and the
    // view is gone before the results are checked.
    ElementFormView view(*m, nullptr);
    view.findChild<QPushButton*>(QStringLiteral("form.delete"))->click();
    settle();
  }
  EXPECT_EQ(ran.size(), ranBefore);
  EXPECT_TRUE(m->error());

  // Clears the error of the refused delete before the next run.
  m->setError(std::nullopt);
  const auto undoBefore = undoEntries.size();
  // An empty list and a list that does not start with an operation name are passed over rather
  // than refused. Of the three steps one runs, and with the delete itself that makes two edits.
  withSteps(R"([[], [3], ["setDocumentation",")" + attribute + R"(","gone"]])");
  {
    ElementFormView view(*m, nullptr);
    view.findChild<QPushButton*>(QStringLiteral("form.delete"))->click();
    settle();
  }
  ASSERT_EQ(ran.size(), ranBefore + 2);
  EXPECT_EQ(ran[ranBefore].op, QStringLiteral("setDocumentation"));
  EXPECT_EQ(ran[ranBefore + 1].op, QStringLiteral("deleteAttribute"));
  EXPECT_EQ(ran[ranBefore + 1].args, json({attribute}));
  EXPECT_TRUE(waitUntil([&] { return undoEntries.size() == undoBefore + 1; })) << undoEntries.join(QStringLiteral(" | ")).toStdString();
  // Waiting stops at the first new entry, so the loop runs on a little to catch a second one
  // arriving late.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(undoEntries.size(), undoBefore + 1);
  EXPECT_FALSE(server->model().elements.find(attribute));
}

TEST_F(FormsSheets, ADeleteGroupsOnlyTheEditsItsOwnStepsMade) {
  // An unrelated edit first: one undo must never take it back together with the delete.
  const std::string customer = idOf("DBTable", "customer");
  ASSERT_TRUE(WindowTest::run(m->edits.run(QStringLiteral("renameNode"), CoreEngine::EditArgs{customer, "client"})));
  // The text of the undo step the rename made, used at the end to recognise it as the next step to
  // undo.
  const QString renamed = m->editState()->undo.value_or(QString());
  const std::string attribute = idOf("Attribute", "email");
  m->setInspectedNode(QString::fromStdString(attribute));
  WindowTest::run(m->inspect());
  // A preparatory step that changes nothing (the name it already has) makes no undo step.
  JSONValue::Object form = *m->form();
  // Two edits are sent but only one makes an undo step. Grouping by the number of edits, two,
  // would pull the rename before them into the delete's entry; the group has to cover just the one
  // step made.
  form[QStringLiteral("delete")] = JSONValue::decode(json::parse(
      std::string(R"({"label":"속성 삭제","op":"deleteAttribute","before":[["renameNode",")") + attribute + R"(","email"]]})"));
  m->setForm(form);
  const auto undoBefore = undoEntries.size();
  {
    ElementFormView view(*m, nullptr);
    // Shown because the button is pressed with a real mouse event this time, not with click().
    view.show();
    auto* button = view.findChild<QPushButton*>(QStringLiteral("form.delete"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
  }
  ASSERT_TRUE(waitUntil([&] { return !server->model().elements.find(attribute); }));
  ASSERT_TRUE(waitUntil([&] { return undoEntries.size() == undoBefore + 1; })) << undoEntries.join(QStringLiteral(" | ")).toStdString();
  // The core's one step back takes the delete alone: the rename is the next step to undo.
  WindowTest::run(m->engine()->stepBack(false, 0));
  // Asks the core itself, since the step back was sent to it directly and not through the window
  // model.
  const auto found = WindowTest::run(m->engine()->find(QStringLiteral("email")));
  ASSERT_TRUE(found);
  EXPECT_TRUE(std::any_of(found->elements.begin(), found->elements.end(), [&](const auto& e) {
    return e.id == QString::fromStdString(attribute);
  })) << "the delete is undone";
  EXPECT_TRUE(RealCore::element(*m->engine(), QStringLiteral("client"), QStringLiteral("DBTable"))) << "the rename is not";
  const auto state = WindowTest::run(m->engine()->editState());
  ASSERT_TRUE(state);
  // With the delete undone, the next step has to be the same rename as before the delete, neither
  // merged nor lost.
  EXPECT_EQ(state->undo.value_or(QString()), renamed);
}

TEST_F(FormsSheets, FormFieldsSendTrimmedTextRefuseABlankNameAndSendNoResultSetAsNull) {
  // (element, field, what the person does, what is sent: none when nothing may be)
  const struct {
    const char* what;
    // The ids are looked up while the table is being built, before any case runs. The first case
    // renames email to mail, so a lookup by name inside the loop would no longer find it.
    std::string node;
    const char* field;
    std::function<void(QWidget*)> act;
    // Written as the operation followed by its arguments, the same shape the check in the loop
    // builds. Empty means the input has to be refused.
    std::optional<json> sent;
  } cases[] = {
      {"a name with blanks around", idOf("Attribute", "email"), "form.name",
       [](QWidget* f) { static_cast<QLineEdit*>(f)->setText(QStringLiteral("  mail ")); },
       json{"updateAttribute", {idOf("Attribute", "email"), {{"name", "mail"}}}}},
      {"a blank name", idOf("DBTrigger", "audit_orders"), "form.name",
       [](QWidget* f) { static_cast<QLineEdit*>(f)->setText(QStringLiteral("   ")); }, std::nullopt},
      {"a blank type", idOf("Attribute", "email"), "form.type", [](QWidget* f) { static_cast<QLineEdit*>(f)->setText(QString()); },
       std::nullopt},
      {"a multiplicity with blanks around", idOf("Attribute", "email"), "form.multiplicity",
       [](QWidget* f) { static_cast<QLineEdit*>(f)->setText(QStringLiteral(" 0..1 ")); },
       json{"updateAttribute", {idOf("Attribute", "email"), {{"multiplicity", "0..1"}}}}},
      {"no result set", idOf("DBStoredProcedure", "place_order"), "form.resultSet",
       [](QWidget* f) {
         auto* box = static_cast<QComboBox*>(f);
         const int none = box->findText(QStringLiteral("없음"));
         box->setCurrentIndex(none);
         // The signal is emitted by hand for the same reason as in pick: setting the index alone
         // does not count as a choice.
         emit box->activated(none);
       },
       json{"updateProcedure", {idOf("DBStoredProcedure", "place_order"), {{"resultSet", nullptr}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m->setInspectedNode(QString::fromStdString(c.node));
    WindowTest::run(m->inspect());
    ElementFormView view(*m, nullptr);
    QWidget* field = view.findChild<QWidget*>(QString::fromLatin1(c.field));
    ASSERT_TRUE(field);
    auto* line = qobject_cast<QLineEdit*>(field);
    // Read before the person's change, to check that a refused text is replaced by it.
    const QString stored = line ? line->text() : QString();
    const auto before = ran.size();
    c.act(field);
    // Line edits commit on Return, while the combo box has already sent its choice in act.
    if (line) {
      line->setModified(true); // as typing leaves it
      emit line->returnPressed();
    }
    settle();
    if (!c.sent) {
      EXPECT_EQ(ran.size(), before) << "nothing is sent";
      // Uses the line edit without a check, so a case that expects nothing to be sent has to name
      // a line edit.
      EXPECT_EQ(line->text(), stored) << "the stored value comes back";
      EXPECT_FALSE(static_cast<CommitField*>(line->parentWidget())->reason()->text().isEmpty()) << "with the reason";
      continue;
    }
    ASSERT_EQ(ran.size(), before + 1);
    EXPECT_EQ(json({ran.back().op.toStdString(), ran.back().args}), *c.sent);
    EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
  }
  const json* procedure = server->model().elements.find(idOf("DBStoredProcedure", "place_order"));
  ASSERT_TRUE(procedure);
  // What is sent and what is stored differ: null goes out, and the element then holds an empty
  // text.
  EXPECT_EQ(procedure->value("resultSet", json()), "") << "the core took null as no result set";
}

TEST_F(FormsSheets, AFormDrawnAgainAfterAnEditKeepsTheFieldBeingTypedIn) {
  const std::string attribute = idOf("Attribute", "email");
  m->setInspectedNode(QString::fromStdString(attribute));
  WindowTest::run(m->inspect());
  ElementFormView view(*m, nullptr);
  view.show();
  // A widget has the keyboard focus only in the active window, so without this the focus checks
  // below could not hold.
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  // Looks the field up anew each time and skips hidden ones. Drawing the form again may replace
  // its widgets, so a pointer from before must not be used afterwards.
  const auto shown = [&](const char* name) -> QLineEdit* {
    for (auto* line : view.findChildren<QLineEdit*>(QString::fromLatin1(name)))
      if (line->isVisible()) return line;
    return nullptr;
  };
  QLineEdit* multiplicity = shown("form.multiplicity");
  ASSERT_TRUE(multiplicity);
  multiplicity->setFocus();
  multiplicity->selectAll();
  // Typed as key events over the selected text, so the field counts as modified by the person,
  // which setText would not do.
  QTest::keyClicks(multiplicity, QStringLiteral("0..*"));
  // Another edit of the attribute lands while the multiplicity is being typed.
  const auto before = ran.size();
  WindowTest::run(runLocally(QStringLiteral("updateAttribute"), {attribute, json{{"type", "Text"}}}));
  WindowTest::run(m->inspect());
  // The type field showing "Text" proves that the form was drawn again; before that, the checks
  // below would say nothing.
  ASSERT_TRUE(waitUntil([&] { return shown("form.type") && shown("form.type")->text() == QStringLiteral("Text"); }));
  QLineEdit* again = shown("form.multiplicity");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->hasFocus());
  // The typed text is not stored yet, so it can only come from carrying it over into the new form.
  EXPECT_EQ(again->text(), QStringLiteral("0..*"));
  // The one edit is the type change made above. A field that loses focus may commit, so replacing
  // it while drawing again must not send the half-typed value.
  EXPECT_EQ(ran.size(), before + 1) << "nothing was committed by the form being drawn again";
  // The carried-over text still counts as typed: Return commits it as usual, with only the
  // multiplicity in the edit.
  QTest::keyClick(again, Qt::Key_Return);
  settle();
  ASSERT_EQ(ran.size(), before + 2);
  EXPECT_EQ(ran.back().args, json({attribute, {{"multiplicity", "0..*"}}}));
}

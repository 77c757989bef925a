// A person's roads through renaming, the table specification sheet and the forms: Return in the
// canvas rename field renames and opens nothing else; the sheet's column editor shows the table as
// it is now, keeps the field being typed in across edits landing, and follows changes made
// outside it; a name field refuses a blank and shows the stored name again with the reason.
#include "PersonRoad.h"

#include "Forms/TableSheet.h"
#include "Forms/ColumnsSection.h"
#include "Views/CommitField.h"

#include "KestrovaServer/Words.h"

#include "NativeSql.h"
#include "ProjectFile.h"
#include "SqlGenerator.h"

#include <QAbstractItemView>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

class PersonRoadForms : public PersonRoad {
protected:
  // The project as the server stores it now: the sample is edited through a working copy the
  // server gets at the first edit; before that, the file is what there is.
  kestrova::Model stored() {
    if (model().scratch) return serverModel(model().scratch->id);
    QFile file(sample);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, "project.vpp").model;
  }

  std::string tableId(const kestrova::Model& m, const std::string& name) const {
    for (const auto& [id, e] : m.elements.rows())
      if (kestrova::text(e, "type") == "DBTable" && kestrova::text(e, "name") == name) return id;
    return {};
  }
  // The names of a table's columns, in the table's order.
  std::vector<std::string> columnNames(const kestrova::Model& m, const std::string& table) const {
    std::vector<std::pair<double, std::string>> found;
    for (const auto& [id, e] : m.elements.rows())
      if (kestrova::text(e, "type") == "DBColumn" && kestrova::text(e, "parent") == table)
        found.push_back({kestrova::number(e, "ord"), kestrova::text(e, "name")});
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }

  // The point on a table's title band, where a click picks the table itself.
  QPointF titleOf(const QString& label) const {
    const auto shape = shapeLabelled(label);
    EXPECT_TRUE(shape) << label.toStdString();
    return shape ? QPointF(shape->frame.center().x(), shape->frame.top() + 8) : QPointF();
  }

  // The window in front, active, as a person's is.
  void activate() {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // The inspector column on, from the menu bar, when it is off.
  void showInspector() {
    if (!model().inspectorShown()) menu("diagram.inspector");
    ASSERT_TRUE(until([&] { return model().inspectorShown(); }));
  }

  // The inspector's column editor (in the window itself, not in a sheet over it).
  ColumnsSection* inspectorColumns() const {
    for (ColumnsSection* c : window().findChildren<ColumnsSection*>())
      if (c->window() == &window() && c->isVisible()) return c;
    return nullptr;
  }

  // The table looked at in the inspector (its sheet opened and closed once) and a column of it
  // chosen there: the column's name field.
  QLineEdit* columnInInspector(const QString& table, const QString& column) {
    TableSheet* first = openSheet(table);
    if (!first) return nullptr;
    click("tableSpec.close", first);
    EXPECT_TRUE(until([&] { return sheet() == nullptr; }));
    activate(); // as the window system gives the window back once the sheet has gone
    showInspector();
    ColumnsSection* inspector = nullptr;
    EXPECT_TRUE(until([&] { return (inspector = inspectorColumns()) != nullptr; })) << why();
    if (!inspector) return nullptr;
    clickRow(*inspector->list(), column);
    CommitField* name = nullptr;
    EXPECT_TRUE(until([&] { return (name = commitField(window(), "column.name")) && name->field()->text() == column; }));
    return name ? name->field() : nullptr;
  }

  TableSheet* sheet() const {
    for (TableSheet* s : window().findChildren<TableSheet*>())
      if (s->isVisible()) return s;
    return nullptr;
  }

  // The table picked on the canvas and its sheet opened with Return.
  TableSheet* openSheet(const QString& table) {
    clickAt(titleOf(table));
    chord(QKeySequence(Qt::Key_Return));
    EXPECT_TRUE(until([&] { return sheet() != nullptr; })) << why();
    return sheet();
  }

  void clickTab(TableSheet& on, int number) {
    auto* tabs = find<QTabBar>(on, "tableSpec.tabs");
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabData(i).toInt() == number) QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_TRUE(until([&] { return model().tableSpecTab() == number; }));
  }

  // The row of that column in a column list; -1 when it has none.
  static int rowOf(QListWidget& list, const QString& name) {
    for (int i = 0; i < list.count(); ++i)
      for (QLabel* label : list.itemWidget(list.item(i))->findChildren<QLabel*>())
        if (label->text() == name) return i;
    return -1;
  }
  static QStringList rowNames(QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) {
      const auto labels = list.itemWidget(list.item(i))->findChildren<QLabel*>();
      out << (labels.size() > 1 ? labels[1]->text() : QString());
    }
    return out;
  }
  void clickRow(QListWidget& list, const QString& name) {
    const int row = rowOf(list, name);
    ASSERT_GE(row, 0) << name.toStdString();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
  }

  // A key chord to the focused widget of a sheet, the window in front while it shows.
  static void sheetChord(QWidget& sheet, const QKeySequence& keys) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &sheet) target = &sheet;
    const QKeyCombination combination = keys[0];
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
  }
  // A field of a sheet clicked into, its text chosen with Ctrl+A and typed over.
  void typeOver(QLineEdit& field, const QString& text) {
    // A click into a window makes it the active one under a window system; the offscreen
    // platform leaves a closed pop-up list active.
    ASSERT_TRUE(until([&] {
      if (QApplication::activeWindow() != field.window()) field.window()->activateWindow();
      return QApplication::activeWindow() == field.window();
    }));
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(field.width() / 2, field.height() / 2));
    ASSERT_TRUE(until([&] { return field.hasFocus(); }));
    sheetChord(*field.window(), QKeySequence(Qt::CTRL | Qt::Key_A));
    if (text.isEmpty()) sheetChord(*field.window(), QKeySequence(Qt::Key_Backspace));
    else QTest::keyClicks(&field, text);
  }
  static CommitField* commitField(QWidget& in, const char* id) {
    for (CommitField* f : in.findChildren<CommitField*>())
      if (f->field()->objectName() == QLatin1String(id) && f->isVisible()) return f;
    return nullptr;
  }
};

} // namespace

TEST_F(PersonRoadForms, ReturnInTheRenameFieldRenamesAndOpensNothingElse) {
  launch();
  signUp();
  openSampleForEditing();
  activate();
  // A double click on the table's title band starts the rename in place.
  clickAt(titleOf(QStringLiteral("category")), {}, 2);
  ASSERT_TRUE(until([&] { return canvas()->renameField() && QApplication::focusWidget() == canvas()->renameField(); }))
      << why() << " field " << (canvas()->renameField() != nullptr) << " focus "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  shot(QStringLiteral("forms-rename-started"));
  QTest::keyClicks(canvas()->renameField(), QStringLiteral("genre"));
  shot(QStringLiteral("forms-rename-typed"));
  chord(QKeySequence(Qt::Key_Return));

  ASSERT_TRUE(until([&] { return shapeLabelled(QStringLiteral("genre")).has_value(); })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_FALSE(tableId(stored(), "genre").empty()) << "the server stores the new name";
  EXPECT_FALSE(canvas()->renameField());
  // Whatever Return would have opened had it reached the canvas has had its time.
  QTest::qWait(500);
  EXPECT_EQ(sheet(), nullptr) << "Return commits the name only";
  EXPECT_FALSE(model().tableSpec());
  EXPECT_FALSE(model().error()) << why();
  shot(QStringLiteral("forms-rename-done"));
}

TEST_F(PersonRoadForms, TheSheetsColumnEditorShowsTheTableAsItIsAndKeepsWhatIsBeingTyped) {
  launch();
  signUp();
  openSampleForEditing();
  const std::string product = tableId(stored(), "product");
  const auto before = columnNames(stored(), product);
  ASSERT_EQ(before.size(), 6u);
  TableSheet* opened = openSheet(QStringLiteral("product"));
  ASSERT_TRUE(opened);
  TableSheet& on = *opened;
  clickTab(on, 1);
  ColumnsSection* section = nullptr;
  ASSERT_TRUE(until([&] { return (section = on.findChild<ColumnsSection*>()) && section->isVisible(); }));
  QListWidget& list = *section->list();
  EXPECT_EQ(list.count(), 6);

  // A column renamed in the sheet, and typing going on before the server has answered: the server
  // and the sheet's list take the new name, the field the person types in is the same one, still
  // focused, with what is being typed.
  clickRow(list, QStringLiteral("sku"));
  CommitField* name = nullptr;
  ASSERT_TRUE(until([&] { return (name = commitField(on, "column.name")) && name->field()->text() == QStringLiteral("sku"); }));
  QPointer<QLineEdit> field = name->field();
  typeOver(*field, QStringLiteral(" stock_code"));
  sheetChord(on, QKeySequence(Qt::Key_Return));
  QTest::keyClicks(field, QStringLiteral("_x"));
  ASSERT_TRUE(until([&] { return columnNames(stored(), product)[1] == "stock_code"; })) << why();
  ASSERT_TRUE(until([&] { return rowOf(list, QStringLiteral("stock_code")) == 1; })) << rowNames(list).join(u',').toStdString();
  ASSERT_TRUE(field) << "the column's editor is not built again";
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->text(), QStringLiteral(" stock_code_x"));
  shot(QStringLiteral("forms-sheet-renamed-while-typing"), &on);
  sheetChord(on, QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(field->text(), QStringLiteral("stock_code"));
  ASSERT_TRUE(settled());
  EXPECT_EQ(columnNames(stored(), product)[1], "stock_code") << "the text given up was not sent";

  // A move: the list follows.
  click("columns.down", &on);
  ASSERT_TRUE(until([&] { return columnNames(stored(), product)[2] == "stock_code"; })) << why();
  ASSERT_TRUE(until([&] { return rowOf(list, QStringLiteral("stock_code")) == 2; })) << rowNames(list).join(u',').toStdString();

  // A column added: the list, the header and the tab's count show it.
  click("columns.add", &on);
  ASSERT_TRUE(until([&] { return columnNames(stored(), product).size() == 7; })) << why();
  ASSERT_TRUE(until([&] { return list.count() == 7; }));
  // The new column is the chosen one once the add has run its course.
  ASSERT_TRUE(until([&] { return section->chosen() && rowOf(list, section->chosen()->name) == 6; }));
  ASSERT_TRUE(settled());
  auto* tabs = find<QTabBar>(on, "tableSpec.tabs");
  EXPECT_TRUE(until([&] { return tabs->tabText(1) == L(QStringLiteral("컬럼 {0}"), QStringLiteral("7")); })) << tabs->tabText(1).toStdString();
  if (auto* header = find<QLabel>(on, "columns.header")) EXPECT_EQ(header->text(), L(QStringLiteral("컬럼 {0}"), QStringLiteral("7")));
  shot(QStringLiteral("forms-sheet-added"), &on);

  // A blank name is refused: the stored name comes back with the reason, nothing is sent.
  clickRow(list, QStringLiteral("price"));
  ASSERT_TRUE(until([&] { return (name = commitField(on, "column.name")) && name->field()->text() == QStringLiteral("price"); }));
  ASSERT_TRUE(settled());
  const auto beforeBlank = columnNames(stored(), product);
  typeOver(*name->field(), QString());
  sheetChord(on, QKeySequence(Qt::Key_Return));
  EXPECT_EQ(name->field()->text(), QStringLiteral("price"));
  EXPECT_TRUE(name->reason()->isVisible());
  EXPECT_FALSE(name->reason()->text().isEmpty());
  shot(QStringLiteral("forms-sheet-blank-refused"), &on);
  ASSERT_TRUE(settled());
  EXPECT_EQ(columnNames(stored(), product), beforeBlank);

  click("tableSpec.close", &on);
  EXPECT_TRUE(until([&] { return sheet() == nullptr && !model().tableSpec(); }));
}

TEST_F(PersonRoadForms, AColumnRenamedInTheInspectorAsTheSheetOpensIsWhatTheSheetShows) {
  launch();
  signUp();
  openSampleForEditing();
  const std::string product = tableId(stored(), "product");
  QLineEdit* name = columnInInspector(QStringLiteral("product"), QStringLiteral("sku"));
  ASSERT_TRUE(name);
  typeOver(*name, QStringLiteral("stock_code"));
  shot(QStringLiteral("forms-inspector-typed"));

  // Straight to the sheet: leaving the field renames the column while the sheet opens.
  click("inspector.spec");
  ASSERT_TRUE(until([&] { return sheet() != nullptr; })) << why();
  TableSheet& on = *sheet();
  ASSERT_TRUE(until([&] { return columnNames(stored(), product)[1] == "stock_code"; })) << why();
  // The sheet's own reading of the table has the new name: the new index's column choice ...
  clickTab(on, 2);
  const auto offered = [&] {
    QStringList names;
    if (auto* columns = on.findChild<QComboBox*>(QStringLiteral("tableSpec.index.newColumn")); columns && columns->isVisible())
      for (int i = 0; i < columns->count(); ++i) names << columns->itemText(i);
    return names;
  };
  EXPECT_TRUE(until([&] { return offered().contains(QStringLiteral("stock_code")) && !offered().contains(QStringLiteral("sku")); }))
      << offered().join(u',').toStdString();
  shot(QStringLiteral("forms-sheet-indexes-after-inspector-rename"), &on);
  // ... and the column editor, once the window's own reading of the inspected table is in (it
  // comes apart from the sheet's, and under load after it).
  clickTab(on, 1);
  ColumnsSection* section = nullptr;
  ASSERT_TRUE(until([&] { return (section = on.findChild<ColumnsSection*>()) && section->isVisible(); }));
  EXPECT_TRUE(until([&] { return (section = on.findChild<ColumnsSection*>()) && rowOf(*section->list(), QStringLiteral("stock_code")) == 1; }))
      << (section ? rowNames(*section->list()).join(u',').toStdString() : std::string());
  shot(QStringLiteral("forms-sheet-columns-after-inspector-rename"), &on);

  // Closing the sheet changes nothing back: the server and the inspector keep the new name.
  click("tableSpec.close", &on);
  ASSERT_TRUE(until([&] { return sheet() == nullptr; }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(columnNames(stored(), product)[1], "stock_code");
  ColumnsSection* inspector = nullptr;
  ASSERT_TRUE(until([&] { return (inspector = inspectorColumns()) && rowOf(*inspector->list(), QStringLiteral("stock_code")) == 1; }));
  shot(QStringLiteral("forms-inspector-after-sheet"));
}

TEST_F(PersonRoadForms, TheInspectorsColumnEditorKeepsWhatIsBeingTypedAsAnEditLands) {
  launch();
  signUp();
  openSampleForEditing();
  const std::string product = tableId(stored(), "product");
  QPointer<QLineEdit> field = columnInInspector(QStringLiteral("product"), QStringLiteral("sku"));
  ASSERT_TRUE(field);
  QPointer<ColumnsSection> section = inspectorColumns();

  // Return, and typing on before the server has answered.
  typeOver(*field, QStringLiteral("stock_code"));
  chord(QKeySequence(Qt::Key_Return));
  QTest::keyClicks(field, QStringLiteral("_x"));
  ASSERT_TRUE(until([&] { return columnNames(stored(), product)[1] == "stock_code"; })) << why();
  ASSERT_TRUE(until([&] { return section && rowOf(*section->list(), QStringLiteral("stock_code")) == 1; }))
      << (section ? rowNames(*section->list()).join(u',').toStdString() : "the editor was built anew");
  ASSERT_TRUE(settled());
  ASSERT_TRUE(field) << "the column's editor is not built again";
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->text(), QStringLiteral("stock_code_x"));
  shot(QStringLiteral("forms-inspector-renamed-while-typing"));
  chord(QKeySequence(Qt::Key_Escape));
  EXPECT_EQ(field->text(), QStringLiteral("stock_code"));
}

// A column's type switched in the inspector brings the size the new type takes: none for INTEGER
// and TIMESTAMP, a precision and a scale typed as "10,2" for NUMERIC; the list, the length field,
// the stored column and the DDL all say the same.
TEST_F(PersonRoadForms, AColumnsSizeFollowsTheTypeChosenInTheInspector) {
  launch();
  signUp();
  openSampleForEditing();
  const std::string product = tableId(stored(), "product");
  ASSERT_TRUE(columnInInspector(QStringLiteral("product"), QStringLiteral("sku")));
  ColumnsSection* section = inspectorColumns();
  ASSERT_TRUE(section);
  click("columns.add");
  ASSERT_TRUE(until([&] { return columnNames(stored(), product).size() == 7; })) << why();
  ASSERT_TRUE(until([&] { return (section = inspectorColumns()) && section->chosen() && rowOf(*section->list(), section->chosen()->name) == 6; }));
  const QString column = section->chosen()->id;
  const std::string name = section->chosen()->name.toStdString();

  // What a person sees of the column: its row's type text and the length field.
  const auto rowType = [&] {
    ColumnsSection* s = inspectorColumns();
    if (!s) return QString();
    const int row = rowOf(*s->list(), QString::fromStdString(name));
    if (row < 0) return QString();
    const auto labels = s->list()->itemWidget(s->list()->item(row))->findChildren<QLabel*>();
    return labels.size() > 2 ? labels[2]->text() : QString();
  };
  const auto lengthField = [&] {
    CommitField* f = commitField(window(), "column.length");
    return f ? f->field() : nullptr;
  };
  // What the server stores and the DDL it gives.
  const auto storedSize = [&] {
    const kestrova::Model m = stored();
    const kestrova::Json& c = *m.elements.find(column.toStdString());
    return std::pair{c.contains("length") ? std::optional<long long>(c["length"].get<long long>()) : std::nullopt,
                     c.contains("scale") ? std::optional<long long>(c["scale"].get<long long>()) : std::nullopt};
  };
  const auto ddl = [&] {
    kestrova::SqlOptions o;
    o.dialect = "postgresql";
    return kestrova::generateSql(kestrova::readSchema(stored(), kestrova::SqlScope::project()), o).create;
  };
  const auto pick = [&](const QString& typed) {
    auto* type = find<QComboBox>(window(), "column.type");
    ASSERT_TRUE(type);
    QTest::mouseClick(type, Qt::LeftButton); // opens its list
    ASSERT_TRUE(until([&] { return type->view()->isVisible(); }));
    // The entry of that type (its label is the name, then " · " and words), reached by the arrow
    // keys from the list's top: a typed search would go on from the text typed for the last pick.
    int row = -1;
    for (int at = 0; at < type->count() && row < 0; ++at)
      if (type->itemText(at).section(QStringLiteral(" · "), 0, 0) == typed) row = at;
    ASSERT_GE(row, 0) << typed.toStdString();
    QTest::keyClick(type->view(), Qt::Key_Home);
    for (int at = 0; at < row; ++at) QTest::keyClick(type->view(), Qt::Key_Down);
    ASSERT_EQ(type->view()->currentIndex().row(), row);
    QTest::keyClick(type->view(), Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !type->view()->window()->isVisible(); }));
  };
  EXPECT_EQ(rowType(), QStringLiteral("VARCHAR(255)"));

  const struct {
    const char* type;  // typed into the type's list
    const char* size;  // then typed into the length field, when not empty
    const char* shown; // the row's type text
    const char* field; // the length field
    bool open;         // whether it takes typing
    std::optional<long long> length, scale;
    const char* written;
  } steps[] = {
      {"INTEGER", "", "INTEGER", "", false, {}, {}, " INTEGER"},
      {"TIMESTAMP", "", "TIMESTAMP", "", false, {}, {}, " TIMESTAMP"},
      {"NUMERIC", "", "NUMERIC", "", true, {}, {}, " NUMERIC"},
      {"", "10,2", "NUMERIC(10,2)", "10,2", true, 10, 2, " NUMERIC(10,2)"},
      {"DECIMAL", "", "DECIMAL(10,2)", "10,2", true, 10, 2, " DECIMAL(10,2)"},
      {"", "12,2", "DECIMAL(12,2)", "12,2", true, 12, 2, " DECIMAL(12,2)"},
      {"VARCHAR", "", "VARCHAR(255)", "255", true, 255, {}, " VARCHAR(255)"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.type) + step.size);
    if (*step.type) pick(QString::fromLatin1(step.type));
    if (*step.size) {
      QLineEdit* field = lengthField();
      ASSERT_TRUE(field && field->isEnabled());
      typeOver(*field, QString::fromLatin1(step.size));
      chord(QKeySequence(Qt::Key_Return));
    }
    ASSERT_TRUE(until([&] { return settled(100) && rowType() == QLatin1String(step.shown); })) << why() << " shows " << rowType().toStdString();
    EXPECT_TRUE(until([&] { return lengthField() && lengthField()->text() == QLatin1String(step.field); }))
        << lengthField()->text().toStdString();
    EXPECT_EQ(lengthField()->isEnabled(), step.open) << "a type without a size has nothing to type";
    EXPECT_EQ(storedSize(), std::pair(step.length, step.scale));
    const std::string sql = ddl();
    EXPECT_NE(sql.find(name + step.written + ","), std::string::npos) << sql;
    EXPECT_FALSE(model().error()) << why();
  }
  shot(QStringLiteral("forms-column-sizes"));
}

// A person's road through the member lists of the element forms: an attribute, an operation, a
// procedure and a trigger added, chosen, renamed in the list's own editor, moved up and down,
// opened in their own form and deleted, each step stored by the server and each undone in one
// step; a type field that offers "bigint" for "int"; an interaction reference cleared and an
// operand removed from its own form. The forms are shot in light and dark.
#include "PersonRoad.h"

#include "Forms/MemberList.h"
#include "Forms/SuggestField.h"
#include "Views/CommitField.h"
#include "Navigator/NotationPalette.h"

#include "KestrovaServer/Words.h"

#include "NativeSql.h"
#include "ProjectFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTreeView>
#include <QTreeWidget>

namespace {

class PersonRoadFormsMembers : public PersonRoad {
protected:
  // The project as the server stores it now (the sample file until the first edit).
  kestrova::Model stored() {
    if (model().scratch) return serverModel(model().scratch->id);
    QFile file(sample);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, "project.vpp").model;
  }

  // Id and name of an owner's members of a type, in the stored order.
  std::vector<std::pair<std::string, std::string>> members(const std::string& owner, const char* type) {
    const kestrova::Model m = stored();
    std::vector<std::tuple<double, std::string, std::string>> found;
    for (const auto& [id, e] : m.elements.rows())
      if (kestrova::text(e, "parent") == owner && kestrova::text(e, "type") == type)
        found.push_back({kestrova::number(e, "ord"), id, kestrova::text(e, "name")});
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [ord, id, name] : found) out.push_back({id, name});
    return out;
  }
  std::string idNamed(const char* type, const QString& name) {
    const kestrova::Model m = stored();
    for (const auto& [id, e] : m.elements.rows())
      if (kestrova::text(e, "type") == type && kestrova::text(e, "name") == name.toStdString()) return id;
    return {};
  }
  kestrova::Json element(const std::string& id) {
    const kestrova::Model m = stored();
    const kestrova::Json* e = m.elements.find(id);
    return e ? *e : kestrova::Json();
  }

  QWidget* shown(const QString& name) const {
    for (QWidget* w : window().findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
  template <typename T>
  T* shownAs(const QString& name) const {
    return qobject_cast<T*>(shown(name));
  }
  QString inspectorTitle() const {
    auto* title = window().findChild<QLabel*>(QStringLiteral("inspector.title"));
    return title && title->isVisible() ? title->text() : QString();
  }

  void activate() {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  void start() {
    launch();
    signUp();
    openSampleForEditing();
    activate();
    if (!model().inspectorShown()) menu("diagram.inspector");
    ASSERT_TRUE(until([&] { return model().inspectorShown(); }));
  }

  // The find tab: the name typed, Return, the element's result clicked; the inspector shows it.
  void inspectFound(const QString& name) {
    click("navigator.tab.2");
    type("find.field", name);
    QTest::keyClick(window().findChild<QLineEdit*>(QStringLiteral("find.field")), Qt::Key_Return);
    auto* results = window().findChild<QTreeWidget*>(QStringLiteral("find.results"));
    ASSERT_TRUE(results);
    QTreeWidgetItem* found = nullptr;
    ASSERT_TRUE(until([&] {
      found = nullptr;
      for (QTreeWidgetItemIterator it(results); *it; ++it)
        if ((*it)->data(0, Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("find.element.")) &&
            (*it)->text(0).section(QStringLiteral("  "), 0, 0) == name)
          found = *it;
      return found && results->isVisible() && !results->visualItemRect(found).isEmpty();
    })) << name.toStdString();
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(found).center());
    // A result on a diagram opens that diagram and picks the element's shape there; the
    // inspector follows that pick, so the road goes on once it is made.
    ASSERT_TRUE(until([&] { return !model().pendingShape && model().scene() && canvas(); })) << why();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(until([&] { return inspectorTitle() == name; })) << inspectorTitle().toStdString();
  }

  // A click on the member's row in the list of that identifier.
  void chooseRow(const QString& list, const std::string& member) {
    QListWidget* rows = nullptr;
    QListWidgetItem* item = nullptr;
    ASSERT_TRUE(until([&] {
      rows = shownAs<QListWidget>(list + QStringLiteral(".list"));
      item = nullptr;
      for (int i = 0; rows && i < rows->count(); ++i)
        if (rows->item(i)->data(Qt::UserRole).toString().toStdString() == member) item = rows->item(i);
      return item != nullptr;
    })) << list.toStdString() << " " << member;
    rows->scrollToItem(item);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(item).center());
  }

  // Typed into the shown field of that identifier and finished with Return.
  void commit(const QString& field, const QString& text) {
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(until([&] { return (edit = shownAs<QLineEdit>(field)) != nullptr; })) << field.toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  void press(const QString& button) {
    QAbstractButton* b = nullptr;
    ASSERT_TRUE(until([&] { return (b = shownAs<QAbstractButton>(button)) && b->isEnabled(); })) << button.toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // A pick in a pop-up, as a person makes it from the keyboard: the arrow keys step to the entry.
  void pick(const QString& box, const QString& entry) {
    QComboBox* combo = nullptr;
    ASSERT_TRUE(until([&] { return (combo = shownAs<QComboBox>(box)) && combo->isEnabled(); })) << box.toStdString();
    const int at = combo->findText(entry);
    ASSERT_GE(at, 0) << entry.toStdString();
    combo->setFocus(Qt::TabFocusReason);
    while (combo->currentIndex() != at) QTest::keyClick(combo, combo->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
  }

  // The inspector column shot in light and in dark, the theme set from the toolbar.
  void shots(const QString& name) {
    for (const char* theme : {"light", "dark"}) {
      for (int i = 0; i < 3 && model().account().theme() != QLatin1String(theme); ++i) {
        click("theme");
        QTest::qWait(50);
      }
      ASSERT_EQ(model().account().theme(), QLatin1String(theme));
      QWidget* inspector = shown(QStringLiteral("column.inspector"));
      ASSERT_TRUE(inspector);
      shot(QStringLiteral("forms-%1-%2").arg(name, QLatin1String(theme)), inspector);
    }
  }

  PaletteRow* paletteRow(const char* tool) const {
    for (PaletteRow* row : window().findChildren<PaletteRow*>())
      if (row->isVisible() && row->tool().tool == QLatin1String(tool)) return row;
    return nullptr;
  }

  struct Family {
    const char* list;      // the list's identifier
    const char* owner;     // the owner's name in the sample
    const char* type;      // the members' element type
    const char* nameField; // the name field of the list's editor
  };

  // Add, choose, rename, move up (undone in one step), up and down, open and delete (undone in
  // one step) through one member list, each step checked on the server.
  void memberRoad(const Family& f) {
    SCOPED_TRACE(f.list);
    const QString list = QString::fromLatin1(f.list);
    inspectFound(QString::fromLatin1(f.owner));
    const std::string owner = idNamed(f.type == std::string("DBStoredProcedure") ? "DBStoredProcedureContainer"
                                      : f.type == std::string("DBTrigger")       ? "DBTriggerContainer"
                                                                                 : "Class",
                                      QString::fromLatin1(f.owner));
    ASSERT_FALSE(owner.empty());
    const auto before = members(owner, f.type);

    press(list + QStringLiteral(".add"));
    ASSERT_TRUE(until([&] { return members(owner, f.type).size() == before.size() + 1; })) << why();
    std::string added;
    for (const auto& [id, name] : members(owner, f.type))
      if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.first == id; })) added = id;
    ASSERT_FALSE(added.empty());
    ASSERT_TRUE(settled());

    chooseRow(list, added);
    const QString renamed = QStringLiteral("road_%1").arg(QString::fromLatin1(f.type).toLower());
    commit(QString::fromLatin1(f.nameField), renamed);
    ASSERT_TRUE(until([&] { return kestrova::text(element(added), "name") == renamed.toStdString(); })) << why();
    ASSERT_TRUE(until([&] { return shown(list + QStringLiteral(".row.") + QString::fromStdString(added)); }));

    const auto place = [&] {
      const auto now = members(owner, f.type);
      return int(std::find_if(now.begin(), now.end(), [&](const auto& m) { return m.first == added; }) - now.begin());
    };
    const int last = int(before.size());
    ASSERT_EQ(place(), last) << "a new member comes last";
    if (last > 0) {
      press(list + QStringLiteral(".up"));
      ASSERT_TRUE(until([&] { return place() == last - 1; })) << why();
      ASSERT_TRUE(settled());
      menu("edit.undo");
      ASSERT_TRUE(until([&] { return place() == last; })) << "one undo takes the move back";
      ASSERT_TRUE(settled());
      press(list + QStringLiteral(".up"));
      ASSERT_TRUE(until([&] { return place() == last - 1; })) << why();
      ASSERT_TRUE(settled());
      press(list + QStringLiteral(".down"));
      ASSERT_TRUE(until([&] { return place() == last; })) << why();
      ASSERT_TRUE(settled());
    }
    EXPECT_FALSE(shownAs<QAbstractButton>(list + QStringLiteral(".down"))->isEnabled()) << "the last one goes no further down";

    press(list + QStringLiteral(".open"));
    ASSERT_TRUE(until([&] { return inspectorTitle() == renamed; })) << inspectorTitle().toStdString();
    ASSERT_TRUE(until([&] {
      auto* name = shownAs<QLineEdit>(QStringLiteral("form.name"));
      return name && name->text() == renamed;
    })) << "the member's own form";

    inspectFound(QString::fromLatin1(f.owner));
    chooseRow(list, added);
    press(list + QStringLiteral(".delete"));
    ASSERT_TRUE(until([&] { return element(added).is_null(); })) << why();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(until([&] { return !shown(QString::fromLatin1(f.nameField)); })) << "no editor for a member gone";
    menu("edit.undo");
    ASSERT_TRUE(until([&] { return kestrova::text(element(added), "name") == renamed.toStdString(); })) << "one undo brings it back";
    ASSERT_TRUE(settled());
  }
};

} // namespace

TEST_F(PersonRoadFormsMembers, MembersAreAddedRenamedMovedOpenedAndDeletedThroughTheirLists) {
  start();
  memberRoad({"form.attributes", "Invoice", "Attribute", "form.attr.name"});
  memberRoad({"form.operations", "Invoice", "Operation", "form.op.name"});
  // The class with an operation chosen: its compact editor under the operations, whose
  // parameter line the core reads into parameter rows.
  inspectFound(QStringLiteral("Invoice"));
  const std::string operation = idNamed("Operation", QStringLiteral("road_operation"));
  chooseRow(QStringLiteral("form.operations"), operation);
  commit(QStringLiteral("form.op.params"), QStringLiteral("qty : int"));
  ASSERT_TRUE(until([&] {
    const auto params = element(operation).value("parameters", kestrova::Json::array());
    return params.size() == 1 && params[0].value("name", std::string()) == "qty";
  })) << why();
  ASSERT_TRUE(settled());
  commit(QStringLiteral("form.op.return"), QStringLiteral("Money"));
  ASSERT_TRUE(until([&] { return kestrova::text(element(operation), "returnType") == "Money"; })) << why();
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.op.return")); }));
  shots(QStringLiteral("class"));
  memberRoad({"form.procedures", "PROCEDURES", "DBStoredProcedure", "form.proc.name"});
  memberRoad({"form.triggers", "TRIGGERS", "DBTrigger", "form.trigger.name"});
  chooseRow(QStringLiteral("form.triggers"), idNamed("DBTrigger", QStringLiteral("road_dbtrigger")));
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.trigger.name")); }));
  shots(QStringLiteral("triggers"));
  inspectFound(QStringLiteral("audit_orders"));
  shots(QStringLiteral("trigger"));
}

TEST_F(PersonRoadFormsMembers, ATypeFieldOffersBigintForIntAndPicksAreClearedAndOperandsRemoved) {
  start();
  // A parameter's SQL type: "int" offers bigint among at most twenty; a pick is committed.
  inspectFound(QStringLiteral("place_order"));
  const std::string procedure = idNamed("DBStoredProcedure", QStringLiteral("place_order"));
  QLineEdit* type = nullptr;
  ASSERT_TRUE(until([&] { return (type = shownAs<QLineEdit>(QStringLiteral("form.pparam.0.type"))) != nullptr; }));
  type->setFocus();
  type->selectAll();
  QTest::keyClick(type, Qt::Key_Backspace);
  QTest::keyClicks(type, QStringLiteral("int"));
  auto* field = dynamic_cast<SuggestField*>(type->parentWidget());
  ASSERT_TRUE(field);
  QAbstractItemView* popup = field->completer()->popup();
  ASSERT_TRUE(until([&] { return popup->isVisible(); }));
  QStringList offered;
  for (int i = 0; i < popup->model()->rowCount(); ++i) offered << popup->model()->index(i, 0).data().toString();
  EXPECT_TRUE(offered.contains(QStringLiteral("bigint"), Qt::CaseInsensitive)) << offered.join(' ').toStdString();
  EXPECT_LE(offered.size(), 20);
  for (const QString& o : offered) EXPECT_TRUE(o.contains(QStringLiteral("int"), Qt::CaseInsensitive)) << o.toStdString();
  shot(QStringLiteral("forms-procedure-type-offered"));
  shot(QStringLiteral("forms-procedure-type-offered-list"), popup);
  const int other = std::max<int>(0, offered.indexOf(QRegularExpression(QStringLiteral("^integer$"), QRegularExpression::CaseInsensitiveOption)));
  const QString chosen = offered.value(other);
  const QModelIndex index = popup->model()->index(other, 0);
  QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(index).center());
  ASSERT_TRUE(until([&] { return !popup->isVisible(); }));
  QTest::keyClick(type, Qt::Key_Return);
  ASSERT_TRUE(until([&] {
    const auto params = element(procedure).value("parameters", kestrova::Json::array());
    return !params.empty() && params[0].value("type", std::string()) == chosen.toStdString();
  })) << why();
  ASSERT_TRUE(settled());
  shots(QStringLiteral("procedure"));

  // An operation's own form, opened from its class's list, and a C4 element's.
  const std::string total = idNamed("Operation", QStringLiteral("total"));
  const QString owner = QString::fromStdString(kestrova::text(element(kestrova::text(element(total), "parent")), "name"));
  inspectFound(owner);
  chooseRow(QStringLiteral("form.operations"), total);
  press(QStringLiteral("form.operations.open"));
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.addParam")); })) << inspectorTitle().toStdString();
  shots(QStringLiteral("operation"));
  inspectFound(QStringLiteral("Database"));
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.c4.containerKind")); }));
  shots(QStringLiteral("c4"));

  // On the sequence diagram: an operand of the fragment removed from its own form.
  openFromList(QStringLiteral("주문하기"));
  const kestrova::Model before = stored();
  std::string fragment, fragmentShape;
  std::vector<std::string> operands;
  for (const auto& [id, e] : before.elements.rows())
    if (kestrova::text(e, "type") == "CombinedFragment") fragment = id;
  for (const auto& [id, e] : before.elements.rows())
    if (kestrova::text(e, "parent") == fragment && kestrova::text(e, "type") == "InteractionOperand") operands.push_back(id);
  ASSERT_EQ(operands.size(), 2u);
  for (const auto& [id, sh] : before.shapes.rows())
    if (kestrova::text(sh, "element") == fragment) fragmentShape = id;
  const kestrova::Json& frame = *before.shapes.find(fragmentShape);
  // The fragment's operator tab at its top left corner picks it.
  clickAt(QPointF(kestrova::number(frame, "x") + 12, kestrova::number(frame, "y") + 8));
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.operator")); })) << inspectorTitle().toStdString();
  shots(QStringLiteral("fragment"));
  press(QStringLiteral("inspector.child.") + QString::fromStdString(operands.back()));
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.removeOperand")); })) << inspectorTitle().toStdString();
  shots(QStringLiteral("operand"));
  press(QStringLiteral("form.removeOperand"));
  ASSERT_TRUE(until([&] { return element(operands.back()).is_null(); })) << why();
  EXPECT_FALSE(element(operands.front()).is_null());
  ASSERT_TRUE(settled());

  // An interaction reference placed from the palette, pointed at the diagram and cleared again.
  PaletteRow* use = nullptr;
  ASSERT_TRUE(until([&] { return (use = paletteRow("interaction-use")) != nullptr; }));
  QTest::mouseClick(use, Qt::LeftButton);
  clickAt(QPointF(720, 60));
  std::string reference;
  ASSERT_TRUE(until([&] {
    const kestrova::Model m = stored();
    for (const auto& [id, e] : m.elements.rows())
      if (kestrova::text(e, "type") == "InteractionUse") reference = id;
    return !reference.empty();
  })) << why();
  ASSERT_TRUE(settled());
  ASSERT_TRUE(until([&] { return shown(QStringLiteral("form.refersTo")); })) << inspectorTitle().toStdString();
  pick(QStringLiteral("form.refersTo"), QStringLiteral("주문하기"));
  ASSERT_TRUE(until([&] { return !kestrova::text(element(reference), "refersTo").empty(); })) << why();
  ASSERT_TRUE(settled());
  pick(QStringLiteral("form.refersTo"), L(QStringLiteral("(없음 — 이름을 보임)")));
  ASSERT_TRUE(until([&] { return kestrova::text(element(reference), "refersTo").empty(); })) << why();
  ASSERT_TRUE(settled());
  shots(QStringLiteral("interaction-use"));
}

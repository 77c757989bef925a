// The element forms and specification sheets with the real server and the real core: every form
// kind opens on its element of the sample project under its display name, a field commits one
// edit the server records, two quick list edits both survive, the decision table grows and
// shrinks, deletes ask, run their preparatory steps as one undo entry and never send a malformed
// entry, an operand is removed on the diagram of its fragment, the relationship sheet's ON DELETE
// CASCADE and a table sheet's index reach the DDL (and the index runs on a real PostgreSQL).
#include "EndToEnd.h"
#include "LiveMember.h"
#include "WindowSettings.h"

#include "Forms/DecisionTableForm.h"
#include "Forms/ElementFormView.h"
#include "Views/FormChoice.h"
#include "Bridge/FormObject.h"
#include "Forms/MemberList.h"
#include "Forms/RelationshipSheet.h"
#include "Forms/SpecSheets.h"
#include "Forms/TableSheet.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/Words.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUndoStack>

#ifdef KESTROVA_TEST_DATABASES
#include "Databases.h"
#endif

#include <functional>

using kestrova::Json;

namespace {

// Each test drives one window the same way: inspect an element, build a form or sheet on the
// model, work its widgets as a user would, settle, and then compare the server's revision and
// stored element. Views are built on the stack without a parent, so they go before the model they
// refer to.
class WindowRoadForms : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    ASSERT_TRUE(settingsDir.isValid());
    useWindowSettings(settingsDir.path());
    admin = signUpAdmin();
    account = std::make_unique<WindowAccount>();
    account->setClient(admin);
    projectId = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), QStringLiteral("Shop"))).projectId;
    m = std::make_unique<AppModel>(*account);
    // With no live channel, the window learns of new revisions only through its own edits, which
    // keeps the counting of revisions in the tests exact. It has to be cleared before open.
    m->liveStarter = nullptr;
    m->pendingDiagram = QString::fromStdString(kestrova::erDiagram(sample));
    await(m->open(projectId, QStringLiteral("Shop")));
    ASSERT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
    m->setInspectorShown(true);
    m->setEditing(true);
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  // The first element of this type (and name, when one is given) in the sample.
  std::string idOf(const std::string& type, const std::string& name = {}) const {
    // Pairs sort by "ord" and then by id, so the choice stays the same from run to run even when
    // two elements share an "ord".
    std::vector<std::pair<double, std::string>> found;
    for (const auto& [id, e] : sample.elements.rows())
      if (kestrova::text(e, "type") == type && (name.empty() || kestrova::text(e, "name") == name))
        found.push_back({kestrova::number(e, "ord"), id});
    std::sort(found.begin(), found.end());
    // The failure is recorded without stopping, because a fatal check cannot return a string. The
    // caller then goes on with an empty id.
    if (found.empty()) ADD_FAILURE() << "no " << type << " " << name;
    return found.empty() ? std::string() : found.front().second;
  }

  // Shows the element in the inspector; the form follows.
  void inspect(const std::string& id) {
    // The reading is awaited, so m->form() belongs to this element when the function returns.
    m->setInspectedNode(QString::fromStdString(id));
    await(m->inspect());
  }

  kestrova::Model serverModel() const { return modelOfBytes(await(admin->projectFile(projectId)).bytes()); }
  std::int64_t serverRevision() const { return await(admin->projectFile(projectId)).revision(); }
  Json serverElement(const std::string& id) const {
    // The model is kept in a local while the pointer into it is used, and the element is returned
    // as a copy.
    const auto model = serverModel();
    const Json* e = model.elements.find(id);
    // A null value stands for an element the server does not hold, and this is how the tests
    // recognise a deletion.
    return e ? *e : Json();
  }
  // Waits until no edit is under way and the window's form has followed.
  void settle() {
    EXPECT_TRUE(waitUntil([&] { return m->editsPending() == 0; }));
    // Once the last edit is answered, queued work such as reading the form again may still be
    // waiting. These passes let what is ready run, but they do not wait for anything slower, so
    // later checks on a sheet use waitUntil.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }

  // Finishes a field the way a user does: Return for one line, loss of focus for several. A widget
  // of another type is left alone, and the test then fails at its revision check.
  static void commitText(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      // Typed, then Return: a commit field sends only what the user changed.
      line->setText(text);
      // Has to follow setText, which clears the modified flag of a QLineEdit. Without it the field
      // would take the text as its own and send nothing.
      line->setModified(true);
      emit line->returnPressed();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
      area->setPlainText(text);
      // The view is never shown and has no real focus to lose, so the event is sent by hand.
      // sendEvent delivers it at once, so an event on the stack is enough.
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QCoreApplication::sendEvent(area, &out);
    }
  }
  // Types into a commit field (one line or several) and finishes it as leaving it would.
  static void commitField(QWidget* field, const QString& text) {
    // A failure here leaves only this helper, and the calling test goes on to its own checks.
    ASSERT_TRUE(field);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
      line->setText(text);
      line->setModified(true);
      emit line->returnPressed();
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(field)) {
      area->setPlainText(text);
      // Expects the text area to sit directly in a CommitText, as the cast does not check it.
      // Calling done() finishes the field without a focus event.
      static_cast<CommitText*>(area->parentWidget())->done();
    }
  }
  // The widget must be a FormChoice, since the cast is unchecked. The label is the one shown in
  // the list, and a label that is not there fails before anything is chosen.
  static void choose(QWidget* field, const QString& label) {
    auto* box = static_cast<FormChoice*>(field);
    const int index = box->findText(label);
    ASSERT_GE(index, 0) << label.toStdString();
    box->setCurrentIndex(index);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is given here.
    emit box->activated(index);
  }

  QTemporaryDir settingsDir;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
  // Declared after the account, so it is destroyed before it: the model was built on a reference
  // to that account.
  std::unique_ptr<AppModel> m;
  // The same project that SetUp uploads, so ids found here are valid on the server. It does not
  // follow the edits, so it keeps the original names after a rename.
  const kestrova::Model sample = kestrova::sampleProject();
};

} // namespace

// Every form kind on its element of the sample: each field under its identifier with its label,
// no name field of the element form's own (the inspector has it), the kind's display name.
TEST_F(WindowRoadForms, EveryFormKindShowsItsFieldsUnderTheirIdsAndLabels) {
  // The pictures saved here are for people to look at, and nothing compares them.
  const QString shots = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
  QDir().mkpath(shots);
  using Fields = std::vector<std::pair<const char*, const char*>>; // identifier, Korean source label
  // An empty name takes the first element of that type. The absent list holds ids that must not be
  // in the form, such as the operations of an enumeration, which otherwise shares the "class"
  // kind.
  const struct {
    const char* type;
    const char* name;
    const char* kind;
    Fields fields;
    std::vector<const char*> absent;
  } cases[] = {
      {"Class", "Invoice", "class",
       {{"form.attributes", "속성"}, {"form.attributes.add", "속성 추가"}, {"form.attributes.delete", "고른 속성 삭제"},
        {"form.attributes.open", "자세히"}, {"form.attributes.up", "위로"}, {"form.attributes.down", "아래로"},
        {"form.operations", "오퍼레이션"}, {"form.operations.add", "오퍼레이션 추가"}},
       {"form.name"}},
      {"Enumeration", "InvoiceStatus", "class", {{"form.attributes", "속성"}}, {"form.operations"}},
      {"Attribute", "", "attribute",
       {{"form.name", "이름"}, {"form.type", "타입"}, {"form.visibility", "가시성"}, {"form.multiplicity", "다중성"},
        {"form.documentation", "설명"}},
       {}},
      {"Operation", "total", "operation",
       {{"form.name", "이름"}, {"form.visibility", "가시성"}, {"form.return", "반환 타입"}, {"form.addParam", "+ 파라미터"},
        {"form.documentation", "설명"}},
       {}},
      {"DBStoredProcedureContainer", "", "procedures", {{"form.procedures", "프로시저"}, {"form.procedures.add", "프로시저 추가"}}, {}},
      {"DBStoredProcedure", "place_order", "procedure",
       {{"form.name", "이름"}, {"form.kind", "종류"}, {"form.resultSet", "결과 집합"}, {"form.create", "CREATE 문"},
        {"form.comment", "주석"}},
       {}},
      {"DBTriggerContainer", "", "triggers", {{"form.triggers", "트리거"}, {"form.triggers.add", "트리거 추가"}}, {}},
      {"DBTrigger", "audit_orders", "trigger", {{"form.name", "이름"}, {"form.create", "CREATE 문"}}, {}},
      {"DBSequence", "order_seq", "sequence", {{"form.seq.start", "시작 값"}, {"form.seq.cycle", "순환(CYCLE)"}}, {}},
      {"CombinedFragment", "", "fragment",
       {{"form.operator", "연산자"}, {"form.guard.0", "피연산자 1 조건"}, {"form.guard.1", "피연산자 2 조건"},
        {"form.addOperand", "피연산자 추가"}},
       {"form.removeOperand"}},
      {"InteractionOperand", "", "operand", {{"form.guard", "조건"}, {"form.removeOperand", "피연산자 삭제"}}, {}},
      {"RestResource", "orders", "rest", {{"form.method", "메서드"}, {"form.uri", "URI"}, {"form.summary", "요약"}}, {}},
      {"C4modelContainer", "Database", "c4",
       {{"form.c4.technology", "기술"}, {"form.c4.type", "유형"}, {"form.c4.containerKind", "컨테이너 모양"}}, {}},
      {"C4modelPerson", "Staff", "c4", {{"form.c4.type", "유형"}}, {"form.c4.technology", "form.c4.containerKind"}},
      {"DBConstraint", "positive_total", "constraint", {{"form.expression", "식"}}, {}},
      {"BusinessRule", "Refund limit", "ruleText", {{"form.ruleText", "규칙 글"}}, {}},
      {"DecisionTable", "Shipping fee", "decisionTable", {}, {}},
      {"DiagramOverview", "Orders", "overview", {{"form.overview", "보일 다이어그램"}}, {}},
      {"NOTE", "", "shapeText", {{"form.shapeText", "글"}}, {"form.name"}},
  };
  // The label a person reads for a widget: a button's text (or tip), a member list's title.
  const auto labelOf = [](QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().isEmpty() ? b->toolTip() : b->text();
    if (auto* list = qobject_cast<MemberList*>(w)) {
      // The list's header ends with a space and one more word, which is cut off: "속성 3" would give
      // "속성".
      const QString header = list->findChild<QLabel*>(list->objectName() + QStringLiteral(".header"))->text();
      return header.left(header.lastIndexOf(QLatin1Char(' ')));
    }
    return w->accessibleName();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.name);
    // The element must be inspected before the view is built, because the view takes its form from
    // the model.
    inspect(idOf(c.type, c.name));
    ASSERT_TRUE(m->form());
    ElementFormView view(*m, nullptr);
    EXPECT_EQ(view.form().at(QStringLiteral("kind")), JSONValue(QString::fromLatin1(c.kind)));
    for (const auto& [id, label] : c.fields) {
      QWidget* w = view.findChild<QWidget*>(QString::fromLatin1(id));
      ASSERT_TRUE(w) << id;
      // The table holds Korean source labels, and L turns each into the language in use, so the
      // check does not depend on that language.
      EXPECT_EQ(labelOf(w), L(QString::fromUtf8(label))) << id;
    }
    for (const char* id : c.absent) EXPECT_FALSE(view.findChild<QWidget*>(QString::fromLatin1(id))) << id;
    for (auto* line : view.findChildren<QLineEdit*>())
      EXPECT_FALSE(line->objectName() == QStringLiteral("name")) << "the inspector's name field is the only generic one";
    const auto* header = view.findChild<QLabel*>(QStringLiteral("formType"));
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->text().isEmpty());
    EXPECT_NE(header->text(), QString::fromLatin1(c.type)) << "the kind's display name, not its type word";
    // A fixed width and the height the form asks for keep the pictures comparable from run to run.
    view.resize(380, view.sizeHint().height());
    // The type is part of the name because kinds are shared: Class and Enumeration both have the
    // kind "class" and would otherwise overwrite each other's picture.
    view.grab().save(shots + QStringLiteral("/form-%1-%2.png").arg(QString::fromLatin1(c.kind), QString::fromLatin1(c.type)));
  }
}

TEST_F(WindowRoadForms, EachFieldCommitsOneEditTheServerRecords) {
  // The stored value may differ in type from what was entered: the typed text "2000" becomes the
  // number 2000, the choice "예(true)" becomes 1, and the third container shape becomes 2.
  const struct {
    const char* type;
    const char* name;
    const char* field;
    std::function<void(QWidget*)> edit;
    const char* stored; // the element's field on the server
    Json value;
  } cases[] = {
      {"Attribute", "", "form.type", [](QWidget* f) { commitText(f, QStringLiteral("Long")); }, "dataType", "Long"},
      {"Attribute", "", "form.visibility", [](QWidget* f) { choose(f, QStringLiteral("# protected")); }, "visibility", "protected"},
      {"Operation", "total", "form.return", [](QWidget* f) { commitText(f, QStringLiteral("Decimal")); }, "returnType", "Decimal"},
      {"Operation", "total", "form.documentation", [](QWidget* f) { commitText(f, QStringLiteral("Sum of lines")); }, "doc", "Sum of lines"},
      {"DBTrigger", "audit_orders", "form.create", [](QWidget* f) { commitText(f, QStringLiteral("CREATE TRIGGER t")); }, "createStatement", "CREATE TRIGGER t"},
      {"DBSequence", "order_seq", "form.seq.start", [](QWidget* f) { commitText(f, QStringLiteral("2000")); }, "start", 2000},
      {"DBSequence", "order_seq", "form.seq.cycle", [](QWidget* f) { choose(f, QStringLiteral("예(true)")); }, "cycle", 1},
      {"RestResource", "orders", "form.uri", [](QWidget* f) { commitText(f, QStringLiteral("/v2/orders")); }, "uri", "/v2/orders"},
      {"RestResource", "orders", "form.method", [](QWidget* f) { choose(f, QStringLiteral("POST")); }, "method", "POST"},
      {"C4modelContainer", "Database", "form.c4.technology", [](QWidget* f) { commitText(f, QStringLiteral("SQLite")); }, "technology", "SQLite"},
      {"C4modelContainer", "Database", "form.c4.containerKind", [](QWidget* f) { static_cast<FormChoice*>(f)->setCurrentIndex(2); emit static_cast<FormChoice*>(f)->activated(2); }, "containerKind", 2},
      {"DBConstraint", "positive_total", "form.expression", [](QWidget* f) { commitText(f, QStringLiteral("total > 0")); }, "expression", "total > 0"},
      {"BusinessRule", "Refund limit", "form.ruleText", [](QWidget* f) { commitText(f, QStringLiteral("No refunds.")); }, "text", "No refunds."},
      {"InteractionOperand", "", "form.guard", [](QWidget* f) { commitText(f, QStringLiteral("in stock")); }, "guard", "in stock"},
      {"DBStoredProcedure", "place_order", "form.comment", [](QWidget* f) { commitText(f, QStringLiteral("places")); }, "comment", "places"},
      {"Attribute", "", "form.name", [](QWidget* f) { commitText(f, QStringLiteral("mail")); }, "name", "mail"},
      {"DBTrigger", "audit_orders", "form.name", [](QWidget* f) { commitText(f, QStringLiteral("audit")); }, "name", "audit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    // The rows share one project and their edits add up. Ids come from the unchanged sample, so a
    // rename in one row cannot hide the element from a later one.
    const std::string id = idOf(c.type, c.name);
    // Inspected again for each row, so the form starts from what the earlier rows left on the
    // server.
    inspect(id);
    ElementFormView view(*m, nullptr);
    QWidget* field = view.findChild<QWidget*>(QString::fromLatin1(c.field));
    ASSERT_TRUE(field);
    const auto before = serverRevision();
    c.edit(field);
    settle();
    EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
    // Exactly one more: this catches a field that sends nothing as well as one that commits twice,
    // for example on Return and again when it is left.
    EXPECT_EQ(serverRevision(), before + 1);
    // A missing key reads as null, so a field stored under another name shows up as a failed
    // comparison.
    EXPECT_EQ(serverElement(id).value(c.stored, Json()), c.value);
  }
}

TEST_F(WindowRoadForms, TwoQuickListEditsBothSurvive) {
  const std::string total = idOf("Operation", "total");
  // The number of parameters before the clicks, which is also the index of the first new one.
  const auto stored = serverElement(total).value("parameters", Json::array()).size();
  inspect(total);
  {
    ElementFormView view(*m, nullptr);
    auto* add = view.findChild<QPushButton*>(QStringLiteral("form.addParam"));
    ASSERT_TRUE(add);
    // Both before either answer: the second builds on the first.
    add->click();
    // No event runs between the two clicks, so the server's answer to the first cannot be in yet.
    // Were the second built on the list last received, it would replace the first entry and only
    // one would remain.
    add->click();
    settle();
    const Json after = serverElement(total).value("parameters", Json::array());
    ASSERT_EQ(after.size(), stored + 2);
    EXPECT_EQ(after[stored].value("name", Json()), "param");
    // The second name is numbered because the first "param" is already in the list it was built
    // on. Two entries named "param" would mean that it was not.
    EXPECT_EQ(after[stored + 1].value("name", Json()), "param2");
    EXPECT_EQ(after.back().value("type", Json()), "String");
    // The form that came back shows the list the server holds.
    EXPECT_TRUE(view.findChild<QLineEdit*>(QStringLiteral("form.param.%1.name").arg(stored + 1)));
  }

  const std::string table = idOf("DecisionTable", "Shipping fee");
  // The same check for the decision table, which has a form class of its own: two presses must
  // leave two more rules.
  const auto rules = serverElement(table).value("rules", Json::array()).size();
  inspect(table);
  ElementFormView view(*m, nullptr);
  auto* addRule = view.findChild<QPushButton*>(QStringLiteral("dt.addRule"));
  ASSERT_TRUE(addRule);
  addRule->click();
  addRule->click();
  settle();
  EXPECT_EQ(serverElement(table).value("rules", Json::array()).size(), rules + 2);
  EXPECT_FALSE(m->error());
}

TEST_F(WindowRoadForms, DeleteAsksAndNeverSendsAMalformedEntry) {
  const std::string attribute = idOf("Attribute");
  inspect(attribute);
  {
    ElementFormView view(*m, nullptr);
    auto* del = view.findChild<QPushButton*>(QStringLiteral("form.delete"));
    ASSERT_TRUE(del);
    // No answer is prepared for a question here, and the attribute's delete goes through without
    // one.
    del->click();
    settle();
    EXPECT_TRUE(serverElement(attribute).is_null()) << "the attribute is gone on the server";
  }

  // A column's delete asks; declined, nothing is sent.
  const std::string orders = kestrova::elementNamed(sample, "DBTable", "orders");
  // The loop keeps the last column it finds, as any column of the table will do for this test.
  std::string column;
  for (const auto& [id, e] : sample.elements.rows())
    if (kestrova::text(e, "parent") == orders && kestrova::text(e, "type") == "DBColumn") column = id;
  inspect(column);
  int asked = 0;
  // Takes the place of the dialog: the comma expression counts the question and then answers no.
  m->commandHooks.confirm = [&](const QString&, const QString&) { return ++asked, false; };
  const auto before = serverRevision();
  {
    ElementFormView view(*m, nullptr);
    auto* del = view.findChild<QPushButton*>(QStringLiteral("form.delete"));
    ASSERT_TRUE(del);
    del->click();
    settle();
  }
  // Asked exactly once. Together with the unchanged revision this shows that the question came
  // first and that declining stopped the edit.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(serverRevision(), before);

  // An entry without its operation sends nothing and says so.
  JSONValue::Object form = *m->form();
  // The entry has a label, so the form still shows its delete button, but no "op" to tell what to
  // send.
  form[QStringLiteral("delete")] = JSONValue(JSONValue::Object{{QStringLiteral("label"), JSONValue(QStringLiteral("x"))}});
  // The changed form has to be in the model before the view is built from it.
  m->setForm(form);
  ElementFormView view(*m, nullptr);
  view.findChild<QPushButton*>(QStringLiteral("form.delete"))->click();
  settle();
  EXPECT_EQ(serverRevision(), before);
  EXPECT_TRUE(m->error());
}

TEST_F(WindowRoadForms, AnOperandIsRemovedOnTheDiagramOfItsFragment) {
  // The window shows the ER diagram; the fragment lives on a sequence diagram.
  const std::string fragment = idOf("CombinedFragment");
  inspect(fragment);
  std::vector<std::string> operands;
  for (const auto& [id, e] : sample.elements.rows())
    if (kestrova::text(e, "parent") == fragment && kestrova::text(e, "type") == "InteractionOperand") operands.push_back(id);
  // Two operands are needed, so that one can go while the other shows that the fragment kept the
  // rest.
  ASSERT_EQ(operands.size(), 2u);
  // The last operand is inspected itself, so the button in its own form is used and not one in the
  // fragment's form.
  inspect(operands.back());
  ElementFormView view(*m, nullptr);
  auto* remove = view.findChild<QPushButton*>(QStringLiteral("form.removeOperand"));
  ASSERT_TRUE(remove);
  remove->click();
  settle();
  EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
  EXPECT_TRUE(serverElement(operands.back()).is_null());
  // The other operand must still be there: removing the whole fragment would also have passed the
  // check before this one.
  EXPECT_FALSE(serverElement(operands.front()).is_null());
}

TEST_F(WindowRoadForms, TheDecisionTableAddsAndRemovesRowsAndColumns) {
  const std::string table = idOf("DecisionTable", "Shipping fee");
  // Reads the server's element with the form's own parser, so the test and the form agree on how
  // the table is laid out.
  const auto stored = [&] { return DecisionTableForm::Spec::read(serverElement(table)); };
  const auto start = stored();
  // The names and sizes expected below rest on a sample with one rule: the added one is "Rule2",
  // and each row then has two cells.
  ASSERT_EQ(start.rules.size(), 1);
  inspect(table);
  // Each press is one edit; the form is read again from the server's answer in between.
  const auto press = [&](const QString& name) {
    // A new view for each press, built from the form as the last answer left it, so no button of
    // an outdated form is used.
    ElementFormView view(*m, nullptr);
    auto* button = view.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name.toStdString();
    const auto before = serverRevision();
    button->click();
    settle();
    EXPECT_EQ(serverRevision(), before + 1) << name.toStdString();
  };
  press(QStringLiteral("dt.add.cond"));
  press(QStringLiteral("dt.addRule"));
  press(QStringLiteral("dt.add.act"));
  auto now = stored();
  // New entries are numbered by their place in the list: after one condition comes "Condition2".
  EXPECT_EQ(now.conditions, start.conditions + QStringList{QStringLiteral("Condition2")});
  EXPECT_EQ(now.rules, start.rules + QStringList{QStringLiteral("Rule2")});
  EXPECT_EQ(now.actions.size(), start.actions.size() + 1);
  // The cells form a grid with a row for each condition and each action, and a column for each
  // rule. Adding a condition, a rule or an action therefore has to change the grid in the same
  // edit.
  ASSERT_EQ(now.cells.size(), now.conditions.size() + now.actions.size());
  for (const auto& row : now.cells) EXPECT_EQ(row.size(), 2);

  // Index 0 is the sample's own condition, so the added one moves up to take its place. Its row of
  // cells must go with it, or the rows would no longer match their conditions.
  press(QStringLiteral("dt.cond.0.remove"));
  press(QStringLiteral("dt.rule.0.remove"));
  now = stored();
  EXPECT_EQ(now.conditions, QStringList{QStringLiteral("Condition2")});
  EXPECT_EQ(now.rules, QStringList{QStringLiteral("Rule2")});
  ASSERT_EQ(now.cells.size(), now.conditions.size() + now.actions.size());
  // With the first rule gone, each row has lost one cell and is down to one.
  for (const auto& row : now.cells) EXPECT_EQ(row.size(), 1);
  // The last rule cannot go.
  ElementFormView view(*m, nullptr);
  // A table without rules would have no columns, so the button for the only one left is disabled.
  EXPECT_FALSE(view.findChild<QToolButton*>(QStringLiteral("dt.rule.0.remove"))->isEnabled());
  view.resize(380, view.sizeHint().height());
  view.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/form-decisionTable-edited.png"));
  EXPECT_FALSE(m->error());
}

TEST_F(WindowRoadForms, ADeleteWithPreparatoryStepsIsOneUndoStep) {
  const std::string attribute = idOf("Attribute");
  inspect(attribute);
  JSONValue::Object form = *m->form();
  // The steps in "before" are lists of an operation and its arguments. Here one step sets the
  // attribute's documentation to "going", and it has to run before the delete, as afterwards there
  // would be no attribute to change.
  const std::string entry = R"({"label":"x","op":"deleteAttribute","before":[["setDocumentation",")" + attribute + R"(","going"]]})";
  form[QStringLiteral("delete")] = JSONValue::decode(Json::parse(entry));
  m->setForm(form);
  const auto revision = serverRevision();
  // Compared as a difference, so the check does not depend on what is already on the stack.
  const auto undo = m->undoStack().count();
  {
    ElementFormView view(*m, nullptr);
    view.findChild<QPushButton*>(QStringLiteral("form.delete"))->click();
    settle();
  }
  EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
  EXPECT_TRUE(serverElement(attribute).is_null());
  // Each step is an edit of its own on the server; the window undoes them as one.
  EXPECT_EQ(serverRevision(), revision + 2);
  // One more entry although the server counted two revisions. It is waited for, since the steps
  // may be joined only after the last answer.
  EXPECT_TRUE(waitUntil([&] { return m->undoStack().count() == undo + 1; })) << m->undoStack().count() - undo;

  // A step list that is not a list of lists sends nothing.
  const std::string other = idOf("Operation", "total");
  inspect(other);
  form = *m->form();
  // The first step is a list but the second is the number 3. The whole entry has to be checked
  // before anything is sent, or the first step would already have reached the server.
  form[QStringLiteral("delete")] = JSONValue::decode(Json::parse(R"({"label":"x","op":"deleteOperation","before":[["setDocumentation"], 3]})"));
  m->setForm(form);
  const auto before = serverRevision();
  {
    ElementFormView view(*m, nullptr);
    view.findChild<QPushButton*>(QStringLiteral("form.delete"))->click();
    settle();
  }
  // The unchanged revision shows that not even the well-formed first step was sent.
  EXPECT_EQ(serverRevision(), before);
  EXPECT_TRUE(m->error());
  EXPECT_FALSE(serverElement(other).is_null());
}

TEST_F(WindowRoadForms, TheRelationshipSheetsOnDeleteCascadeShowsInTheDdl) {
  // The script is made by the window's own core, so it shows that the edit has also come back into
  // the window. The last argument selects the "colon" style.
  const auto ddl = [&] { return await(m->engine()->sql(std::nullopt, QStringLiteral("postgresql"), false, false, QStringLiteral("colon"))); };
  // Without this check, a sample that already had a cascade would let the last check pass for
  // nothing.
  ASSERT_FALSE(ddl().contains(QStringLiteral("ON DELETE CASCADE")));
  const std::string fk = idOf("DBForeignKey");
  // A plain widget plays the part of the main window: once followed, it gets the sheet as a child
  // when a specification opens, and the child is destroyed with it.
  QWidget window;
  SpecSheets::follow(*m, &window);
  await(m->openSpec(QString::fromStdString(fk)));
  ASSERT_TRUE(m->fkSpec()) << m->error().value_or(QString()).toStdString();
  auto* opened = window.findChild<RelationshipSheet*>();
  ASSERT_TRUE(opened) << "the window opened the sheet";
  RelationshipSheet& sheet = *opened;
  auto* on = sheet.findChild<QCheckBox*>(QStringLiteral("onDelete.on"));
  // Clicked only when it is off, since a click on a checked box would turn it off again.
  if (!on->isChecked()) on->click();
  auto* action = sheet.findChild<QComboBox*>(QStringLiteral("onDelete"));
  // Looked up by the data behind the entry and not by its text, which may be translated.
  const int cascade = action->findData(QStringLiteral("CASCADE"));
  ASSERT_GE(cascade, 0);
  action->setCurrentIndex(cascade);
  // Given by hand, because setCurrentIndex does not send activated. The check after it reads the
  // sheet's own fields and shows that the choice was taken over.
  emit action->activated(cascade);
  EXPECT_EQ(sheet.fields().onDelete, QStringLiteral("CASCADE"));
  // Setting the text is enough here: the sheet collects its fields and sends them only with OK, so
  // no field has to be committed.
  sheet.findChild<QLineEdit*>(QStringLiteral("fromPhrase"))->setText(QStringLiteral("places"));
  sheet.findChild<QLineEdit*>(QStringLiteral("toPhrase"))->setText(QStringLiteral("is placed by"));
  sheet.adjustSize();
  sheet.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/sheet-relationship.png"));
  sheet.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
  sheet.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/sheet-relationship-mapping.png"));
  const auto before = serverRevision();
  // The sheet closes after this, so nothing below uses the reference to it.
  sheet.findChild<QPushButton*>(QStringLiteral("ok"))->click();
  settle();
  EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
  // The action and both phrases go in one edit, unlike the table sheet, where each field is an
  // edit of its own.
  EXPECT_EQ(serverRevision(), before + 1);
  EXPECT_EQ(serverElement(fk).value("onDelete", Json()), "CASCADE");
  EXPECT_EQ(serverElement(fk).value("fromPhrase", Json()), "places");
  EXPECT_TRUE(ddl().contains(QStringLiteral("ON DELETE CASCADE")));
  EXPECT_FALSE(m->fkSpec()) << "OK closed the sheet once the edit was in";
}

// The table sheet has no OK step here: leaving a field sends it, so each row below expects one new
// revision.
TEST_F(WindowRoadForms, TheTableSheetsFieldsEachCommitOneEdit) {
  const std::string orders = kestrova::elementNamed(sample, "DBTable", "orders");
  inspect(orders);
  await(m->openSpec(QString::fromStdString(orders)));
  // The sheet is built over m->tableSpec(), so the specification has to be loaded before it.
  ASSERT_TRUE(m->tableSpec()) << m->error().value_or(QString()).toStdString();
  TableSheet sheet(*m, nullptr);
  sheet.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/sheet-table-general.png"));
  // The stored texts are compared as typed. commitField looks at the widget to decide between
  // Return and done(), so the rows need not say whether a field has one line or several.
  const struct {
    const char* field;
    const char* text;
    const char* stored;
  } cases[] = {{"tableSpec.name", "purchase", "name"}, {"tableSpec.doc", "Orders of the shop.", "doc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const auto before = serverRevision();
    commitField(sheet.findChild<QWidget*>(QString::fromLatin1(c.field)), QString::fromUtf8(c.text));
    settle();
    EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
    EXPECT_EQ(serverRevision(), before + 1);
    EXPECT_EQ(serverElement(orders).value(c.stored, Json()), c.text);
  }
  // Both the title in the sheet and the specification behind it have to follow the rename. They
  // are read again after the edit is answered, so each is waited for.
  EXPECT_TRUE(waitUntil([&] { return sheet.findChild<QLabel*>(QStringLiteral("tableSpec.shownName"))->text() == QStringLiteral("purchase"); }));
  EXPECT_TRUE(waitUntil([&] { return FormObject::text(m->tableSpec()->data, "name") == QStringLiteral("purchase"); }));
  // These tabs are opened only for their pictures. Tab 2, the indexes, is covered by the next
  // test.
  for (int tab : {1, 3}) {
    m->setTableSpecTab(tab);
    sheet.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/sheet-table-%1.png").arg(tab == 1 ? QStringLiteral("columns") : QStringLiteral("relationships")));
  }
}

TEST_F(WindowRoadForms, AnIndexMadeInTheTableSheetShowsInTheDdlAndRunsOnPostgres) {
  const auto ddl = [&] { return await(m->engine()->sql(std::nullopt, QStringLiteral("postgresql"), false, false, QStringLiteral("colon"))); };
  const std::string orders = kestrova::elementNamed(sample, "DBTable", "orders");
  await(m->openSpec(QString::fromStdString(orders)));
  ASSERT_TRUE(m->tableSpec()) << m->error().value_or(QString()).toStdString();
  TableSheet sheet(*m, nullptr);
  // The index widgets are on this tab, so it is opened before they are looked up.
  m->setTableSpecTab(2);
  auto* column = sheet.findChild<QComboBox*>(QStringLiteral("tableSpec.index.newColumn"));
  ASSERT_TRUE(column);
  const int status = column->findText(QStringLiteral("status"));
  ASSERT_GE(status, 0);
  column->setCurrentIndex(status);
  // As with the other choices, the signal is given by hand, so the sheet knows the column before
  // the button is pressed.
  emit column->activated(status);
  auto before = serverRevision();
  sheet.findChild<QPushButton*>(QStringLiteral("tableSpec.index.new"))->click();
  settle();
  // Making the index with its column is one edit, and naming it below is another.
  EXPECT_EQ(serverRevision(), before + 1);
  // The new element's id is known only to the server's model, so it is searched for as an index
  // whose parent is the table.
  std::string index;
  const auto held = serverModel(); // the model must outlive the loop over its rows
  for (const auto& [id, e] : held.elements.rows())
    if (kestrova::text(e, "type") == "DBIndex" && kestrova::text(e, "parent") == orders) index = id;
  ASSERT_FALSE(index.empty()) << m->error().value_or(QString()).toStdString();
  const QString name = QStringLiteral("tableSpec.index.%1.name").arg(QString::fromStdString(index));
  // The widgets of an index carry its id in their names and appear only when the sheet has read
  // the table again, so the name field is waited for.
  ASSERT_TRUE(waitUntil([&] { return sheet.findChild<QLineEdit*>(name) != nullptr; }));
  before = serverRevision();
  commitField(sheet.findChild<QLineEdit*>(name), QStringLiteral("orders_status_idx"));
  settle();
  EXPECT_EQ(serverRevision(), before + 1);
  // The sheet reads the table again after the rename; that reading is in before going on.
  ASSERT_TRUE(waitUntil([&] {
    const auto indexes = FormObject::list(m->tableSpec()->data, "indexes");
    // Exactly one index is expected, the one made here. An old reading with the former name does
    // not pass.
    return indexes.size() == 1 && indexes.front().object() && FormObject::text(*indexes.front().object(), "name") == QStringLiteral("orders_status_idx");
  }));
  // The row is built anew after the rename, and its button shows that this is finished, so the
  // picture shows the final state.
  ASSERT_TRUE(waitUntil([&] { return sheet.findChild<QPushButton*>(QStringLiteral("tableSpec.index.%1.kind.unique").arg(QString::fromStdString(index))) != nullptr; }));
  sheet.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/sheet-table-indexes.png"));
  EXPECT_FALSE(m->error()) << m->error().value_or(QString()).toStdString();
  const QString script = ddl();
  // Checked before the script is run, so a missing index is told apart from a script the database
  // rejects.
  ASSERT_TRUE(script.contains(QStringLiteral("orders_status_idx"))) << script.toStdString();

#ifdef KESTROVA_TEST_DATABASES
  // The port comes from the environment. Without it the test ends as skipped at this point, but
  // the checks above have already been made.
  const auto port = sqltests::envPort("KESTROVA_TEST_PG_PORT");
  if (!port)
    GTEST_SKIP() << "KESTROVA_TEST_PG_PORT is not set: start the servers with tests/sql/start-databases.sh (scripts/test does)";
  sqltests::Postgres db(*port);
  // Runs the whole script, not just the index, since the index needs its table to exist. A result
  // means an error, which is shown together with the script.
  const auto error = db.run(script.toStdString());
  ASSERT_FALSE(error) << *error << "\n" << script.toStdString();
  // Asks PostgreSQL's own catalog, so the index is known to exist and not just to have been
  // written.
  const auto rows = db.query("SELECT indexdef FROM pg_indexes WHERE indexname = 'orders_status_idx'");
  ASSERT_EQ(rows.size(), 1u);
  // The definition must list "status" alone in its brackets. An index over two columns, such as
  // (status, id), would not match.
  EXPECT_NE(rows[0][0].value_or("").find("(status)"), std::string::npos) << rows[0][0].value_or("");
#endif
}

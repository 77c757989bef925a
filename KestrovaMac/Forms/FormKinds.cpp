// The fields of each form kind. Every field commits one edit of the element in the core's own
// operation and spelling; the member lists are MemberForms.cpp, the parameter cards
// ParameterCards.cpp.
#include "Forms/FormKinds.h"

#include "Forms/DecisionTableForm.h"
#include "Forms/ElementFormView.h"
#include "Bridge/FormObject.h"
#include "Forms/FormPage.h"
#include "Forms/MemberForms.h"
#include "Forms/ParameterCards.h"
#include "Views/CommitField.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFormLayout>

#include <functional>
#include <map>

using nlohmann::json;
using FormObject::text;

namespace {

// Tests that the key holds a string, not that the string has content: an empty one counts as
// present, a missing key or another type does not.
bool hasText(const JSONValue::Object& form, const char* key) {
  const auto it = form.find(QString::fromLatin1(key));
  return it != form.end() && it->second.string();
}

// The {id, name} rows of a picker (diagrams, result sets), after the entry `first`.
QList<FormChoice::Option> picks(const JSONValue::Object& form, const char* key, std::optional<FormChoice::Option> first) {
  // A row's name becomes the label and its id the value that a choice sends. Rows that are not
  // objects are left out, and without `first` the list starts at the first row.
  QList<FormChoice::Option> out;
  if (first) out.append(*first);
  for (const JSONValue& row : FormObject::list(form, key))
    if (const auto* r = row.object()) out.append({text(*r, "name"), text(*r, "id").toStdString()});
  return out;
}

// Options whose label and value are the same word, so "GET" is both shown and sent as "GET".
QList<FormChoice::Option> words(const JSONValue::Object& lists, const char* key) {
  QList<FormChoice::Option> out;
  for (const QString& w : FormObject::texts(lists, key)) out.append({w, w.toStdString()});
  return out;
}

// Each field sends only its own key: committing the name "Order" sends updateAttribute with [node,
// {"name": "Order"}]. The rows stand in the order of these calls, because each helper appends to
// the layout.
void attributeKind(FormPage& p) {
  p.line(L(QStringLiteral("이름")), QStringLiteral("form.name"), "name", false, p.update("updateAttribute", "name"));
  p.suggest(L(QStringLiteral("타입")), QStringLiteral("form.type"), "type", "types", p.update("updateAttribute", "type"));
  // updateValue() rather than update(), because a choice yields a JSON value that must go out with
  // its type unchanged instead of as text.
  p.choice(L(QStringLiteral("가시성")), QStringLiteral("form.visibility"), FormObject::choices(p.lists(), "visibilities"),
           p.current("visibility"), p.updateValue("updateAttribute", "visibility"));
  p.line(L(QStringLiteral("다중성")), QStringLiteral("form.multiplicity"), "multiplicity", true, p.update("updateAttribute", "multiplicity"));
  p.area(L(QStringLiteral("설명")), QStringLiteral("form.documentation"), "documentation", p.update("updateAttribute", "documentation"));
}

// Same pattern as attributeKind with updateOperation, but the visibilities come from a list of
// their own, "operationVisibilities". The parameter cards are built between the return type and
// the documentation, so moving that call moves the cards.
void operationKind(FormPage& p) {
  p.line(L(QStringLiteral("이름")), QStringLiteral("form.name"), "name", false, p.update("updateOperation", "name"));
  p.choice(L(QStringLiteral("가시성")), QStringLiteral("form.visibility"), FormObject::choices(p.lists(), "operationVisibilities"),
           p.current("visibility"), p.updateValue("updateOperation", "visibility"));
  p.suggest(L(QStringLiteral("반환 타입")), QStringLiteral("form.return"), "returnType", "types", p.update("updateOperation", "returnType"));
  ParameterCards::build(p, ParameterCards::operation());
  p.area(L(QStringLiteral("설명")), QStringLiteral("form.documentation"), "documentation", p.update("updateOperation", "documentation"));
}

void procedureKind(FormPage& p) {
  p.line(L(QStringLiteral("이름")), QStringLiteral("form.name"), "name", false, p.update("updateProcedure", "name"));
  // The plain sender is kept in a variable so that the choice below can wrap it and change a null
  // before it goes out.
  const auto type = p.updateValue("updateProcedure", "procedureType");
  // A choice without a value arrives here as null and is sent as 0; other codes pass through
  // unchanged.
  p.choice(L(QStringLiteral("종류")), QStringLiteral("form.kind"), FormObject::choices(p.lists(), "procedureTypes"),
           p.current("procedureType"), [type](const json& code) { type(code.is_null() ? json(0) : code); });
  // "없음" is sent as null, which the core stores as no result set.
  const auto resultSet = hasText(p.form, "resultSet") ? p.current("resultSet") : json();
  // The picker's entry for none has the value null, so the current value must be null as well to
  // match it. A missing key, a value that is not a string and an empty string all end up as null
  // here; an id such as "r1" stays as it is.
  p.choice(L(QStringLiteral("결과 집합")), QStringLiteral("form.resultSet"),
           picks(p.form, "resultSets", FormChoice::Option{L(QStringLiteral("없음")), json()}), resultSet == json("") ? json() : resultSet, p.updateValue("updateProcedure", "resultSet"));
  ParameterCards::build(p, ParameterCards::procedure());
  p.area(L(QStringLiteral("CREATE 문")), QStringLiteral("form.create"), "createStatement", p.update("updateProcedure", "createStatement"));
  p.area(L(QStringLiteral("주석")), QStringLiteral("form.comment"), "comment", p.update("updateProcedure", "comment"));
}

void triggerKind(FormPage& p) {
  p.line(L(QStringLiteral("이름")), QStringLiteral("form.name"), "name", false, p.update("updateTrigger", "name"));
  p.area(L(QStringLiteral("CREATE 문")), QStringLiteral("form.create"), "createStatement", p.update("updateTrigger", "createStatement"));
}

// A yes / no option is a three-way choice: not given, yes, no.
void sequenceKind(FormPage& p) {
  // The position of each entry is also its code: 0 not given, 1 yes, 2 no. These numbers are sent
  // as they are, so reordering the entries must not change them.
  const QList<FormChoice::Option> three = {
      {L(QStringLiteral("지정 안 함")), 0}, {L(QStringLiteral("예(true)")), 1}, {L(QStringLiteral("아니오(false)")), 2}};
  // One field for each option the form lists, in the form's order. The option's key gives both the
  // widget's identifier and the key of the edit, so keys have to differ from one another for the
  // fields to be told apart.
  for (const JSONValue& row : FormObject::list(p.form, "options")) {
    const auto* o = row.object();
    if (!o) continue;
    const std::string key = text(*o, "key").toStdString();
    const QString id = QStringLiteral("form.seq.") + QString::fromStdString(key);
    // The callbacks run long after this function has returned, so they copy the view's address,
    // the node and the key instead of referring to `p` or the row.
    ElementFormView* v = &p.view;
    const std::string node = p.node();
    const auto send = [v, node, key](const json& value) { v->send(QStringLiteral("setDbSequence"), {node, json{{key, value}}}); };
    const auto choice = o->find(QStringLiteral("choice"));
    // An option is a three-way choice only when "choice" is present, is a boolean and is true;
    // otherwise it falls through to the text field below.
    if (choice != o->end() && choice->second.boolean() && *choice->second.boolean()) {
      // A missing value counts as 0, the entry for not given; a value of 1 selects the yes entry.
      // The cast makes it an integer like the codes in `three`.
      const auto value = FormObject::number(*o, "value");
      p.choice(text(*o, "label"), id, three, json(value ? static_cast<long long>(*value) : 0LL), send);
      continue;
    }
    // A second page over the same view and layout but with the option's row as its form, so that
    // line() reads "text" from the row. It lives only for this pass of the loop, hence the
    // callback holds `send` and not the page.
    FormPage option{p.view, p.layout, *o};
    option.line(text(*o, "label"), id, "text", true, [send](const QString& value) { send(value.toStdString()); });
  }
}

// Works with two kinds of id: the operator and the new operand are addressed through the
// fragment's node, while each guard is addressed through the id of its own operand.
void fragmentKind(FormPage& p) {
  const std::string node = p.node();
  ElementFormView* v = &p.view;
  p.choice(L(QStringLiteral("연산자")), QStringLiteral("form.operator"), words(p.lists(), "operators"), p.current("operator"),
           [v, node](const json& op) { v->send(QStringLiteral("setOperator"), {node, op}); });
  // Counts only the rows that are objects, which keeps the numbering free of gaps. The label
  // counts from 1 and the identifier from 0: the first operand is labelled 1 and its field is
  // "form.guard.0".
  int i = 0;
  for (const JSONValue& row : FormObject::list(p.form, "operands")) {
    const auto* o = row.object();
    if (!o) continue;
    const std::string operand = text(*o, "id").toStdString();
    FormPage guard{p.view, p.layout, *o};
    guard.line(L(QStringLiteral("피연산자 {0} 조건"), QString::number(i + 1)), QStringLiteral("form.guard.") + QString::number(i), "guard",
               true, [v, operand](const QString& value) { v->send(QStringLiteral("setGuard"), {operand, value.toStdString()}); });
    ++i;
  }
  // Operands are added on the sequence diagram that shows this fragment, which need not be the
  // one the window shows.
  const std::string diagram = p.view.diagramOfElement();
  // addOperand names the diagram first, so without one there is no button; the fields above work
  // without it and are already laid out.
  if (diagram.empty()) return;
  p.button(L(QStringLiteral("피연산자 추가")), QStringLiteral("form.addOperand"),
           [v, diagram, node] { v->send(QStringLiteral("addOperand"), {diagram, node}); });
}

// Here the node is the operand itself, so set() can address the guard directly. Removing it also
// needs the diagram, and the button is left out when there is none. The last argument of button()
// gives it the destructive look.
void operandKind(FormPage& p) {
  p.line(L(QStringLiteral("조건")), QStringLiteral("form.guard"), "guard", true, p.set("setGuard"));
  const std::string diagram = p.view.diagramOfElement();
  if (diagram.empty()) return;
  ElementFormView* v = &p.view;
  const std::string node = p.node();
  p.button(L(QStringLiteral("피연산자 삭제")), QStringLiteral("form.removeOperand"),
           [v, diagram, node] { v->send(QStringLiteral("removeOperand"), {diagram, node}); }, true);
}

// All three fields share the operation setRestResource and differ in the key they send, so an edit
// of the summary does not resend the method or the URI.
void restKind(FormPage& p) {
  p.choice(L(QStringLiteral("메서드")), QStringLiteral("form.method"), words(p.lists(), "methods"), p.current("method"),
           p.updateValue("setRestResource", "method"));
  p.line(QStringLiteral("URI"), QStringLiteral("form.uri"), "uri", true, p.update("setRestResource", "uri"));
  p.line(L(QStringLiteral("요약")), QStringLiteral("form.summary"), "summary", true, p.update("setRestResource", "summary"));
}

// Each field shows only when the core's form has its key.
void c4Kind(FormPage& p) {
  // Presence decides, not content: an empty technology still gets its field, so that a first value
  // can be typed in. The same holds for the type below.
  if (hasText(p.form, "technology"))
    p.line(L(QStringLiteral("기술")), QStringLiteral("form.c4.technology"), "technology", true, p.set("setTechnology"),
           L(QStringLiteral("예: Spring Boot · PostgreSQL · HTTPS/JSON")));
  if (hasText(p.form, "c4Type"))
    p.line(L(QStringLiteral("유형")), QStringLiteral("form.c4.type"), "c4Type", true, p.set("setC4Type"),
           L(QStringLiteral("예: External · Server · Kubernetes Pod")));
  // The shape picker depends on a number rather than a string, which is why hasText() cannot serve
  // as the test here.
  if (!FormObject::number(p.form, "containerKind")) return;
  QList<FormChoice::Option> kinds;
  long long position = 0;
  // An entry's value is its position in the list, so the third word has the value 2 and choosing
  // it sends setContainerType with [node, 2]. The words must therefore stay in the order in which
  // the form gives them.
  for (const QString& w : FormObject::texts(p.form, "containerKinds")) kinds.append({w, position++});
  const std::string node = p.node();
  ElementFormView* v = &p.view;
  p.choice(L(QStringLiteral("컨테이너 모양")), QStringLiteral("form.c4.containerKind"), kinds, p.current("containerKind"),
           [v, node](const json& c) { v->send(QStringLiteral("setContainerType"), {node, c}); });
}

// The whole table is saved on every change, built on the table last sent.
void decisionKind(FormPage& p) {
  // The form's table is read into a Spec and written back to JSON first, so the table handed to
  // listToEdit() has the same shape as the ones noted by listSent() below. The result is then read
  // into the Spec that the form edits.
  const auto spec = DecisionTableForm::Spec::read(
      p.view.listToEdit(QStringLiteral("decisionTable"), DecisionTableForm::Spec::read(FormObject::plain(JSONValue(p.form))).json()));
  ElementFormView* v = &p.view;
  const std::string id = p.node();
  auto* form = new DecisionTableForm(spec, [v, id](const DecisionTableForm::Spec& next) {
    // Noted under the same key that listToEdit() is asked for above, and before send(), so the new
    // table is on record whatever the sending sets off. Changing the key in one place only would
    // break the pair.
    v->listSent(QStringLiteral("decisionTable"), next.json());
    v->send(QStringLiteral("setDecisionTable"), {id, next.json()});
  }, p.parent());
  p.layout.addRow(form);
}

void overviewKind(FormPage& p) {
  const std::string node = p.node();
  ElementFormView* v = &p.view;
  // Decides two things that must agree: with a target the picker has no blank entry and starts on
  // the target's id; without one it gets an extra entry with the value "" and starts on that.
  const bool chosen = hasText(p.form, "current");
  // Without a target the picker starts on an entry that stands for none and sends nothing.
  const auto none = chosen ? std::nullopt : std::optional<FormChoice::Option>(FormChoice::Option{L(QStringLiteral("(고르지 않음)")), json("")});
  p.choice(L(QStringLiteral("보일 다이어그램")), QStringLiteral("form.overview"), picks(p.form, "diagrams", none),
           chosen ? p.current("current") : json(""), [v, node](const json& d) {
             // Drops the blank entry's "" and anything that is not a string, so choosing the blank
             // entry leaves the element as it was.
             if (d.is_string() && !d.get<std::string>().empty()) v->send(QStringLiteral("setDiagramOverviewTarget"), {node, d});
           });
}

// Unlike overviewKind, the entry for none is offered at all times and is a real edit: its value is
// null, sent as [node, null]. A form without "current" also reads as null and so starts on that
// entry.
void interactionUseKind(FormPage& p) {
  const std::string node = p.node();
  ElementFormView* v = &p.view;
  // The entry for none clears the reference: the fragment then shows its own name.
  p.choice(L(QStringLiteral("참조 다이어그램")), QStringLiteral("form.refersTo"),
           picks(p.form, "diagrams", FormChoice::Option{L(QStringLiteral("(없음 — 이름을 보임)")), json()}), p.current("current"),
           [v, node](const json& d) { v->send(QStringLiteral("setInteractionReference"), {node, d}); });
}

using Builder = std::function<void(FormPage&)>;

// Built once, on the first call, and then shared. The keys are matched exactly against the kind
// given to build(), so a new kind needs an entry here before its fields can appear.
const std::map<QString, Builder>& builders() {
  static const std::map<QString, Builder> table = {
      {QStringLiteral("class"), MemberForms::classForm},
      {QStringLiteral("attribute"), attributeKind},
      {QStringLiteral("operation"), operationKind},
      {QStringLiteral("procedures"), MemberForms::proceduresForm},
      {QStringLiteral("procedure"), procedureKind},
      {QStringLiteral("triggers"), MemberForms::triggersForm},
      {QStringLiteral("trigger"), triggerKind},
      {QStringLiteral("sequence"), sequenceKind},
      {QStringLiteral("fragment"), fragmentKind},
      {QStringLiteral("operand"), operandKind},
      {QStringLiteral("rest"), restKind},
      {QStringLiteral("c4"), c4Kind},
      {QStringLiteral("constraint"),
       [](FormPage& p) { p.line(L(QStringLiteral("식")), QStringLiteral("form.expression"), "expression", false, p.set("setConstraintExpression")); }},
      {QStringLiteral("ruleText"), [](FormPage& p) { p.area(L(QStringLiteral("규칙 글")), QStringLiteral("form.ruleText"), "text", p.set("setRuleText")); }},
      {QStringLiteral("decisionTable"), decisionKind},
      {QStringLiteral("overview"), overviewKind},
      {QStringLiteral("interactionUse"), interactionUseKind},
      {QStringLiteral("shapeText"),
       [](FormPage& p) {
         // The edit is addressed by the form's "shape" id and not by p.node(), so set() does not
         // fit. The id is copied because the callback outlives the page.
         const std::string shape = text(p.form, "shape").toStdString();
         ElementFormView* v = &p.view;
         p.area(L(QStringLiteral("글")), QStringLiteral("form.shapeText"), "text",
                [v, shape](const QString& t) { v->send(QStringLiteral("setShapeText"), {shape, t.toStdString()}); });
       }},
  };
  return table;
}

} // namespace

namespace FormKinds {

// Looks the kind up before touching the layout, so for an unknown kind it returns false and adds
// no rows.
bool build(const QString& kind, ElementFormView& view, QFormLayout& layout) {
  const auto it = builders().find(kind);
  if (it == builders().end()) return false;
  // The page is a local that refers to the view, the layout and the form and ends with this call.
  // Builders may use it freely while they run, but a callback they leave behind must copy what it
  // needs.
  FormPage page{view, layout, view.form()};
  it->second(page);
  return true;
}

} // namespace FormKinds

// The fields of each form kind. Every field commits one edit of the element in the core's own
// operation and spelling; list editors (parameters, decision tables) send the whole list, built on
// the list last sent.
#include "Forms/FormKinds.h"

#include "Forms/DecisionTableForm.h"
#include "Forms/ElementFormView.h"
#include "Forms/FormObject.h"
#include "Forms/RowListEditor.h"
#include "Navigator/CommitField.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QCompleter>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>
#include <map>

using nlohmann::json;
using FormObject::text;

namespace {

// A text of several lines: committed when it loses the focus with another text.
class FormTextArea : public QPlainTextEdit {
public:
  FormTextArea(const QString& value, std::function<void(const QString&)> commit, QWidget* parent)
      : QPlainTextEdit(value, parent), shown_(value), commit_(std::move(commit)) {
    setTabChangesFocus(true);
    setMinimumHeight(70);
  }

protected:
  void focusOutEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusOutEvent(event);
    if (toPlainText() == shown_) return;
    shown_ = toPlainText();
    commit_(shown_);
  }

private:
  QString shown_;
  std::function<void(const QString&)> commit_;
};

struct Page {
  ElementFormView& view;
  QFormLayout& layout;
  const JSONValue::Object& form;
  std::string node() const { return view.node().toStdString(); }
  QWidget* parent() const { return layout.parentWidget(); }

  // A one-line field: trimmed text, committed when it changed; blank only where allowed.
  CommitField* line(const QString& label, const char* key, bool allowEmpty, std::function<void(const QString&)> commit,
                    const char* suggestions = nullptr) {
    auto* field = new CommitField(QString(), text(form, key), QString::fromLatin1(key), allowEmpty, QString(), std::move(commit), parent());
    field->field()->setAccessibleName(label);
    if (suggestions) {
      QLineEdit* edit = field->field();
      auto* completer = new QCompleter(FormObject::texts(view.model().formLists, suggestions), edit);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      edit->setCompleter(completer);
      // A chosen completion is the user's text: Return or leaving commits it.
      QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), edit, [edit] { edit->setModified(true); });
    }
    layout.addRow(label, field);
    return field;
  }

  void area(const QString& label, const char* key, std::function<void(const QString&)> commit) {
    auto* edit = new FormTextArea(text(form, key), std::move(commit), parent());
    edit->setObjectName(QString::fromLatin1(key));
    layout.addRow(label, edit);
  }

  void choice(const QString& label, const char* name, QList<FormChoice::Option> options, const json& current,
              std::function<void(const json&)> commit) {
    auto* box = new FormChoice(options, current, parent());
    box->setObjectName(QString::fromLatin1(name));
    box->chosen = std::move(commit);
    layout.addRow(label, box);
  }

  // `op` [node, {key: value}] for one field.
  std::function<void(const QString&)> update(const char* op, const char* key) const {
    ElementFormView* v = &view;
    const std::string id = node();
    return [v, op, key, id](const QString& value) { v->send(QString::fromLatin1(op), {id, json{{key, value.toStdString()}}}); };
  }
  std::function<void(const json&)> updateValue(const char* op, const char* key) const {
    ElementFormView* v = &view;
    const std::string id = node();
    return [v, op, key, id](const json& value) { v->send(QString::fromLatin1(op), {id, json{{key, value}}}); };
  }
  // `op` [node, text].
  std::function<void(const QString&)> set(const char* op) const {
    ElementFormView* v = &view;
    const std::string id = node();
    return [v, op, id](const QString& value) { v->send(QString::fromLatin1(op), {id, value.toStdString()}); };
  }

  // The member rows of a list: a double click shows the member, the button adds one.
  void members(const QString& title, const char* key, const char* addOp) {
    auto* list = new QListWidget(parent());
    list->setObjectName(QString::fromLatin1(key));
    for (const JSONValue& row : FormObject::list(form, key)) {
      const auto* r = row.object();
      if (!r) continue;
      QString shown = text(*r, "name");
      if (!text(*r, "type").isEmpty()) shown += QStringLiteral(" : ") + text(*r, "type");
      if (r->count(QStringLiteral("parameters")))
        shown = text(*r, "name") + QStringLiteral("(") + text(*r, "parameters") + QStringLiteral(")") +
                (text(*r, "returnType").isEmpty() ? QString() : QStringLiteral(" : ") + text(*r, "returnType"));
      auto* item = new QListWidgetItem(shown, list);
      item->setData(Qt::UserRole, text(*r, "id"));
    }
    list->setMinimumHeight(80);
    ElementFormView* v = &view;
    QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                     [v](QListWidgetItem* item) { v->inspectMember(item->data(Qt::UserRole).toString()); });
    auto* add = new QPushButton(L(QStringLiteral("추가")), parent());
    add->setObjectName(QStringLiteral("add.") + QString::fromLatin1(key));
    const std::string id = node();
    QObject::connect(add, &QPushButton::clicked, add, [v, addOp, id] { v->send(QString::fromLatin1(addOp), {id}); });
    layout.addRow(title, list);
    layout.addRow(QString(), add);
  }

  // A parameter list of an operation or a procedure, sent whole through `op`.
  void parameters(const char* op, QList<RowListEditor::Column> columns) {
    const json rows = view.listToEdit(QStringLiteral("parameters"), FormObject::plain(JSONValue(FormObject::list(form, "parameters"))));
    auto* editor = new RowListEditor(std::move(columns), rows, parent());
    editor->setObjectName(QStringLiteral("parameters"));
    ElementFormView* v = &view;
    const std::string id = node();
    editor->send = [v, op, id](const json& next) {
      v->listSent(QStringLiteral("parameters"), next);
      v->send(QString::fromLatin1(op), {id, json{{"parameters", next}}});
    };
    layout.addRow(L(QStringLiteral("파라미터")), editor);
  }

  // The first diagram the element is drawn on, else the window's.
  std::string diagramOfElement() const {
    const auto& inspected = view.model().inspected();
    if (inspected && inspected->element && inspected->element->id == view.node())
      for (const auto& a : inspected->element->appearances) return a.diagramId.toStdString();
    return view.model().diagramId().value_or(QString()).toStdString();
  }
};


QList<FormChoice::Option> pickList(const JSONValue::Object& form, const char* key, bool none) {
  QList<FormChoice::Option> out;
  if (none) out.append({L(QStringLiteral("없음")), json()}); // no choice is stored as null
  for (const JSONValue& row : FormObject::list(form, key))
    if (const auto* r = row.object()) out.append({text(*r, "name"), text(*r, "id").toStdString()});
  return out;
}

json current(const JSONValue::Object& form, const char* key) {
  const auto it = form.find(QString::fromLatin1(key));
  return it == form.end() ? json() : FormObject::plain(it->second);
}

void classKind(Page& p) {
  p.members(L(QStringLiteral("속성")), "attributes", "addAttribute");
  if (text(p.form, "type") != QStringLiteral("Enumeration"))
    p.members(L(QStringLiteral("오퍼레이션")), "operations", "addOperation");
}

void attributeKind(Page& p) {
  const auto& lists = p.view.model().formLists;
  p.line(L(QStringLiteral("유형")), "type", false, p.update("updateAttribute", "type"), "types");
  p.choice(L(QStringLiteral("가시성")), "visibility", FormObject::choices(lists, "visibilities"), current(p.form, "visibility"),
           p.updateValue("updateAttribute", "visibility"));
  p.line(L(QStringLiteral("다중성")), "multiplicity", true, p.update("updateAttribute", "multiplicity"));
  p.area(L(QStringLiteral("설명")), "documentation", p.update("updateAttribute", "documentation"));
}

void operationKind(Page& p) {
  const auto& lists = p.view.model().formLists;
  p.choice(L(QStringLiteral("가시성")), "visibility", FormObject::choices(lists, "operationVisibilities"),
           current(p.form, "visibility"), p.updateValue("updateOperation", "visibility"));
  p.line(L(QStringLiteral("반환 유형")), "returnType", false, p.update("updateOperation", "returnType"), "types");
  p.parameters("updateOperation", {{"name", L(QStringLiteral("이름")), {}, true},
                                   {"type", L(QStringLiteral("유형")), {}, true},
                                   {"direction", L(QStringLiteral("방향")), FormObject::choices(lists, "directions")}});
  p.area(L(QStringLiteral("설명")), "documentation", p.update("updateOperation", "documentation"));
}

void procedureKind(Page& p) {
  const auto& lists = p.view.model().formLists;
  p.choice(L(QStringLiteral("종류")), "procedureType", FormObject::choices(lists, "procedureTypes"),
           current(p.form, "procedureType"), p.updateValue("updateProcedure", "procedureType"));
  p.choice(L(QStringLiteral("결과 집합")), "resultSet", pickList(p.form, "resultSets", true),
           current(p.form, "resultSet") == json("") ? json() : current(p.form, "resultSet"),
           p.updateValue("updateProcedure", "resultSet"));
  p.parameters("updateProcedure", {{"kind", L(QStringLiteral("방향")), FormObject::choices(lists, "parameterKinds")},
                                   {"name", L(QStringLiteral("이름")), {}, true},
                                   {"type", L(QStringLiteral("유형")), {}, true}});
  p.area(L(QStringLiteral("CREATE 문")), "createStatement", p.update("updateProcedure", "createStatement"));
  p.area(L(QStringLiteral("주석")), "comment", p.update("updateProcedure", "comment"));
}

void sequenceKind(Page& p) {
  const QList<FormChoice::Option> three = {
      {L(QStringLiteral("지정 안 함")), 0}, {L(QStringLiteral("예")), 1}, {L(QStringLiteral("아니요")), 2}};
  for (const JSONValue& row : FormObject::list(p.form, "options")) {
    const auto* o = row.object();
    if (!o) continue;
    const std::string key = text(*o, "key").toStdString();
    ElementFormView* v = &p.view;
    const std::string id = p.node();
    if (o->count(QStringLiteral("choice"))) {
      auto* box = new FormChoice(three, current(*o, "value"), p.parent());
      box->setObjectName(QString::fromStdString(key));
      box->chosen = [v, id, key](const json& value) { v->send(QStringLiteral("setDbSequence"), {id, json{{key, value}}}); };
      p.layout.addRow(text(*o, "label"), box);
      continue;
    }
    auto* edit = new CommitField(QString(), text(*o, "text"), QString::fromStdString(key), true, QString(), [v, id, key](const QString& value) {
      v->send(QStringLiteral("setDbSequence"), {id, json{{key, value.toStdString()}}});
    }, p.parent());
    edit->field()->setAccessibleName(text(*o, "label"));
    p.layout.addRow(text(*o, "label"), edit);
  }
}

void fragmentKind(Page& p) {
  QList<FormChoice::Option> operators;
  for (const QString& w : FormObject::texts(p.view.model().formLists, "operators")) operators.append({w, w.toStdString()});
  const std::string id = p.node();
  ElementFormView* v = &p.view;
  p.choice(L(QStringLiteral("연산자")), "operator", operators, current(p.form, "operator"),
           [v, id](const json& op) { v->send(QStringLiteral("setOperator"), {id, op}); });
  // Operands are added to and removed from the sequence diagram that shows this fragment, which
  // need not be the one the window shows.
  const std::string diagram = p.diagramOfElement();
  for (const JSONValue& row : FormObject::list(p.form, "operands")) {
    const auto* o = row.object();
    if (!o) continue;
    const std::string operand = text(*o, "id").toStdString();
    auto* line = new QWidget(p.parent());
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    auto* guard = new CommitField(QString(), text(*o, "guard"), QStringLiteral("guard.") + text(*o, "id"), true, QString(), [v, operand](const QString& value) {
      v->send(QStringLiteral("setGuard"), {operand, value.toStdString()});
    }, line);
    auto* remove = new QPushButton(QStringLiteral("−"), line);
    remove->setObjectName(QStringLiteral("removeOperand.") + text(*o, "id"));
    remove->setAccessibleName(L(QStringLiteral("피연산자 삭제")));
    remove->setFixedWidth(32);
    QObject::connect(remove, &QPushButton::clicked, remove,
                     [v, diagram, operand] { v->send(QStringLiteral("removeOperand"), {diagram, operand}); });
    h->addWidget(guard, 1);
    h->addWidget(remove);
    p.layout.addRow(L(QStringLiteral("피연산자")), line);
  }
  auto* add = new QPushButton(L(QStringLiteral("피연산자 추가")), p.parent());
  add->setObjectName(QStringLiteral("addOperand"));
  QObject::connect(add, &QPushButton::clicked, add, [v, diagram, id] { v->send(QStringLiteral("addOperand"), {diagram, id}); });
  p.layout.addRow(QString(), add);
}

void restKind(Page& p) {
  QList<FormChoice::Option> methods;
  for (const QString& w : FormObject::texts(p.view.model().formLists, "methods")) methods.append({w, w.toStdString()});
  p.choice(L(QStringLiteral("메서드")), "method", methods, current(p.form, "method"), p.updateValue("setRestResource", "method"));
  p.line(QStringLiteral("URI"), "uri", true, p.update("setRestResource", "uri"));
  p.area(L(QStringLiteral("요약")), "summary", p.update("setRestResource", "summary"));
}

void c4Kind(Page& p) {
  if (p.form.count(QStringLiteral("technology"))) p.line(L(QStringLiteral("기술")), "technology", true, p.set("setTechnology"));
  p.line(L(QStringLiteral("유형")), "c4Type", true, p.set("setC4Type"));
  if (!p.form.count(QStringLiteral("containerKinds"))) return;
  QList<FormChoice::Option> kinds;
  int code = 0;
  for (const QString& w : FormObject::texts(p.form, "containerKinds")) kinds.append({w, code++});
  const std::string id = p.node();
  ElementFormView* v = &p.view;
  p.choice(L(QStringLiteral("모양")), "containerKind", kinds, current(p.form, "containerKind"),
           [v, id](const json& c) { v->send(QStringLiteral("setContainerType"), {id, c}); });
}

// The whole table is saved on every change, built on the table last sent.
void decisionKind(Page& p) {
  const auto spec = DecisionTableForm::Spec::read(
      p.view.listToEdit(QStringLiteral("decisionTable"), DecisionTableForm::Spec::read(FormObject::plain(JSONValue(p.form))).json()));
  ElementFormView* v = &p.view;
  const std::string id = p.node();
  auto* form = new DecisionTableForm(spec, [v, id](const DecisionTableForm::Spec& next) {
    v->listSent(QStringLiteral("decisionTable"), next.json());
    v->send(QStringLiteral("setDecisionTable"), {id, next.json()});
  }, p.parent());
  p.layout.addRow(form);
}

void targetKind(Page& p, const char* op) {
  const std::string id = p.node();
  ElementFormView* v = &p.view;
  p.choice(L(QStringLiteral("다이어그램")), "diagram", pickList(p.form, "diagrams", false), current(p.form, "current"),
           [v, id, op](const json& d) { v->send(QString::fromLatin1(op), {id, d}); });
}

void shapeTextKind(Page& p) {
  const std::string shape = text(p.form, "shape").toStdString();
  ElementFormView* v = &p.view;
  p.area(L(QStringLiteral("글")), "text",
         [v, shape](const QString& t) { v->send(QStringLiteral("setShapeText"), {shape, t.toStdString()}); });
}

using Builder = std::function<void(Page&)>;

const std::map<QString, Builder>& builders() {
  static const std::map<QString, Builder> table = {
      {QStringLiteral("class"), classKind},
      {QStringLiteral("attribute"), attributeKind},
      {QStringLiteral("operation"), operationKind},
      {QStringLiteral("procedures"), [](Page& p) { p.members(L(QStringLiteral("프로시저")), "procedures", "addProcedure"); }},
      {QStringLiteral("procedure"), procedureKind},
      {QStringLiteral("triggers"), [](Page& p) { p.members(L(QStringLiteral("트리거")), "triggers", "addTrigger"); }},
      {QStringLiteral("trigger"), [](Page& p) { p.area(L(QStringLiteral("CREATE 문")), "createStatement", p.update("updateTrigger", "createStatement")); }},
      {QStringLiteral("sequence"), sequenceKind},
      {QStringLiteral("fragment"), fragmentKind},
      {QStringLiteral("operand"), [](Page& p) { p.line(L(QStringLiteral("가드")), "guard", true, p.set("setGuard")); }},
      {QStringLiteral("rest"), restKind},
      {QStringLiteral("c4"), c4Kind},
      {QStringLiteral("constraint"), [](Page& p) { p.area(L(QStringLiteral("식")), "expression", p.set("setConstraintExpression")); }},
      {QStringLiteral("ruleText"), [](Page& p) { p.area(L(QStringLiteral("규칙")), "text", p.set("setRuleText")); }},
      {QStringLiteral("decisionTable"), decisionKind},
      {QStringLiteral("overview"), [](Page& p) { targetKind(p, "setDiagramOverviewTarget"); }},
      {QStringLiteral("interactionUse"), [](Page& p) { targetKind(p, "setInteractionReference"); }},
      {QStringLiteral("shapeText"), shapeTextKind},
  };
  return table;
}

} // namespace

namespace FormKinds {

bool build(const QString& kind, ElementFormView& view, QFormLayout& layout) {
  const auto it = builders().find(kind);
  if (it == builders().end()) return false;
  Page page{view, layout, view.form()};
  it->second(page);
  return true;
}

} // namespace FormKinds

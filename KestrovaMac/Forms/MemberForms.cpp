/*
 * Builds the form sections that list a model element's members and edit the chosen one. Each form
 * describes its list by a set of operation names and supplies two functions, one turning a member
 * into a row and one laying out its fields; a shared routine wires these to a member list. Changes
 * leave as named operations through the form view, carrying the owner's or the member's id. Which
 * member is chosen is kept in the view, so lists on the same page share a single choice.
 */
#include "Forms/MemberForms.h"

#include "Forms/ElementFormView.h"
#include "Bridge/FormObject.h"
#include "Forms/FormPage.h"
#include "Forms/MemberList.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QFormLayout>
#include <QPointer>

using nlohmann::json;
using FormObject::text;

namespace MemberForms {

// Returns the label of the first option with an equal code, or an empty string when none matches.
QString labelOf(const QList<FormChoice::Option>& choices, const json& code) {
  for (const auto& c : choices)
    if (c.value == code) return c.label;
  return {};
}

// Takes the label's first word as the mark: "+ public" gives "+". An unknown code has an empty
// label, and value(0) then yields an empty string where indexing would fail.
QString visibilityMark(const QList<FormChoice::Option>& choices, const json& code) {
  return labelOf(choices, code).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

namespace {

// Filled by position, and five fields have the same type, so a swapped pair still compiles and
// sends the wrong operation. The pointers are kept in handlers that outlive the struct, so they
// must point to string literals.
struct Family {
  const char* key;      // the list in the form
  const char* add;      // [owner]
  const char* remove;   // [member]
  const char* move;     // [member, -1 | +1]
  const char* id;       // identifier prefix of the list
  QString title;
};

// Returns a copy of the member with this id, or an empty object, which the caller takes as not
// found.
JSONValue::Object memberOf(const JSONValue::Array& members, const QString& id) {
  for (const JSONValue& m : members)
    if (const auto* o = m.object(); o && text(*o, "id") == id) return *o;
  return {};
}

// Null stands for no code, whether the entry is missing or is not a number, so it stays distinct
// from the code 0.
json codeOf(const JSONValue::Object& member, const char* key) {
  const auto it = member.find(QString::fromLatin1(key));
  return it == member.end() || !it->second.number() ? json() : FormObject::plain(it->second);
}

// One member list in the page, following the form's choice; `rowOf` and `detail` read a member.
void place(FormPage& page, const Family& family, std::function<MemberList::Row(const JSONValue::Object&)> rowOf,
           std::function<void(FormPage&)> detail) {
  ElementFormView* view = &page.view;
  // The detail handler captures this list by value, so it shows the members as they were when the
  // page was built.
  const JSONValue::Array members = FormObject::list(page.form, family.key);
  QList<MemberList::Row> rows;
  for (const JSONValue& m : members)
    if (const auto* o = m.object()) rows.append(rowOf(*o));
  const std::string owner = page.node();
  MemberList::Actions actions;
  // The argument lists differ: adding names the owner, removing names the member, and moving names
  // the member plus a step of -1 or +1.
  actions.add = [view, owner, op = family.add] { view->send(QString::fromLatin1(op), {owner}); };
  actions.remove = [view, op = family.remove](const QString& m) { view->send(QString::fromLatin1(op), {m.toStdString()}); };
  actions.move = [view, op = family.move](const QString& m, int step) {
    view->send(QString::fromLatin1(op), {m.toStdString(), step});
  };
  actions.open = [view](const QString& m) { view->inspectMember(m); };
  actions.detail = [view, members, detail](const QString& m) -> QWidget* {
    const JSONValue::Object member = memberOf(members, m);
    // The chosen id may not be in this list, for instance when it belongs to the other list on a
    // class page. No detail is made then.
    if (member.empty()) return nullptr;
    auto* box = new QWidget;
    auto* fields = new QFormLayout(box);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The member itself becomes the form of a nested page, so in a detail function the "id" entry
    // is the member's id and not the owner's. The page is a local that ends with this call, so
    // handlers must not keep a reference to it.
    FormPage memberPage{*view, *fields, member};
    detail(memberPage);
    return box;
  };
  auto* list = new MemberList(
      family.title, rows, [view] { return view->chosen(); }, [view](const QString& m) { view->setChosen(m); },
      QString::fromLatin1(family.id), std::move(actions), page.parent());
  // Since the choice lives in the view, each list must be told when it changes, including when
  // another list caused it.
  QObject::connect(view, &ElementFormView::chosenChanged, list, &MemberList::follow);
  page.layout.addRow(list);
}

// A parameter text read by the core for that member, then sent as its rows; nothing when the
// core reads none.
void sendParameters(ElementFormView& view, const char* parse, const char* op, const std::string& member, const QString& typed) {
  [](QPointer<ElementFormView> v, QString parse, QString op, std::string member, QString typed) -> QCoro::Task<void> {
    if (!v) co_return;
    auto parsing = v->model().parsedParameters(parse, QString::fromStdString(member), typed);
    const auto rows = co_await parsing;
    // The view may have been destroyed during the wait, so the guarded pointer is checked again.
    // Without rows nothing is sent, and the stored parameters stay as they are.
    if (!v || !rows) co_return;
    v->send(op, {member, json{{"parameters", FormObject::plain(JSONValue(*rows))}}});
  }(&view, QString::fromLatin1(parse), QString::fromLatin1(op), member, typed);
}

// Shared by operations and procedures, which differ in the parse and update names. The handler
// keeps the view and the member id, not the page, because the page is gone by the time a text is
// committed.
void parametersLine(FormPage& p, const QString& id, const char* parse, const char* op) {
  ElementFormView* view = &p.view;
  const std::string member = text(p.form, "id").toStdString();
  p.line(L(QStringLiteral("파라미터")), id, "parameters", true,
         [view, parse, op, member](const QString& typed) { sendParameters(*view, parse, op, member, typed); });
}

} // namespace

// Attributes come first, then operations unless the element is an enumeration. The two lists take
// their visibility options from separate choices, so a code must be looked up in the matching one.
void classForm(FormPage& page) {
  const auto visibilities = FormObject::choices(page.lists(), "visibilities");
  const auto operationVisibilities = FormObject::choices(page.lists(), "operationVisibilities");
  place(
      page, {"attributes", "addAttribute", "deleteAttribute", "moveAttribute", "form.attributes", L(QStringLiteral("속성"))},
      [visibilities](const JSONValue::Object& a) {
        // With a label such as "+ public", an attribute called total reads "+ total", and its type
        // is the note beside it.
        return MemberList::Row{text(a, "id"), visibilityMark(visibilities, codeOf(a, "visibility")) + QLatin1Char(' ') + text(a, "name"),
                               text(a, "type")};
      },
      [visibilities](FormPage& p) {
        const std::string id = text(p.form, "id").toStdString();
        p.choice(L(QStringLiteral("가시성")), QStringLiteral("form.attr.visibility"), visibilities, codeOf(p.form, "visibility"),
                 p.updateValue("updateAttribute", "visibility", id));
        p.line(L(QStringLiteral("이름")), QStringLiteral("form.attr.name"), "name", false, p.update("updateAttribute", "name", id));
        p.suggest(L(QStringLiteral("타입")), QStringLiteral("form.attr.type"), "type", "types", p.update("updateAttribute", "type", id));
      });
  // An enumeration holds literals only: the core takes no operation for it.
  if (text(page.form, "type") == QStringLiteral("Enumeration")) return;
  // The core moves an operation by the attributes' move, among the operations.
  place(
      page, {"operations", "addOperation", "deleteOperation", "moveAttribute", "form.operations", L(QStringLiteral("오퍼레이션"))},
      [](const JSONValue::Object& o) {
        // The row reads like a signature: the name sum with the parameters "a, b" becomes "sum(a,
        // b)", and the return type is the note.
        return MemberList::Row{text(o, "id"), text(o, "name") + QLatin1Char('(') + text(o, "parameters") + QLatin1Char(')'),
                               text(o, "returnType")};
      },
      [operationVisibilities](FormPage& p) {
        const std::string id = text(p.form, "id").toStdString();
        p.choice(L(QStringLiteral("가시성")), QStringLiteral("form.op.visibility"), operationVisibilities, codeOf(p.form, "visibility"),
                 p.updateValue("updateOperation", "visibility", id));
        p.line(L(QStringLiteral("이름")), QStringLiteral("form.op.name"), "name", false, p.update("updateOperation", "name", id));
        parametersLine(p, QStringLiteral("form.op.params"), "operationParameters", "updateOperation");
        p.suggest(L(QStringLiteral("반환 타입")), QStringLiteral("form.op.return"), "returnType", "types",
                  p.update("updateOperation", "returnType", id));
      });
}

// One list of procedures, each shown as name and parameters with the label of its type as the
// note. A type code missing from the choices leaves that note empty.
void proceduresForm(FormPage& page) {
  const auto types = FormObject::choices(page.lists(), "procedureTypes");
  place(
      page, {"procedures", "addProcedure", "deleteProcedure", "moveProcedure", "form.procedures", L(QStringLiteral("프로시저"))},
      [types](const JSONValue::Object& p) {
        return MemberList::Row{text(p, "id"), text(p, "name") + QLatin1Char('(') + text(p, "parameters") + QLatin1Char(')'),
                               labelOf(types, codeOf(p, "procedureType"))};
      },
      [types](FormPage& p) {
        const std::string id = text(p.form, "id").toStdString();
        p.line(L(QStringLiteral("이름")), QStringLiteral("form.proc.name"), "name", false, p.update("updateProcedure", "name", id));
        parametersLine(p, QStringLiteral("form.proc.params"), "procedureParameters", "updateProcedure");
        const auto send = p.updateValue("updateProcedure", "procedureType", id);
        // A null code is sent as 0, so the procedure type always goes out as a value. The class
        // form's choices pass their code on without this step.
        p.choice(L(QStringLiteral("종류")), QStringLiteral("form.proc.kind"), types, codeOf(p.form, "procedureType"),
                 [send](const json& code) { send(code.is_null() ? json(0) : code); });
      });
}

// Triggers have a name as their only editable field, so the row's note stays empty.
void triggersForm(FormPage& page) {
  place(
      page, {"triggers", "addTrigger", "deleteTrigger", "moveTrigger", "form.triggers", L(QStringLiteral("트리거"))},
      [](const JSONValue::Object& t) { return MemberList::Row{text(t, "id"), text(t, "name"), QString()}; },
      [](FormPage& p) {
        const std::string id = text(p.form, "id").toStdString();
        p.line(L(QStringLiteral("이름")), QStringLiteral("form.trigger.name"), "name", false, p.update("updateTrigger", "name", id));
      });
}

} // namespace MemberForms

// The property form of one element: a table from element type to the sub-form it is edited in,
// each with the keys that sub-form reads.
#include "Forms.h"

#include "CoreError.h"
#include "ElementText.h"
#include "Kinds.h"
#include "ShapeMenu.h"
#include "Words.h"

#include <functional>
#include <vector>

namespace kestrova::forms {
namespace {

using params::Family;

// The position in this array is the visibility code: "public" is 0 and "package" is 3, matching
// the codes that lists() offers. visibilityCode() returns the index it finds here, so reordering
// the words would change what stored words mean.
const char* const kVisibilityWords[] = {"public", "protected", "private", "package"};

// The children come from the "parent" index in the order orderedRecords() gives. The id test drops
// a record that names itself as its parent, so an element is not listed among its own rows.
std::vector<const Json*> childrenOfType(const Model& model, const std::string& id, const std::string& type) {
  std::vector<const Json*> out;
  for (const Json* c : browse::orderedRecords(model.elements, model.elements.with("parent", id)))
    if (text(*c, "type") == type && text(*c, "id") != id) out.push_back(c);
  return out;
}

// Rows are built by memberRow(), which the quick editor also starts from, so a key changed there
// shows up in both places.
Json rowsOf(const Model& model, const Json& e, const std::string& type) {
  Json rows = Json::array();
  for (const Json* c : childrenOfType(model, text(e, "id"), type)) rows.push_back(memberRow(*c));
  return rows;
}

// Id and name of every element of a type, or of every diagram of a type (empty: any).
Json pickList(const Table& table, const std::string& type) {
  Json out = Json::array();
  for (const Json* r : table.ordered())
    if (type.empty() || text(*r, "type") == type) out.push_back({{"id", text(*r, "id")}, {"name", text(*r, "name")}});
  return out;
}

// The chosen diagram of a picker, only when it still exists.
void current(Json& form, const Model& model, const Json& e, const char* field) {
  const std::string id = text(e, field);
  if (!id.empty() && model.diagrams.has(id)) form["current"] = id;
}

// A missing field or one that is not an array becomes an empty array, so the caller can loop or
// assign without a check. The entries themselves are not tested, which is why restForm() looks for
// strings itself.
Json textList(const Json& e, const char* field) {
  const auto v = e.find(field);
  return v != e.end() && v->is_array() ? *v : Json::array();
}

void classForm(Json& f, const Model& m, const Json& e) {
  f["attributes"] = rowsOf(m, e, kind::Attribute);
  f["operations"] = rowsOf(m, e, kind::Operation);
}

// "visibility" is left out when the stored value cannot be read as a code. A missing key therefore
// differs from code 0, which means public.
void attributeForm(Json& f, const Model&, const Json& e) {
  f["type"] = text(e, "dataType");
  if (const auto v = visibilityCode(e)) f["visibility"] = *v;
  f["multiplicity"] = text(e, "multiplicity");
  f["documentation"] = text(e, "doc");
}

void operationForm(Json& f, const Model&, const Json& e) {
  if (const auto v = visibilityCode(e)) f["visibility"] = *v;
  f["returnType"] = text(e, "returnType");
  // The form gets parameters as rows, while memberRow() gives the same data as one line of text.
  // An operation with no stored parameters passes null to formRows(), not an empty array.
  f["parameters"] = params::formRows(Family::Operation, e.value("parameters", Json()));
  f["documentation"] = text(e, "doc");
}

void proceduresForm(Json& f, const Model& m, const Json& e) { f["procedures"] = rowsOf(m, e, "DBStoredProcedure"); }

void procedureForm(Json& f, const Model& m, const Json& e) {
  const auto type = e.find("procedureType");
  // A missing or non-integer type reads as 0, the code lists() labels as a procedure; 1 is a
  // function.
  f["procedureType"] = type != e.end() && type->is_number_integer() ? type->get<long long>() : 0;
  if (!text(e, "resultSet").empty()) f["resultSet"] = text(e, "resultSet");
  // The picker offers the result sets of the whole model, not just those under this procedure.
  f["resultSets"] = pickList(m.elements, "DBStoredProcedureResultSet");
  f["parameters"] = params::formRows(Family::Procedure, e.value("parameters", Json()));
  f["createStatement"] = text(e, "createStatement");
  f["comment"] = text(e, "comment");
}

void triggersForm(Json& f, const Model& m, const Json& e) { f["triggers"] = rowsOf(m, e, "DBTrigger"); }

void triggerForm(Json& f, const Model&, const Json& e) { f["createStatement"] = text(e, "createStatement"); }

// A number option shows its value as text; a yes / no option is 0 (not given), 1 or 2.
void sequenceForm(Json& f, const Model&, const Json& e) {
  struct Option {
    const char* key;
    const char* label;
    bool choice;
  };
  // `key` is both the stored field and the name sent to the form. The labels stay Korean source
  // text here and go through L() on every build, so the static table does not hold translated
  // text.
  static const Option options[] = {{"start", "시작 값", false},   {"increment", "증가", false},
                                   {"minValue", "최솟값", false}, {"maxValue", "최댓값", false},
                                   {"cache", "캐시", false},      {"cycle", "순환(CYCLE)", true},
                                   {"order", "순서 보장(ORDER)", true}};
  Json list = Json::array();
  for (const Option& o : options) {
    Json row = {{"key", o.key}, {"label", L(o.label)}};
    const Json v = e.value(o.key, Json());
    if (o.choice) {
      row["choice"] = true;
      // Only the integers 0 to 2 pass. A stored 2 stays 2, while 5, true or a missing option
      // becomes 0, not given.
      row["value"] = v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 2 ? v.get<long long>() : 0;
    } else {
      // An integer 100 becomes "100" and a string is passed as it is. Other values, such as a
      // missing option or 1.5, give an empty text.
      row["text"] = v.is_number_integer() ? std::to_string(v.get<long long>()) : v.is_string() ? v.get<std::string>() : "";
    }
    list.push_back(std::move(row));
  }
  f["options"] = std::move(list);
}

// The sequence diagram that shows a fragment: its operands are added and removed there, whichever
// diagram the window shows.
void fragmentDiagram(Json& f, const Model& m, const std::string& fragment) {
  // The first shape that can be found decides the diagram, even if the fragment is shown on
  // several. With no shape the "diagram" key stays out of the form.
  for (const std::string& s : m.shapes.with("element", fragment))
    if (const Json* shape = m.shapes.find(s)) {
      f["diagram"] = text(*shape, "diagram");
      return;
    }
}

void fragmentForm(Json& f, const Model& m, const Json& e) {
  f["operator"] = text(e, "operator");
  fragmentDiagram(f, m, text(e, "id"));
  Json operands = Json::array();
  for (const Json* o : childrenOfType(m, text(e, "id"), browse::seq::Operand))
    operands.push_back({{"id", text(*o, "id")}, {"guard", text(*o, "guard")}});
  f["operands"] = std::move(operands);
}

void operandForm(Json& f, const Model& m, const Json& e) {
  f["guard"] = text(e, "guard");
  // The lookup uses the parent's id because the diagram wanted is the one showing the enclosing
  // fragment.
  fragmentDiagram(f, m, text(e, "parent"));
}

// The resource's one method, address and summary; files that keep a list of methods, a "path"
// or a "description" are read as well.
void restForm(Json& f, const Model&, const Json& e) {
  // The single "method" wins when it is not empty. Otherwise the first string in "methods" is
  // taken, so ["GET", "POST"] shows GET and the rest of the list is not shown.
  std::string method = text(e, "method");
  if (method.empty())
    for (const Json& v : textList(e, "methods"))
      if (v.is_string()) {
        method = v.get<std::string>();
        break;
      }
  f["method"] = method;
  // The fallback depends on the key being present, not on its text: a resource with an empty "uri"
  // shows an empty address even if it has a "path". The summary on the next line works the same
  // way, unlike the method, where an empty text does fall back.
  f["uri"] = e.contains("uri") ? text(e, "uri") : text(e, "path");
  f["summary"] = e.contains("summary") ? text(e, "summary") : text(e, "description");
}

void c4Form(Json& f, const Model&, const Json& e) {
  const std::string type = text(e, "type");
  // A person has no "technology" key at all, so the form can tell it apart from an element whose
  // technology is empty.
  if (type != kind::C4Person) f["technology"] = text(e, "technology");
  f["c4Type"] = text(e, "c4Type");
  if (type == kind::C4Container) {
    const auto shape = e.find("containerKind");
    // Without a stored integer the container counts as 0, the plain box. The code is the position
    // in the list from containerKinds(), so the order there must stay in step with stored values.
    f["containerKind"] = shape != e.end() && shape->is_number_integer() ? shape->get<long long>() : 0;
    f["containerKinds"] = containerKinds();
  }
}

void constraintForm(Json& f, const Model&, const Json& e) { f["expression"] = text(e, "expression"); }

void ruleForm(Json& f, const Model&, const Json& e) { f["text"] = text(e, "text"); }

void decisionForm(Json& f, const Model&, const Json& e) {
  for (const char* key : {"conditions", "actions", "rules", "cells"}) f[key] = textList(e, key);
}

void overviewForm(Json& f, const Model& m, const Json& e) {
  current(f, m, e, "target");
  f["diagrams"] = pickList(m.diagrams, "");
}

void interactionUseForm(Json& f, const Model& m, const Json& e) {
  current(f, m, e, "refersTo");
  f["diagrams"] = pickList(m.diagrams, "InteractionDiagram");
}

// A note's text is edited through the shape that shows it; a note on no diagram has no form.
void noteForm(Json& f, const Model& m, const Json& e) {
  // The index is asked for the shapes showing this note. formOf() has already set "kind" by the
  // time this runs, so erasing it below withdraws the sub-form while the node, type and name stay
  // in the answer.
  const auto& shapes = m.shapes.with("element", text(e, "id"));
  if (shapes.empty()) {
    f.erase("kind");
    return;
  }
  // If several shapes show the note, the first one in the index stands for it.
  f["shape"] = *shapes.begin();
  f["text"] = text(e, "text");
}

using Builder = void (*)(Json&, const Model&, const Json&);

// One row of the dispatch table: the stored element type, the sub-form name sent as "kind", and
// the function that adds that sub-form's keys to the form already begun by formOf().
struct FormKind {
  const char* type;
  const char* kind;
  Builder build;
};

// Types may share a builder, as the C4 kinds do, and c4Form() then tells them apart by the stored
// type. formOf() takes the first row that matches, so a second row for the same type would have no
// effect. A type without a row still gets a form, but with no "kind".
const std::vector<FormKind>& formKinds() {
  static const std::vector<FormKind> kinds = {
      {kind::Class, "class", classForm},
      {"Interface", "class", classForm},
      {"Enumeration", "class", classForm},
      {kind::Attribute, "attribute", attributeForm},
      {kind::Operation, "operation", operationForm},
      {"DBStoredProcedureContainer", "procedures", proceduresForm},
      {"DBStoredProcedure", "procedure", procedureForm},
      {"DBTriggerContainer", "triggers", triggersForm},
      {"DBTrigger", "trigger", triggerForm},
      {"DBSequence", "sequence", sequenceForm},
      {browse::seq::Fragment, "fragment", fragmentForm},
      {browse::seq::Operand, "operand", operandForm},
      {"RestResource", "rest", restForm},
      {kind::C4Person, "c4", c4Form},
      {kind::C4System, "c4", c4Form},
      {kind::C4Container, "c4", c4Form},
      {kind::C4Component, "c4", c4Form},
      {"C4modelDeploymentNode", "c4", c4Form},
      {"C4modelInfrastructureNode", "c4", c4Form},
      {kind::C4Relationship, "c4", c4Form},
      {"DBConstraint", "constraint", constraintForm},
      {"BusinessRule", "ruleText", ruleForm},
      {"DecisionTable", "decisionTable", decisionForm},
      {"DiagramOverview", "overview", overviewForm},
      {"InteractionUse", "interactionUse", interactionUseForm},
      {kind::Note, "shapeText", noteForm},
  };
  return kinds;
}

// Elements that one operation deletes by id alone; `ask` when the delete takes more with it.
struct Deleter {
  // The type is compared exactly, and `op` is sent to the form as the name of the operation to
  // run.
  const char* type;
  const char* op;
  const char* ask; // Korean source text with {0} for the name; null: no question
};

// A type that is not listed gets no "delete" entry in its form. Models and packages share one
// operation.
const Deleter kDeleters[] = {
    {kind::Attribute, "deleteAttribute", nullptr},
    {kind::Operation, "deleteOperation", nullptr},
    {"DBStoredProcedure", "deleteProcedure", nullptr},
    {"DBTrigger", "deleteTrigger", nullptr},
    {"DBIndex", "deleteIndex", nullptr},
    {kind::Column, "deleteColumn", "컬럼 「{0}」을(를) 지울까요? 이 컬럼을 잇는 관계의 컬럼 짝도 함께 지워집니다."},
    {kind::Model, "deleteModel", nullptr},
    {kind::Package, "deleteModel", nullptr},
};

// The kind's display name for the form's header; the members the palettes do not name take the
// names their forms give them.
std::string typeName(const std::string& type) {
  if (type == "DBStoredProcedure") return L("프로시저");
  if (type == "DBTrigger") return L("트리거");
  return browse::kindName(type);
}

} // namespace

// Builds the answer in steps whose order matters. The common header comes first, then "kind" and
// the builder's keys, since noteForm() may remove "kind" again, and only then is "kind" read back
// to decide on "basics". A DBTrigger, for example, ends with kind "trigger", basics false and a
// delete entry for deleteTrigger. A column has no sub-form, so it gets the header and a delete
// entry with its question.
Json formOf(const Model& model, const std::string& node) {
  const Json* e = model.elements.find(node);
  if (!e) return nullptr;
  const std::string type = text(*e, "type");
  Json form = {{"node", node}, {"type", type}, {"typeName", typeName(type)}, {"name", text(*e, "name")}};
  // "spec" names a specification sheet. Foreign keys, tables and views have no row in formKinds(),
  // so they carry this key instead of "kind".
  if (type == kind::ForeignKey) form["spec"] = "fk";
  if (type == kind::Table || type == kind::View) form["spec"] = "table";
  for (const FormKind& k : formKinds())
    if (type == k.type) {
      form["kind"] = k.kind;
      k.build(form, model, *e);
      break;
    }
  // These forms edit the member's name (and its description or comment) themselves: the
  // inspector's own name and description fields would show them twice.
  const std::string kindName = form.value("kind", std::string());
  if (kindName == "attribute" || kindName == "operation" || kindName == "procedure" || kindName == "trigger")
    form["basics"] = false;
  for (const Deleter& d : kDeleters)
    if (type == d.type) {
      Json del = {{"label", L("{0} 삭제", {typeName(type)})}, {"op", d.op}};
      if (d.ask) del["ask"] = L(d.ask, {browse::elementName(model, *e)});
      form["delete"] = std::move(del);
    }
  return form;
}

// Accepts both stored forms: the integer 2 and the word "private" give 2. Words are matched
// exactly, so "Private" gives none, as do 4 and null, and the callers then leave the key out.
std::optional<int> visibilityCode(const Json& member) {
  const auto v = member.find("visibility");
  if (v == member.end()) return std::nullopt;
  // The range is tested on the long long before the cast, so a huge stored number cannot be
  // narrowed into a valid code.
  if (v->is_number_integer() && v->get<long long>() >= 0 && v->get<long long>() < 4) return static_cast<int>(v->get<long long>());
  if (v->is_string())
    for (int i = 0; i < 4; ++i)
      if (v->get<std::string>() == kVisibilityWords[i]) return i;
  return std::nullopt;
}

// Used for the lists in the property form and, through memberForm(), for the quick editor, which
// renames "name" to "text" and drops "id" and "procedureType". A trigger, or another type without
// a branch here, gets just its id and name.
Json memberRow(const Json& m) {
  const std::string type = text(m, "type");
  Json row = {{"id", text(m, "id")}, {"name", text(m, "name")}};
  if (type == kind::Attribute) {
    row["type"] = text(m, "dataType");
    if (const auto v = visibilityCode(m)) row["visibility"] = *v;
  } else if (type == kind::Operation) {
    row["parameters"] = params::toText(Family::Operation, m.value("parameters", Json()));
    row["returnType"] = text(m, "returnType");
    if (const auto v = visibilityCode(m)) row["visibility"] = *v;
  } else if (type == "DBStoredProcedure") {
    row["parameters"] = params::toText(Family::Procedure, m.value("parameters", Json()));
    const auto t = m.find("procedureType");
    row["procedureType"] = t != m.end() && t->is_number_integer() ? t->get<long long>() : 0;
  }
  return row;
}

Json parameterRows(const Model& model, Family family, const std::string& node, const std::string& text) {
  const Json* e = model.elements.find(node);
  const char* type = family == Family::Operation ? kind::Operation : "DBStoredProcedure";
  // The parameter `text` hides the helper function of the same name, so the call has to be
  // qualified. The type test keeps a procedure's text from being parsed against an operation's
  // stored rows, and the other way round.
  if (!e || kestrova::text(*e, "type") != type)
    throw CoreError(L("「{0}」은(는) {1}이(가) 아닙니다", {node, browse::kindName(type)}));
  return params::parse(family, text, e->value("parameters", Json::array()));
}

} // namespace kestrova::forms

// Sequence diagrams beyond placing: the operator and operands of a combined fragment, guards,
// the return message of a call and the interaction a reference shows.
#include "Ops.h"
#include "ShapeMenu.h"

#include <algorithm>

namespace kestrova {
namespace {

namespace seq = browse::seq;

// The twelve interaction operators of UML. setOperator compares against them exactly, so "ALT" is
// refused where "alt" is accepted.
const char* const kOperators[] = {"alt", "assert", "break", "consider", "critical", "ignore",
                                  "loop", "neg", "opt", "par", "seq", "strict"};

// Fetches an element and refuses it unless its stored type is the expected one, so callers can
// read type-specific fields straight away. The refusal shows the element's name, or its id when
// the name is empty.
const Json& ofType(const Tx& tx, const std::string& id, const char* type, const char* what) {
  const Json& e = tx.need(TableId::Elements, id);
  if (text(e, "type") != type) refuse(L("「{0}」은(는) {1}이(가) 아닙니다", {text(e, "name").empty() ? id : text(e, "name"), L(what)}));
  return e;
}

// The diagram must be a sequence diagram that shows the element.
void shownOn(const Tx& tx, const std::string& diagram, const std::string& element) {
  if (text(tx.need(TableId::Diagrams, diagram), "type") != "InteractionDiagram")
    refuse(L("시퀀스 다이어그램에서만 할 수 있습니다"));
  // One shape on this diagram is enough. The element may have shapes on other diagrams too, and
  // those don't count.
  for (const std::string& s : tx.with(TableId::Shapes, "element", element))
    if (const Json* shape = tx.get(TableId::Shapes, s); shape && text(*shape, "diagram") == diagram) return;
  refuse(L("이 다이어그램에 없는 요소입니다: {0}", {element}));
}

// Children of other types are left out, so the size of the result is the number of operands, which
// removeOperand relies on.
std::vector<const Json*> operandsOf(const Tx& tx, const std::string& fragment) {
  std::vector<const Json*> out;
  for (const Json* c : tx.ordered(TableId::Elements, tx.with(TableId::Elements, "parent", fragment)))
    if (text(*c, "type") == seq::Operand) out.push_back(c);
  return out;
}

// [fragmentId, operator]
void setOperator(Tx& tx) {
  const std::string id = tx.text(0), op = tx.text(1);
  const Json& fragment = ofType(tx, id, seq::Fragment, "결합 조각");
  if (std::find(std::begin(kOperators), std::end(kOperators), op) == std::end(kOperators))
    refuse(L("알 수 없는 연산자입니다: {0}", {op}));
  // Choosing the current operator again writes nothing and sets no label.
  if (text(fragment, "operator") == op) return;
  tx.update(TableId::Elements, id, {{"operator", op}});
  tx.setLabel(L("연산자 바꾸기"));
}

// [operandId, guard]
void setGuard(Tx& tx) {
  const std::string id = tx.text(0), guard = tx.text(1);
  const Json& operand = ofType(tx, id, seq::Operand, "피연산자");
  // Equal text alone isn't enough to stop: an operand without a guard field still gets one
  // written, so an empty guard ends up stored the way addOperand stores it.
  if (text(operand, "guard") == guard && operand.contains("guard")) return;
  tx.update(TableId::Elements, id, {{"guard", guard}});
  tx.setLabel(L("조건 바꾸기"));
}

// [diagramId, fragmentId]: a new operand after the last one.
void addOperand(Tx& tx) {
  const std::string diagram = tx.text(0), fragment = tx.text(1);
  ofType(tx, fragment, seq::Fragment, "결합 조각");
  shownOn(tx, diagram, fragment);
  const std::string id = tx.newId();
  // The ord follows the highest one among all children of the fragment, not just its operands.
  tx.insert(TableId::Elements, {{"id", id}, {"type", seq::Operand}, {"parent", fragment}, {"name", ""}, {"guard", ""},
                                {"ord", nextOrd(tx, TableId::Elements, "parent", fragment)}});
  // No shape is inserted for an operand here, so the focus names the element alone.
  tx.setFocus("", id);
  tx.setLabel(L("피연산자 추가"));
}

// [diagramId, operandId]: a fragment keeps at least one operand.
void removeOperand(Tx& tx) {
  const std::string diagram = tx.text(0), id = tx.text(1);
  const Json& operand = ofType(tx, id, seq::Operand, "피연산자");
  const std::string fragment = text(operand, "parent");
  shownOn(tx, diagram, fragment);
  // Counted before anything is removed: with two operands one may go, with one the edit is
  // refused.
  if (operandsOf(tx, fragment).size() < 2) refuse(L("결합 조각에는 피연산자가 하나 이상 있어야 합니다"));
  // Shapes of the operand go from every diagram, not just the given one, because the element
  // itself is removed next and they would point at nothing.
  for (const std::string& s : tx.with(TableId::Shapes, "element", id)) tx.remove(TableId::Shapes, s);
  tx.remove(TableId::Elements, id);
  tx.setLabel(L("피연산자 삭제"));
}

// [diagramId, messageId]: the dashed reply from the called lifeline back to the caller, just below
// the call.
void addReturnFor(Tx& tx) {
  const std::string diagram = tx.text(0), id = tx.text(1);
  const Json& call = ofType(tx, id, seq::Message, "메시지");
  shownOn(tx, diagram, id);
  if (flag(call, "reply") || !text(call, "returnOf").empty()) refuse(L("반환 메시지에는 반환 메시지를 만들 수 없습니다"));
  if (text(call, "from") == text(call, "to")) refuse(L("자기 메시지에는 반환 메시지를 만들 수 없습니다"));
  // The reply is stored under the call's parent with returnOf set to the call's id, so searching
  // the siblings finds an earlier one and keeps a call to a single reply.
  for (const std::string& sibling : tx.with(TableId::Elements, "parent", text(call, "parent")))
    if (const Json* e = tx.get(TableId::Elements, sibling); e && text(*e, "returnOf") == id)
      refuse(L("이미 반환 메시지가 있습니다"));
  // shownOn has already found a shape of this message on the diagram, so the loop below is sure to
  // set the pointer before it is read.
  const Json* line = nullptr;
  for (const std::string& s : tx.with(TableId::Shapes, "element", id))
    if (const Json* shape = tx.get(TableId::Shapes, s); shape && text(*shape, "diagram") == diagram) line = shape;
  const Json points = line->value("points", Json::array());
  // The reply sits 32 below the call's first point and runs the opposite way. A call with points
  // [[40, 200], [240, 200]] gives y = 232, fromX = 240 and toX = 40, so the reply is [[240, 232],
  // [40, 232]]. Without usable points the fallbacks are y = 100 and x = 0.
  const double y = points.size() >= 2 && points[0].is_array() && points[0].size() == 2 && points[0][1].is_number()
                       ? points[0][1].get<double>() + 32 : 100;
  const double fromX = points.size() >= 2 && points[1].is_array() && points[1].size() == 2 && points[1][0].is_number() ? points[1][0].get<double>() : 0;
  const double toX = points.size() >= 2 && points[0].is_array() && points[0].size() == 2 && points[0][0].is_number() ? points[0][0].get<double>() : 0;

  const std::string owner = text(call, "parent");
  const std::string reply = tx.newId();
  // Both ends are swapped against the call. The reply flag and returnOf are what the checks above
  // look for, so a reply can't be given a reply of its own.
  Json record = {{"id", reply}, {"type", seq::Message}, {"name", ""}, {"sort", "reply"}, {"reply", true},
                 {"returnOf", id}, {"from", text(call, "to")}, {"to", text(call, "from")},
                 {"ord", nextOrd(tx, TableId::Elements, "parent", owner)}};
  // The parent field is left out when there is no owner, rather than stored as an empty string.
  if (!owner.empty()) record["parent"] = owner;
  tx.insert(TableId::Elements, record);
  const std::string shape = tx.newId();
  // The line's from and to are shape ids, taken from the call's own line and swapped, while the
  // element's from and to above come from the call element.
  tx.insert(TableId::Shapes, {{"id", shape}, {"diagram", diagram}, {"element", reply}, {"from", text(*line, "to")},
                              {"to", text(*line, "from")}, {"points", Json::array({Json::array({fromX, y}), Json::array({toX, y})})},
                              {"ord", nextOrd(tx, TableId::Shapes, "diagram", diagram)}});
  tx.setFocus(shape, reply);
  tx.setLabel(L("반환 메시지 만들기"));
}

// [interactionUseId, diagramId | null]: the sequence diagram a reference shows.
void setInteractionReference(Tx& tx) {
  const std::string id = tx.text(0);
  const Json& use = ofType(tx, id, "InteractionUse", "상호작용 참조");
  // Without a diagram the reference is cleared. The field is removed through the last argument of
  // update, and a use that has no reference is left untouched.
  if (!tx.has(1)) {
    if (!use.contains("refersTo")) return;
    tx.update(TableId::Elements, id, Json::object(), Json::array({"refersTo"}));
  } else {
    const std::string target = tx.text(1);
    // The target's type is checked before the comparison with the stored reference, so even a
    // repeated request must name a sequence diagram.
    if (text(tx.need(TableId::Diagrams, target), "type") != "InteractionDiagram")
      refuse(L("시퀀스 다이어그램만 참조할 수 있습니다"));
    if (text(use, "refersTo") == target) return;
    tx.update(TableId::Elements, id, {{"refersTo", target}});
  }
  tx.setLabel(L("참조 바꾸기"));
}

} // namespace

void addSequenceOps(OpTable& ops) {
  ops["setOperator"] = {setOperator};
  ops["setGuard"] = {setGuard};
  ops["addOperand"] = {addOperand};
  ops["removeOperand"] = {removeOperand};
  ops["addReturnFor"] = {addReturnFor};
  ops["setInteractionReference"] = {setInteractionReference};
}

} // namespace kestrova

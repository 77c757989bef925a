// Behaviour diagrams: state machines, use cases and activities.
#include "Notation.h"

namespace kestrova::notation {
namespace {

// Builds the state diagram's tools. The transition's end lists carry the direction rules: an
// initial state can start a transition but not receive one, and a final state the reverse.
Notation stateMachine() {
  Notation n;
  ElementKind state = element("state", "State", "상태", "State", Figure::Rounded, 140, 60, "State");
  ElementKind initial = element("initial", "InitialState", "시작 상태", "Initial State", Figure::Dot, 26, 26, "");
  ElementKind final = element("final", "FinalState", "종료 상태", "Final State", Figure::Bullseye, 30, 30, "");
  ElementKind choice = element("choice", "ChoicePseudostate", "선택", "Choice", Figure::Diamond, 40, 40, "");
  ElementKind fork = element("fork", "ForkJoin", "분기 · 합류", "Fork / Join", Figure::Bar, 140, 8, "");
  // These kinds have no name stem, so nothing is opened for editing on a new one. The change has
  // to come before the list below, which copies the kinds.
  for (ElementKind* k : {&initial, &final, &choice, &fork}) k->edit = "";
  n.elements = {state, initial, final, choice, fork};
  ConnectorKind transition = connector("transition", "Transition", "전이", "Transition",
                                       {"State", "InitialState", "ChoicePseudostate", "ForkJoin"},
                                       {"State", "FinalState", "ChoicePseudostate", "ForkJoin"});
  n.connectors = {transition};
  return n;
}

// Builds the use-case diagram's tools. The system boundary is in no connector's end lists, so no
// line can join it.
Notation useCases() {
  Notation n;
  ElementKind actor = element("actor", "Actor", "액터", "Actor", Figure::Actor, 70, 110, "Actor");
  ElementKind useCase = element("use-case", "UseCase", "유스케이스", "Use Case", Figure::Ellipse, 170, 70, "UseCase");
  ElementKind system = element("system", "UseCaseSystem", "시스템 경계", "System Boundary", Figure::Box, 380, 420, "System");
  // Makes the boundary a region dragged out around other boxes and drawn behind them.
  system.area = true;
  n.elements = {actor, useCase, system};
  ConnectorKind association = connector("association", "Association", "연관", "Association", {"Actor", "UseCase"},
                                        {"Actor", "UseCase"}, End::None);
  // Both end lists hold both types so that the line can be drawn in either direction; this rule
  // then refuses UseCase to UseCase.
  association.either = {"Actor"};
  ConnectorKind include = connector("include", "Include", "포함", "Include", {"UseCase"}, {"UseCase"});
  include.dashed = true;
  include.stereotype = "\xC2\xAB" "include" "\xC2\xBB";
  ConnectorKind extend = connector("extend", "Extend", "확장", "Extend", {"UseCase"}, {"UseCase"});
  extend.dashed = true;
  // The guillemets are written as UTF-8 bytes, and the literal is split after the first one
  // because a hex escape takes in every hex digit that follows: the "e" of "extend" would
  // otherwise become part of it.
  extend.stereotype = "\xC2\xAB" "extend" "\xC2\xBB";
  ConnectorKind generalization = connector("generalization", "Generalization", "일반화", "Generalization",
                                           {"Actor", "UseCase"}, {"Actor", "UseCase"}, End::Hollow);
  // Without this the shared end lists would let an actor generalize a use case.
  generalization.sameKind = true;
  n.connectors = {association, include, extend, generalization};
  return n;
}

// Builds the activity diagram's tools. Control flow and object flow are kept apart by their end
// lists: object nodes are missing from the first, and the second needs at least one. Partitions
// appear in neither.
Notation activity() {
  Notation n;
  ElementKind action = element("action", "Action", "액션", "Action", Figure::Rounded, 140, 50, "Action");
  ElementKind initial = element("initial", "InitialNode", "시작 노드", "Initial Node", Figure::Dot, 26, 26, "");
  ElementKind final = element("final", "ActivityFinalNode", "활동 종료", "Activity Final", Figure::Bullseye, 30, 30, "");
  ElementKind flowFinal = element("flow-final", "FlowFinalNode", "흐름 종료", "Flow Final", Figure::Circle, 26, 26, "");
  flowFinal.variant = "x";
  ElementKind decision = element("decision", "DecisionNode", "결정 · 병합", "Decision / Merge", Figure::Diamond, 40, 40, "");
  ElementKind fork = element("fork", "ForkNode", "분기 · 합류", "Fork / Join", Figure::Bar, 140, 8, "");
  ElementKind object = element("object", "ObjectNode", "객체 노드", "Object Node", Figure::Box, 120, 50, "Object");
  ElementKind partition = element("partition", "ActivityPartition", "구획", "Partition", Figure::Frame, 260, 420, "Partition");
  partition.area = true;
  partition.variant = "pool";
  for (ElementKind* k : {&initial, &final, &flowFinal, &decision, &fork}) k->edit = "";
  n.elements = {action, initial, final, flowFinal, decision, fork, object, partition};
  // The initial node is a source and not a target, and both final nodes are targets and not
  // sources.
  ConnectorKind control = connector("control-flow", "ControlFlow", "제어 흐름", "Control Flow",
                                    {"Action", "InitialNode", "DecisionNode", "ForkNode"},
                                    {"Action", "ActivityFinalNode", "FlowFinalNode", "DecisionNode", "ForkNode"});
  ConnectorKind object_ = connector("object-flow", "ObjectFlow", "객체 흐름", "Object Flow", {"Action", "ObjectNode"},
                                    {"Action", "ObjectNode"});
  // Action to Action passes both end lists but is refused here, which leaves that pair to control
  // flow.
  object_.either = {"ObjectNode"};
  n.connectors = {control, object_};
  return n;
}

} // namespace

// Each assignment replaces whatever the registry holds under that key, so a diagram type set here
// must not also be filled by another family.
void addBehaviourNotations(Registry& r) {
  r["StateDiagram"] = stateMachine();
  r["UseCaseDiagram"] = useCases();
  r["ActivityDiagram"] = activity();
}

} // namespace kestrova::notation

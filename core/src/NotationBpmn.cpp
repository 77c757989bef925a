// BPMN business processes: pools and lanes, tasks and sub-processes, events, gateways, data, and
// the sequence, message and data flows between them.
#include "Notation.h"

namespace kestrova::notation {

// Builds the whole notation locally and stores a copy at the end, so changes to n or to a kind
// must come before the step that copies it.
void addBpmnNotations(Registry& r) {
  Notation n;
  ElementKind pool = element("pool", "BPMNPool", "풀", "Pool", Figure::Frame, 720, 220, "Pool");
  pool.area = true;
  pool.variant = "pool";
  // Two new lanes together match the height of a new pool (2 x 110 = 220), and each is 30 narrower
  // than the pool.
  ElementKind lane = element("lane", "BPMNLane", "레인", "Lane", Figure::Frame, 690, 110, "Lane");
  lane.area = true;
  lane.variant = "pool";
  ElementKind task = element("task", "BPMNTask", "작업", "Task", Figure::Rounded, 120, 70, "Task");
  ElementKind sub = element("sub-process", "BPMNSubProcess", "하위 프로세스", "Sub-Process", Figure::Rounded, 140, 80, "SubProcess");
  sub.variant = "+";
  ElementKind start = element("start-event", "BPMNStartEvent", "시작 이벤트", "Start Event", Figure::Circle, 36, 36, "");
  ElementKind middle = element("intermediate-event", "BPMNIntermediateEvent", "중간 이벤트", "Intermediate Event", Figure::Circle, 36, 36, "");
  middle.variant = "double";
  ElementKind end = element("end-event", "BPMNEndEvent", "종료 이벤트", "End Event", Figure::Circle, 36, 36, "");
  end.variant = "thick";
  ElementKind exclusive = element("exclusive-gateway", "BPMNExclusiveGateway", "배타 게이트웨이", "Exclusive Gateway", Figure::Diamond, 50, 50, "");
  exclusive.variant = "x";
  ElementKind parallel = element("parallel-gateway", "BPMNParallelGateway", "병렬 게이트웨이", "Parallel Gateway", Figure::Diamond, 50, 50, "");
  parallel.variant = "+";
  ElementKind inclusive = element("inclusive-gateway", "BPMNInclusiveGateway", "포괄 게이트웨이", "Inclusive Gateway", Figure::Diamond, 50, 50, "");
  inclusive.variant = "o";
  ElementKind dataObject = element("data-object", "BPMNDataObject", "데이터 객체", "Data Object", Figure::Document, 56, 70, "Data");
  ElementKind store = element("data-store", "BPMNDataStore", "데이터 저장소", "Data Store", Figure::Cylinder, 70, 60, "Store");
  // Events and gateways start without a name, so no editor opens on a new one.
  for (ElementKind* k : {&start, &middle, &end, &exclusive, &parallel, &inclusive}) k->edit = "";
  n.elements = {pool, lane, task, sub, start, middle, end, exclusive, parallel, inclusive, dataObject, store};

  const std::vector<std::string> gateways = {"BPMNExclusiveGateway", "BPMNParallelGateway", "BPMNInclusiveGateway"};
  // Start events are sources and not targets, end events targets and not sources. The gateways are
  // added to both lists, which gives seven types each.
  std::vector<std::string> sources = {"BPMNTask", "BPMNSubProcess", "BPMNStartEvent", "BPMNIntermediateEvent"};
  std::vector<std::string> targets = {"BPMNTask", "BPMNSubProcess", "BPMNIntermediateEvent", "BPMNEndEvent"};
  sources.insert(sources.end(), gateways.begin(), gateways.end());
  targets.insert(targets.end(), gateways.begin(), gateways.end());
  ConnectorKind sequence = connector("sequence-flow", "BPMNSequenceFlow", "순서 흐름", "Sequence Flow", sources, targets, End::Filled);
  // Message flows use one list for both ends, so they may run either way between these types.
  // Lanes, gateways and data shapes are left out and cannot send or receive one.
  const std::vector<std::string> talkers = {"BPMNPool", "BPMNTask", "BPMNSubProcess", "BPMNStartEvent",
                                            "BPMNIntermediateEvent", "BPMNEndEvent"};
  ConnectorKind message = connector("message-flow", "BPMNMessageFlow", "메시지 흐름", "Message Flow", talkers, talkers, End::Hollow);
  message.dashed = true;
  message.tail = End::Circle;
  const std::vector<std::string> data = {"BPMNDataObject", "BPMNDataStore"};
  // Holds the two activity types and the two data types, and serves as both end lists of the data
  // association.
  std::vector<std::string> either = {"BPMNTask", "BPMNSubProcess"};
  either.insert(either.end(), data.begin(), data.end());
  ConnectorKind association = connector("data-association", "BPMNDataAssociation", "데이터 연결", "Data Association", either, either);
  association.dashed = true;
  // At least one end must be data: BPMNTask to BPMNDataObject is accepted, BPMNTask to
  // BPMNSubProcess is not. Two data shapes may also be joined.
  association.either = data;
  n.connectors = {sequence, message, association};
  r["BusinessProcessDiagram"] = n;
}

} // namespace kestrova::notation

// The six C4 diagrams: people, software systems, containers (of several kinds), components,
// boundaries and groups, deployment and infrastructure nodes, and the relationships between them.
#include "Notation.h"

namespace kestrova::notation {
namespace {

// Both variants share one element type and differ in tool, labels and the "external" prop, so an
// element's type alone does not tell them apart.
ElementKind person(bool external) {
  ElementKind k = element(external ? "external-person" : "person", "C4modelPerson", external ? "외부 사람" : "사람",
                          external ? "External Person" : "Person", Figure::Box, 160, 170, "Person");
  if (external) k.props = {{"external", true}};
  // Added after the assignment above, which replaces the whole props object and would drop a
  // description set earlier.
  k.props["description"] = "";
  k.icon = "person";
  return k;
}

// Follows the same pattern as person(): one element type for both variants, with "external"
// present just on the outside one.
ElementKind system(bool external) {
  ElementKind k = element(external ? "external-system" : "system", "C4modelSoftwareSystem",
                          external ? "외부 소프트웨어 시스템" : "소프트웨어 시스템",
                          external ? "External Software System" : "Software System", Figure::Box, 200, 120, "System");
  if (external) k.props = {{"external", true}};
  k.props["description"] = "";
  k.icon = "system";
  return k;
}

// Container kinds by their code: 0 a plain box, 1 a database, 2 a message queue, 3 a web browser.
ElementKind container(int containerKind) {
  // The code indexes these three tables without a check, so it must be 0 to 3, and a new kind
  // needs an entry in each table at the same position.
  static const char* tools[] = {"container", "database", "queue", "browser"};
  static const char* labels[] = {"컨테이너", "데이터베이스 컨테이너", "큐 컨테이너", "웹 브라우저 컨테이너"};
  static const char* vps[] = {"Container", "Database Container", "Queue Container", "Web Browser Container"};
  ElementKind k = element(tools[containerKind], "C4modelContainer", labels[containerKind], vps[containerKind],
                          containerKind == 1 ? Figure::Cylinder : Figure::Box, 200, 120, "Container");
  // The code is stored on the element, since all four tools create the same type.
  k.props = {{"containerKind", containerKind}, {"technology", ""}, {"description", ""}};
  // The database kind has a cylinder figure of its own, so its icon is left empty and the figure
  // is drawn small instead.
  k.icon = containerKind == 1 ? "" : "container";
  return k;
}

ElementKind component() {
  ElementKind k = element("component", "C4modelComponent", "컴포넌트", "Component", Figure::Box, 200, 110, "Component");
  k.props = {{"technology", ""}, {"description", ""}};
  k.icon = "component";
  return k;
}

// Shared by the enclosing shapes: a frame dragged out over other boxes and drawn behind them. The
// caller supplies the identity and the name stem; the starting size is the same for all.
ElementKind boundary(const char* tool, const char* type, const char* label, const char* vp, const char* stem) {
  ElementKind k = element(tool, type, label, vp, Figure::Frame, 480, 320, stem);
  k.area = true;
  return k;
}

ElementKind infrastructure() {
  ElementKind k = element("infrastructure-node", "C4modelInfrastructureNode", "인프라 노드", "Infrastructure Node",
                          Figure::Rounded, 180, 80, "Node");
  k.props = {{"technology", ""}, {"description", ""}};
  return k;
}

// Starts from boundary(), so it encloses other boxes like one, but it also carries a technology
// and is listed in c4Ends(), so relationships can join it.
ElementKind deploymentNode() {
  ElementKind k = boundary("deployment-node", "C4modelDeploymentNode", "배치 노드", "Deployment Node", "Node");
  k.props = {{"technology", ""}};
  return k;
}

// The types a relationship may join at either end. Enterprise, system and container boundaries and
// groups are absent, so no line can end on them.
const std::vector<std::string>& c4Ends() {
  static const std::vector<std::string> ends = {"C4modelPerson", "C4modelSoftwareSystem", "C4modelContainer",
                                                "C4modelComponent", "C4modelInfrastructureNode", "C4modelDeploymentNode"};
  return ends;
}

// The flag changes the labels alone. Tool, type, ends and line style stay the same, so a dynamic
// step is stored as an ordinary relationship.
ConnectorKind relationship(bool dynamic) {
  ConnectorKind k = connector("relationship", "C4modelRelationship", dynamic ? "단계" : "관계",
                              dynamic ? "Dynamic Step" : "Relationship", c4Ends(), c4Ends(), End::Filled);
  k.dashed = true;
  k.props = {{"technology", ""}};
  return k;
}

// Gives every C4 diagram its element list plus the one relationship connector.
Notation with(std::vector<ElementKind> elements, bool dynamic = false) {
  Notation n;
  n.elements = std::move(elements);
  n.connectors = {relationship(dynamic)};
  return n;
}

} // namespace

// Kinds used by several diagrams are made once and copied into each list. Tool ids must be unique
// within a list, which holds for the four container codes because each has its own tool. External
// people are offered in the landscape and context diagrams, not in the other four.
void addC4Notations(Registry& r) {
  const ElementKind enterprise = boundary("enterprise-boundary", "C4modelEnterpriseBoundary", "기업 경계", "Enterprise Boundary", "Enterprise");
  const ElementKind group = boundary("group", "C4modelGroup", "그룹", "Group", "Group");
  const ElementKind systemBoundary = boundary("system-boundary", "C4modelSystemBoundary", "시스템 경계", "System Boundary", "System");
  const ElementKind containerBoundary =
      boundary("container-boundary", "C4modelContainerBoundary", "컨테이너 경계", "Container Boundary", "Container");
  r["C4modelSystemLandscapeDiagram"] = with({person(false), person(true), system(false), system(true), enterprise, group});
  r["C4modelSystemContextDiagram"] = with({person(false), person(true), system(false), system(true), enterprise, group});
  r["C4modelContainerDiagram"] = with({person(false), system(true), container(0), container(1), container(2),
                                       container(3), systemBoundary, group});
  r["C4modelComponentDiagram"] = with({person(false), system(true), container(0), container(1), component(),
                                       containerBoundary, group});
  // The flag passed here is what labels the connector as a step; the other diagrams use the
  // default.
  r["C4modelDynamicDiagram"] = with({person(false), system(false), container(0), container(1), component(), containerBoundary}, true);
  r["C4modelDeploymentDiagram"] = with({deploymentNode(), infrastructure(), container(0), container(1), system(false)});
}

} // namespace kestrova::notation

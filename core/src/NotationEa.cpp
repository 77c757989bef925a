// Process steps, forms (screens and their fields) and document cabinets.
#include "Notation.h"

namespace kestrova::notation {
namespace {

Notation processSteps() {
  Notation n;
  ElementKind start = element("start", "ProcessStart", "시작", "Start", Figure::Ellipse, 110, 44, "Start");
  ElementKind step = element("step", "ProcessStep", "단계", "Process Step", Figure::Chevron, 160, 60, "Step");
  ElementKind decision = element("decision", "ProcessDecision", "판단", "Decision", Figure::Diamond, 110, 70, "Decision");
  ElementKind document = element("document", "ProcessDocument", "문서", "Document", Figure::Document, 120, 70, "Document");
  ElementKind end = element("end", "ProcessEnd", "끝", "End", Figure::Ellipse, 110, 44, "End");
  // Start and end share one figure and one size, so this variant is what sets their shapes apart.
  end.variant = "thick";
  n.elements = {start, step, decision, document, end};
  // ProcessStart is missing from the second list and ProcessEnd from the first, so a flow cannot
  // enter a start or leave an end. The types between them stand in both lists, which permits a
  // loop such as a decision leading back to a step.
  n.connectors = {connector("flow", "ProcessFlow", "흐름", "Flow", {"ProcessStart", "ProcessStep", "ProcessDecision", "ProcessDocument"},
                            {"ProcessStep", "ProcessDecision", "ProcessDocument", "ProcessEnd"}, End::Filled)};
  return n;
}

Notation forms() {
  Notation n;
  ElementKind screen = element("screen", "FormScreen", "화면", "Screen", Figure::Frame, 380, 280, "Screen");
  screen.area = true;
  screen.variant = "window";
  ElementKind field = element("field", "FormField", "입력란", "Field", Figure::Field, 220, 48, "Field");
  ElementKind button = element("button", "FormButton", "버튼", "Button", Figure::Rounded, 110, 34, "Button");
  button.variant = "button";
  ElementKind label = element("label", "FormLabel", "글", "Label", Figure::Box, 140, 28, "Label");
  label.variant = "plain";
  n.elements = {screen, field, button, label};
  // Navigation starts from a button or a screen and ends at a screen. Fields and labels are in
  // neither list, so they take no connector.
  n.connectors = {connector("navigate", "FormNavigation", "화면 이동", "Navigation", {"FormButton", "FormScreen"},
                            {"FormScreen"}, End::Filled)};
  return n;
}

Notation cabinet() {
  Notation n;
  ElementKind folder = element("folder", "DocumentFolder", "폴더", "Folder", Figure::Folder, 170, 110, "Folder");
  ElementKind document = element("document", "Document", "문서", "Document", Figure::Document, 130, 90, "Document");
  ElementKind overview = element("overview", "DiagramOverview", "다이어그램 개요", "Diagram Overview", Figure::Frame, 220, 130, "Overview");
  overview.variant = "overview";
  overview.edit = "overview";
  n.elements = {folder, document, overview};
  // One list serves for both ends, so all nine pairings of the three types are allowed, a folder
  // to a folder included.
  const std::vector<std::string> all = {"DocumentFolder", "Document", "DiagramOverview"};
  ConnectorKind link = connector("link", "DocumentLink", "연결", "Link", all, all);
  link.dashed = true;
  n.connectors = {link};
  return n;
}

} // namespace

// Each builder returns a complete Notation, so the three calls may run in any order. The key
// "document" appears in two of them without a clash, because each notation sits under its own
// diagram type.
void addEaNotations(Registry& r) {
  r["EAProcessStepDiagram"] = processSteps();
  r["EAFormDiagram"] = forms();
  r["DocumentationCabinet"] = cabinet();
}

} // namespace kestrova::notation

// UML class diagrams: classes, interfaces, enumerations and packages with their relationships.
#include "Notation.h"

namespace kestrova::notation {

// In each connector call the first type list names what it may start from and the second what it
// may end at. The finished notation goes under "ClassDiagram" and replaces an entry already stored
// there.
void addClassNotations(Registry& r) {
  Notation n;
  ElementKind cls = element("class", "Class", "클래스", "Class", Figure::Listing, 160, 90, "Class");
  cls.icon = "class";
  ElementKind iface = element("interface", "Interface", "인터페이스", "Interface", Figure::Listing, 160, 80, "Interface");
  iface.icon = "interface";
  ElementKind enumeration = element("enumeration", "Enumeration", "열거형", "Enumeration", Figure::Listing, 160, 80, "Enumeration");
  ElementKind package = element("package", "Package", "패키지", "Package", Figure::Folder, 320, 220, "Package");
  package.area = true;
  n.elements = {cls, iface, enumeration, package};

  // Package is left out, so a connector built from this list accepts no package at either end.
  const std::vector<std::string> typed = {"Class", "Interface", "Enumeration"};
  ConnectorKind association = connector("association", "Association", "연관", "Association", typed, typed, End::None);
  association.props = {{"fromMultiplicity", ""}, {"toMultiplicity", ""}};
  association.tail = End::None;
  // Aggregation and composition store the same type as a plain association. What tells the three
  // apart in the model is the aggregation property, "shared", "composite" or absent, so it has to
  // stay in step with the diamond at the tail.
  ConnectorKind aggregation = connector("aggregation", "Association", "집합", "Aggregation", typed, typed, End::None);
  aggregation.props = {{"aggregation", "shared"}, {"fromMultiplicity", ""}, {"toMultiplicity", ""}};
  aggregation.tail = End::HollowDiamond;
  ConnectorKind composition = connector("composition", "Association", "합성", "Composition", typed, typed, End::None);
  composition.props = {{"aggregation", "composite"}, {"fromMultiplicity", ""}, {"toMultiplicity", ""}};
  composition.tail = End::FilledDiamond;
  // Both lists hold Class and Interface, so on their own they would also admit a class paired with
  // an interface; sameKind is set with that pairing in view.
  ConnectorKind generalization =
      connector("generalization", "Generalization", "일반화", "Generalization", {"Class", "Interface"}, {"Class", "Interface"}, End::Hollow);
  generalization.sameKind = true;
  ConnectorKind realization = connector("realization", "Realization", "실체화", "Realization", {"Class", "Enumeration"}, {"Interface"}, End::Hollow);
  realization.dashed = true;
  std::vector<std::string> any = typed;
  any.push_back("Package");
  ConnectorKind dependency = connector("dependency", "Dependency", "의존", "Dependency", any, any);
  dependency.dashed = true;
  n.connectors = {association, aggregation, composition, generalization, realization, dependency};
  r["ClassDiagram"] = n;
}

} // namespace kestrova::notation

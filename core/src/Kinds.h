#pragma once
// Type names of diagrams and model elements, as the application and the project file spell them.
#include <string>

namespace kestrova {

// The sixteen diagram kinds.
inline constexpr const char* kDiagramTypes[] = {
    "ERDiagram",
    "ClassDiagram",
    "InteractionDiagram",
    "C4modelSystemLandscapeDiagram",
    "C4modelSystemContextDiagram",
    "C4modelContainerDiagram",
    "C4modelComponentDiagram",
    "C4modelDynamicDiagram",
    "C4modelDeploymentDiagram",
    "StateDiagram",
    "BusinessProcessDiagram",
    "UseCaseDiagram",
    "ActivityDiagram",
    "EAProcessStepDiagram",
    "EAFormDiagram",
    "DocumentationCabinet",
};

bool isDiagramType(const std::string& type);

// Element kinds the core knows so far; other kinds are stored as they come.
namespace kind {
inline constexpr const char* Model = "Model";
inline constexpr const char* Package = "Package";
inline constexpr const char* Table = "DBTable";
inline constexpr const char* Column = "DBColumn";
inline constexpr const char* View = "DBView";
inline constexpr const char* ForeignKey = "DBForeignKey"; // a relationship between two tables
inline constexpr const char* Note = "NOTE";
inline constexpr const char* Class = "Class";
inline constexpr const char* Attribute = "Attribute";
inline constexpr const char* Operation = "Operation";
inline constexpr const char* Generalization = "Generalization";
inline constexpr const char* Association = "Association";
inline constexpr const char* C4Person = "C4modelPerson";
inline constexpr const char* C4System = "C4modelSoftwareSystem";
inline constexpr const char* C4Container = "C4modelContainer";
inline constexpr const char* C4Component = "C4modelComponent";
inline constexpr const char* C4Relationship = "C4modelRelationship";
} // namespace kind

// Kinds that group other elements and diagrams (they make up a diagram's model path).
bool isContainerKind(const std::string& type);

} // namespace kestrova

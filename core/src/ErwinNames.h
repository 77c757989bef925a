#pragma once
// The names of the XML that ERwin Data Modeler saves, as the reader knows them, in one table: when
// a file written by another version names a thing differently, this is the one place to change.
// The script facade keeps only the elements named here (and the UDP values) when it turns the XML
// into the compact tree {n, a, c, t} the reader walks.
#include "Json.h"

#include <string>

namespace kestrova::erwin {

enum class Tag {
  Model,
  ModelProps,
  EntityGroups,
  Entity,
  EntityProps,
  AttributeGroups,
  Attribute,
  AttributeProps,
  RelationshipGroups,
  Relationship,
  RelationshipProps,
  SubjectAreaGroups,
  SubjectArea,
  SubjectAreaProps,
  ReferencedEntities,
  StoredDisplayGroups,
  StoredDisplay,
  DrawingObjectGroups,
  DrawingObject,
  DrawingObjectProps,
  Name,
  PhysicalName,
  Definition,
  Comment,
  AttributeType,
  NullOption,
  PhysicalDataType,
  DefaultValue,
  ParentAttributeRef,
  ParentRelationshipRef,
  HiddenFk,
  ParentEntityRef,
  ChildEntityRef,
  RelationshipType,
  SubtypeSymbolRef,
  DeleteRule,
  UpdateRule,
  ReferenceObject,
  Location,
  Other, // not in the table
};

// The tag of an element name; Other for names the reader does not know.
Tag tagOf(const std::string& name);

// The attribute of the root element that tells the writing program's version.
inline constexpr const char* kVersionAttribute = "FileVersion";
// Elements whose name starts with this carry one user-defined property value each; the property's
// name is the part after the last '.'.
inline constexpr const char* kUdpPrefix = "UDP:";

// Attribute "Type" values: a primary-key attribute.
inline constexpr int kPrimaryKeyType = 100;
// "Null_Option_Type": 1 is NOT NULL.
inline constexpr int kNotNull = 1;
// "Relationship_Type": many-to-many relationships carry no columns.
inline constexpr int kManyToMany = 4;

// What the facade keeps: {"keep": [element names], "prefixes": [name prefixes], "attributes": [...]}.
Json keptNames();

} // namespace kestrova::erwin

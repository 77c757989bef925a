/*
 * Keeps one table that pairs each known element tag with its XML name, and serves it in two
 * directions. tagOf() turns a name into a tag through a map built from the table, and keptNames()
 * lists the same names for the side that thins out the XML. Because both read the same rows, a
 * name added to the table is kept and recognised together.
 */
#include "ErwinNames.h"

#include <unordered_map>
#include <utility>

namespace kestrova::erwin {
namespace {

// Hand-checked against our own fixtures only: to be compared with files a real ERwin writes.
const std::pair<Tag, const char*> kNames[] = {
    {Tag::Model, "EMX:Model"},
    {Tag::ModelProps, "EMX:ModelProps"},
    {Tag::EntityGroups, "EMX:Entity_Groups"},
    {Tag::Entity, "EMX:Entity"},
    {Tag::EntityProps, "EMX:EntityProps"},
    {Tag::AttributeGroups, "EMX:Attribute_Groups"},
    {Tag::Attribute, "EMX:Attribute"},
    {Tag::AttributeProps, "EMX:AttributeProps"},
    {Tag::RelationshipGroups, "EMX:Relationship_Groups"},
    {Tag::Relationship, "EMX:Relationship"},
    {Tag::RelationshipProps, "EMX:RelationshipProps"},
    {Tag::SubjectAreaGroups, "EMX:Subject_Area_Groups"},
    {Tag::SubjectArea, "EMX:Subject_Area"},
    {Tag::SubjectAreaProps, "EMX:Subject_AreaProps"},
    {Tag::ReferencedEntities, "EMX:Referenced_Entities"},
    {Tag::StoredDisplayGroups, "EMX:Stored_Display_Groups"},
    {Tag::StoredDisplay, "EMX:Stored_Display"},
    {Tag::DrawingObjectGroups, "EMX:Drawing_Object_Entity_Groups"},
    {Tag::DrawingObject, "EMX:Drawing_Object_Entity"},
    {Tag::DrawingObjectProps, "EMX:Drawing_Object_EntityProps"},
    {Tag::Name, "EMX:Name"},
    {Tag::PhysicalName, "EMX:Physical_Name"},
    {Tag::Definition, "EMX:Definition"},
    {Tag::Comment, "EMX:Comment"},
    {Tag::AttributeType, "EMX:Type"},
    {Tag::NullOption, "EMX:Null_Option_Type"},
    {Tag::PhysicalDataType, "EMX:Physical_Data_Type"},
    {Tag::DefaultValue, "EMX:Default_Value"},
    {Tag::ParentAttributeRef, "EMX:Parent_Attribute_Ref"},
    {Tag::ParentRelationshipRef, "EMX:Parent_Relationship_Ref"},
    {Tag::HiddenFk, "EMX:Hide_In_Physical_Model"},
    {Tag::ParentEntityRef, "EMX:Parent_Entity_Ref"},
    {Tag::ChildEntityRef, "EMX:Child_Entity_Ref"},
    {Tag::RelationshipType, "EMX:Relationship_Type"},
    {Tag::SubtypeSymbolRef, "EMX:Subtype_Symbol_Ref"},
    {Tag::DeleteRule, "EMX:Relationship_Parent_Delete_Rule"},
    {Tag::UpdateRule, "EMX:Relationship_Parent_Update_Rule"},
    {Tag::ReferenceObject, "EMX:DO_Reference_Object"},
    {Tag::Location, "EMX:DO_Location"},
};

} // namespace

Tag tagOf(const std::string& name) {
  static const std::unordered_map<std::string, Tag> byName = [] {
    // Built on the first call and shared by later ones, so looking up a name costs one hash lookup
    // instead of a walk through the table.
    std::unordered_map<std::string, Tag> m;
    for (const auto& [tag, n] : kNames) m.emplace(n, tag);
    return m;
  }();
  // The match is exact, including case and the "EMX:" prefix. Names starting with kUdpPrefix have
  // no row and come back as Other, so the reader tests those by their text.
  const auto it = byName.find(name);
  return it == byName.end() ? Tag::Other : it->second;
}

Json keptNames() {
  Json keep = Json::array();
  // Only the names go out; the tags stay internal to the core.
  for (const auto& [tag, n] : kNames) keep.push_back(n);
  return {{"keep", keep}, {"prefixes", Json::array({kUdpPrefix})}, {"attributes", Json::array({"id", "name", "index", kVersionAttribute})}};
}

} // namespace kestrova::erwin

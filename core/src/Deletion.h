#pragma once
// What deleting model elements takes with it. The delete operations and the delete plans share
// this, so that a plan knows beforehand exactly what its steps will remove.
#include "Model.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

// An element that links two others ("from" and "to" name elements): table relationships,
// associations, C4 relationships.
bool isRelationship(const Json& element);

// A model or package with no elements and no diagrams inside.
bool isEmptyContainer(const Model& model, const std::string& id);

// The name to show for an element in confirmations and reports: its name, else the first line of
// its text, else its id.
std::string displayName(const Json& element);

struct Deletion {
  std::set<std::string> elements; // the targets, their descendants, the relationships that reference
                                  // anything that goes, and the foreign-key columns those relationships added
  std::set<std::string> shapes;   // every shape that shows one of them, and the lines attached to those
  // Relationships that stay but lose column pairs (or their index column) because a column goes.
  std::map<std::string, Json> mappings;         // relationship id -> its remaining mapping
  std::set<std::string> droppedIndexColumns;    // relationships whose indexColumn goes
};

// What deleting `targets` (existing element ids) removes from `model`.
Deletion elementDeletion(const Model& model, const std::vector<std::string>& targets);

// Why `targets` cannot be deleted as elements (a model or package among them, or a diagram that
// lives under something that would go), as a text for the user; none when they can.
std::optional<std::string> deletionBlocker(const Model& model, const std::vector<std::string>& targets,
                                           const Deletion& deletion);

// Adds to `shapes` every line that ends on a shape of `shapes`, on and on, since a line cannot
// stay without its ends.
void addAttachedLines(const Model& model, std::set<std::string>& shapes);

} // namespace kestrova

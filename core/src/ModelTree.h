#pragma once
// The model tree, one level at a time. Under the top and under each model or package stand its
// models and packages, then one folder per element kind ("테이블 32"); under any other element
// stand its own sub-elements (a table's columns, a class's members). Diagrams are listed
// elsewhere and are not rows of the tree.
//
// A row is {kind, key, label, type?, count}: kind "group" for a folder, "element" otherwise; an
// element row's key is the element's id, a folder's key is made by folderKey().
#include "Model.h"

#include <optional>
#include <string>

namespace kestrova::browse {

// The key of the folder of `type` elements under `parent` ("" for the top level).
std::string folderKey(const std::string& parent, const std::string& type);

// The rows under `key` (none: the top level). Throws CoreError for a key that names nothing.
Json treeRows(const Model& model, const std::optional<std::string>& key);

// The keys the navigator's expand command opens, parents before their children: every model and
// package reachable from the top, and the folders under the top and under each of them.
Json expandedKeys(const Model& model);

} // namespace kestrova::browse

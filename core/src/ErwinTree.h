#pragma once
// The facade's compact tree of an ERwin XML file, {n, a, c, t} (element name, kept attributes,
// children, text), held as plain nodes: a model's tree is large, and the reader only walks it.
// Read from JSON text it is built without a JSON tree in between.
#include "ErwinNames.h"
#include "Json.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::erwin {

struct Node {
  bool object = true; // a child that is no object: counted, never matched
  std::string name;   // "" when not a string
  Tag tag = Tag::Other;
  std::vector<std::pair<std::string, std::string>> attributes; // string values only
  std::optional<std::string> text;
  std::vector<Node> children;
};

Node treeOf(const Json& tree);

// The first argument of the call's argument list `argsJson` as a tree, with the checks every
// call's arguments have (UTF-8, JSON nested at most 64 deep, no NUL in a text); throws CoreError
// with the same refusals. No first argument: nothing.
std::optional<Node> firstTreeOf(std::string_view argsJson, const char* method);

} // namespace kestrova::erwin

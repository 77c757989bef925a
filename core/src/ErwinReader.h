#pragma once
// An ERwin Data Modeler model saved as XML, read from the facade's compact tree {n, a, c, t}
// (element name, kept attributes, children, text): entities become tables, attributes columns,
// relationships foreign keys (subtypes generalizations), subject areas diagrams with the places
// their entities had. The read file is kept by the session apart from the open project, so that
// the import's later questions can be asked of the new project it opens.
#include "ErwinTree.h"
#include "Json.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrova::erwin {

struct Column {
  std::string id, name, doc;
  int code = 0; // DataTypes.h code; 0 when the written type is none of ours
  std::optional<long long> length, scale;
  std::optional<std::string> defaultValue;
  bool pk = false, nullable = true, hidden = false;
  std::string parentAttribute, parentRelationship;
};

struct Table {
  std::string id, name, doc;
  std::vector<Column> columns;
  std::vector<std::pair<std::string, std::string>> udps; // property name, value
};

struct ForeignKey {
  std::string name, table, refTable;         // table names as imported
  std::vector<std::string> columns, refColumns; // empty: drawn as a line only
};

struct Area {
  std::string name;
  std::vector<std::string> entities;                               // table names, in the file's order
  std::unordered_map<std::string, std::pair<double, double>> places; // table name → top-left corner
};

struct File {
  std::string made;
  std::vector<Table> tables; // names told apart
  std::vector<ForeignKey> foreignKeys;
  std::vector<std::pair<std::string, std::string>> generalizations; // subtype table, supertype table
  std::vector<std::string> skipped; // relationships that could not be carried over, by name
  std::vector<Area> areas;
  long long columns = 0, renamed = 0, hiddenColumns = 0, lineOnly = 0, udpTables = 0;
};

// Throws CoreError with the user's text when the tree holds no ERwin model.
File read(const Node& tree);
File read(const Json& tree);
// {made, tables, columns, foreignKeys, generalizations, areas, renamed, skipped, hiddenColumns,
// lineOnly, udpTables}
Json summary(const File& file);
// The parsed form of the edit importParsed (core/docs/ddl-import.md); with `udps` the property
// values close each table's comment.
Json parsed(const File& file, bool udps);

} // namespace kestrova::erwin

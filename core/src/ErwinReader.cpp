/*
 * Turns the compact tree of an ERwin XML file into tables, foreign keys, generalizations and
 * subject areas, then renders them as JSON: summary() for the counts, parsed() for the import.
 * read() goes in a fixed order: entities first, which fills a map from ids to table positions,
 * then relationships, then areas, both of which resolve their references through that map. Table
 * and column names are made unique before anything copies them, since later steps refer to them by
 * name. Unusable values are dropped or cut, while a tree without a model or with too many tables
 * or columns ends in a CoreError.
 */
#include "ErwinReader.h"

#include "AsciiText.h"
#include "CoreError.h"
#include "DataTypes.h"
#include "DdlSchema.h"
#include "ErwinNames.h"
#include "Words.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace kestrova::erwin {
namespace {

// What the edit importParsed accepts.
constexpr std::size_t kMostTables = 5000;
constexpr std::size_t kMostColumns = 1000;
// The longest suffix distinct() needs for 5000 tables is five bytes, as in "_5000", so a name ends
// at 125 bytes at most.
constexpr std::size_t kNameBytes = 120; // leaves room for a suffix within 128 characters
// Applied to the definition or comment, and again in parsed() once property lines have been
// appended.
constexpr std::size_t kDocBytes = 1 << 20;
constexpr std::size_t kDefaultBytes = 16000;
constexpr double kFarthest = 100000;

const std::vector<Node>& kids(const Node& node) { return node.children; }

const std::string& nameOf(const Node& node) { return node.name; }

Tag tag(const Node& node) { return node.tag; }

// Missing text and blank text both come back empty, so callers need only one test.
std::string textOf(const Node& node) { return node.text ? trimmed(*node.text) : std::string(); }

std::string attribute(const Node& node, const char* key) {
  for (const auto& [k, v] : node.attributes)
    if (k == key) return trimmed(v);
  return {};
}

// The first match wins, and the pointer leads into the tree, so it is valid only as long as the
// tree is.
const Node* child(const Node& node, Tag t) {
  for (const Node& c : kids(node))
    if (c.object && tag(c) == t) return &c;
  return nullptr;
}

std::vector<const Node*> all(const Node& node, Tag t) {
  std::vector<const Node*> out;
  for (const Node& c : kids(node))
    if (c.object && tag(c) == t) out.push_back(&c);
  return out;
}

// The members of a "…_Groups" element: its children of tag `t`, across every group element.
std::vector<const Node*> members(const Node& owner, Tag groups, Tag t) {
  std::vector<const Node*> out;
  for (const Node* g : all(owner, groups))
    for (const Node* m : all(*g, t)) out.push_back(m);
  return out;
}

// Accepts null props, which lets callers read from an element without a props child and simply get
// empty texts.
std::string prop(const Node* props, Tag t) {
  const Node* p = props ? child(*props, t) : nullptr;
  return p ? textOf(*p) : std::string();
}

std::optional<long long> whole(const std::string& s) {
  // Fifteen characters at most keep the value far inside long long, so the stoll below cannot
  // overflow.
  if (s.empty() || s.size() > 15) return std::nullopt;
  std::size_t i = s[0] == '-' ? 1 : 0;
  // A lone "-" has no digits and is refused here; stoll would throw on it.
  if (i == s.size()) return std::nullopt;
  for (std::size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
  return std::stoll(s);
}

std::optional<double> decimal(const std::string& s) {
  if (s.empty() || s.size() > 24) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The whole text must be a number: "12px" leaves characters over and "1e999" becomes infinity,
  // so both give none.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// At most `bytes` bytes, cut between characters.
std::string clipped(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  // s[end] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut would
  // split a character, so it moves back: "가나" (6 bytes) cut at 4 moves to 3 and keeps "가".
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

// Works byte by byte; in the default C locale only A to Z change, so Korean text stays intact.
std::string folded(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A name not yet in `taken` (compared regardless of case): the name, else name_2, name_3, ...
std::string distinct(const std::string& name, std::set<std::string>& taken, bool* renamed = nullptr) {
  std::string out = name;
  // The number is always put on the original name, never on an earlier attempt: "ID", "id", "Id"
  // become "ID", "id_2", "Id_3".
  for (int n = 2; taken.count(folded(out)); ++n) out = name + "_" + std::to_string(n);
  if (renamed) *renamed = out != name;
  taken.insert(folded(out));
  return out;
}

// "VARCHAR(20)", "DECIMAL(12, 2)", "double precision": our type code with its length and scale.
void readType(const std::string& written, Column& c) {
  if (written.empty()) return;
  const auto open = written.find('(');
  std::vector<std::string> words;
  std::string word;
  // Only the part before "(" supplies words, upper-cased and split at blanks: "double precision"
  // gives DOUBLE and PRECISION.
  for (char ch : written.substr(0, open)) {
    if (std::isspace(static_cast<unsigned char>(ch))) {
      if (!word.empty()) words.push_back(word), word.clear();
    } else {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
  }
  if (!word.empty()) words.push_back(word);
  if (words.empty()) return;
  // A code of 0 means no known type; length and scale are then not read, and parsed() leaves out
  // "dataType".
  c.code = ddl::typeCode(words);
  const DataType* type = c.code ? dataType(c.code) : nullptr;
  if (!type || open == std::string::npos) return;
  const auto close = written.find(')', open);
  // Without a closing bracket the rest of the text counts as inside, so "VARCHAR(20" still yields
  // 20.
  const std::string inside = written.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  const auto comma = inside.find(',');
  const auto length = whole(trimmed(inside.substr(0, comma)));
  const auto scale = comma == std::string::npos ? std::nullopt : whole(trimmed(inside.substr(comma + 1)));
  if (type->length && length && *length >= 1) c.length = length;
  // A scale is kept only beside an accepted length: "DECIMAL(12, 2)" gives 12 and 2, "DECIMAL(0,
  // 2)" gives neither.
  if (type->scale && c.length && scale && *scale >= 0) c.scale = scale;
}

// The name as the database knows it, else as the model shows it; the doc from the definition or
// else the comment.
std::string nameFrom(const Node& node, const Node* props, const char* fallback) {
  std::string name = prop(props, Tag::PhysicalName);
  if (name.empty()) name = attribute(node, "name");
  if (name.empty()) name = prop(props, Tag::Name);
  // Several unnamed columns all become "COLUMN" here; distinct() tells them apart later.
  return clipped(name.empty() ? fallback : name, kNameBytes);
}

std::string docFrom(const Node* props) {
  const std::string doc = prop(props, Tag::Definition);
  return clipped(doc.empty() ? prop(props, Tag::Comment) : doc, kDocBytes);
}

Column readColumn(const Node& node) {
  const Node* props = child(node, Tag::AttributeProps);
  Column c;
  c.id = attribute(node, "id");
  c.name = nameFrom(node, props, "COLUMN");
  c.doc = docFrom(props);
  readType(prop(props, Tag::PhysicalDataType), c);
  // whole() gives none for a missing or odd value, and none equals no number, so such a column is
  // not a key.
  c.pk = whole(prop(props, Tag::AttributeType)) == kPrimaryKeyType;
  // A key column is never nullable, whatever its null option says; other columns are nullable
  // unless marked NOT NULL.
  c.nullable = !c.pk && whole(prop(props, Tag::NullOption)) != kNotNull;
  const std::string def = prop(props, Tag::DefaultValue);
  if (!def.empty()) c.defaultValue = clipped(def, kDefaultBytes);
  // Both references stay raw ids for now, because the parent table may come later in the file;
  // read() resolves them.
  c.parentAttribute = prop(props, Tag::ParentAttributeRef);
  c.parentRelationship = prop(props, Tag::ParentRelationshipRef);
  // The hidden mark counts only on columns that came through a relationship; a table's own column
  // keeps its place.
  c.hidden = !c.parentRelationship.empty() && folded(prop(props, Tag::HiddenFk)) == "true";
  return c;
}

// Also adds to the counters in `file`. Column names are unique on return, but the table's own name
// is not yet; read() sees to that.
Table readTable(const Node& node, File& file) {
  const Node* props = child(node, Tag::EntityProps);
  Table t;
  t.id = attribute(node, "id");
  t.name = nameFrom(node, props, "ENTITY");
  t.doc = docFrom(props);
  if (props)
    for (const Node& p : kids(*props)) {
      const std::string n = nameOf(p);
      if (n.rfind(kUdpPrefix, 0) != 0) continue;
      const std::string value = textOf(p);
      // Looking for ':' as well as '.' covers names without a dot: "UDP:Entity.Owner" and
      // "UDP:Owner" both give "Owner".
      if (!value.empty()) t.udps.emplace_back(n.substr(n.find_last_of(".:") + 1), clipped(value, 4000));
    }
  if (!t.udps.empty()) ++file.udpTables;
  // Columns ERwin hid go after the shown ones.
  std::vector<Column> shown, hidden;
  for (const Node* a : members(node, Tag::AttributeGroups, Tag::Attribute)) {
    Column c = readColumn(*a);
    (c.hidden ? hidden : shown).push_back(std::move(c));
  }
  file.hiddenColumns += static_cast<long long>(hidden.size());
  for (Column& c : hidden) shown.push_back(std::move(c));
  if (shown.size() > kMostColumns)
    throw CoreError(L("테이블 {0} 의 열이 {1}개를 넘습니다", {t.name, std::to_string(kMostColumns)}));
  // Runs after the hidden columns are appended, so on a clash the shown column keeps its name and
  // the hidden one takes the suffix.
  std::set<std::string> taken;
  for (Column& c : shown) c.name = distinct(c.name, taken);
  t.columns = std::move(shown);
  file.columns += static_cast<long long>(t.columns.size());
  return t;
}

// A drawing object's corner: from indexed children (left, top, right, bottom) or from numbers in
// its text, "(x, y, …)".
std::optional<std::pair<double, double>> corner(const Node& location) {
  std::vector<double> numbers;
  if (!kids(location).empty()) {
    for (const Node& c : kids(location))
      if (const auto v = decimal(textOf(c))) numbers.push_back(*v);
  } else {
    std::string text = textOf(location), piece;
    // Brackets and commas become blanks, so "(100, 50, 300, 200)" splits into four numbers, of
    // which the first two are the corner.
    for (char& ch : text)
      if (ch == '(' || ch == ')' || ch == ',') ch = ' ';
    // Goes one step past the end to flush the last piece; the empty pieces between neighbouring
    // blanks are refused by decimal().
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ' ') {
        if (const auto v = decimal(piece)) numbers.push_back(*v);
        piece.clear();
      } else {
        piece += text[i];
      }
    }
  }
  if (numbers.size() < 2) return std::nullopt;
  // Rounded, then held within the range: (-12.4, 80.6) becomes (0, 81).
  return std::make_pair(std::clamp(std::round(numbers[0]), 0.0, kFarthest), std::clamp(std::round(numbers[1]), 0.0, kFarthest));
}

Area readArea(const Node& node, const std::unordered_map<std::string, std::size_t>& byId, const File& file) {
  const Node* props = child(node, Tag::SubjectAreaProps);
  Area area;
  area.name = attribute(node, "name");
  if (area.name.empty()) area.name = prop(props, Tag::Name);
  if (area.name.empty()) area.name = "ERD";
  std::set<std::string> in;
  // Adds a table once, however often it is referenced, and returns its name. The pointer stays
  // good because `file` is const here and its tables do not move.
  const auto add = [&](const std::string& entity) -> const std::string* {
    const auto it = byId.find(entity);
    if (it == byId.end()) return nullptr; // a reference to nothing is passed over
    const std::string& name = file.tables[it->second].name;
    if (in.insert(name).second) area.entities.push_back(name);
    return &name;
  };
  if (props)
    for (const Node* list : all(*props, Tag::ReferencedEntities)) {
      // A list without children may carry a single reference as its own text; an empty text finds
      // nothing, since empty ids are never entered in the map.
      if (kids(*list).empty()) add(textOf(*list));
      for (const Node& ref : kids(*list)) add(textOf(ref));
    }
  const auto displays = members(node, Tag::StoredDisplayGroups, Tag::StoredDisplay);
  // Only the first stored display supplies places. Tables drawn there join the area even when the
  // reference list does not name them.
  if (!displays.empty())
    for (const Node* d : members(*displays.front(), Tag::DrawingObjectGroups, Tag::DrawingObject)) {
      const Node* dp = child(*d, Tag::DrawingObjectProps);
      const std::string* name = add(prop(dp, Tag::ReferenceObject));
      const Node* location = dp ? child(*dp, Tag::Location) : nullptr;
      if (!name || !location) continue;
      // For a table drawn more than once the first readable place is kept.
      if (const auto at = corner(*location)) area.places.emplace(*name, *at);
    }
  return area;
}

// The root may be the model itself or its direct parent; deeper levels are not searched.
const Node* findModel(const Node& root) {
  if (tag(root) == Tag::Model) return &root;
  return child(root, Tag::Model);
}

} // namespace

File read(const Node& tree) {
  const Node* model = tree.object ? findModel(tree) : nullptr;
  if (!model) throw CoreError(L("XML 로 저장한 ERwin 파일만 읽을 수 있습니다 — ERwin 에서 XML 로 저장해 여세요."));
  File file;
  const std::string version = attribute(tree, kVersionAttribute);
  if (!version.empty()) file.made = "ERwin Data Modeler " + clipped(version, 40);

  const auto entities = members(*model, Tag::EntityGroups, Tag::Entity);
  // Checked before any table is read, so an oversized file fails early.
  if (entities.size() > kMostTables)
    throw CoreError(L("한 번에 가져올 수 있는 테이블은 {0}개까지입니다: {1}개", {std::to_string(kMostTables), std::to_string(entities.size())}));
  std::unordered_map<std::string, std::size_t> byId;
  std::set<std::string> taken;
  for (const Node* e : entities) {
    Table t = readTable(*e, file);
    bool renamed = false;
    t.name = distinct(t.name, taken, &renamed);
    file.renamed += renamed;
    // Stores a position rather than a pointer, because the vector may move its tables as it grows.
    // On a repeated id the first table wins.
    if (!t.id.empty()) byId.emplace(t.id, file.tables.size());
    file.tables.push_back(std::move(t));
  }

  for (const Node* r : members(*model, Tag::RelationshipGroups, Tag::Relationship)) {
    const Node* props = child(*r, Tag::RelationshipProps);
    std::string name = prop(props, Tag::PhysicalName);
    if (name.empty()) name = attribute(*r, "name");
    name = clipped(name, kNameBytes);
    const auto parent = byId.find(prop(props, Tag::ParentEntityRef));
    const auto childTable = byId.find(prop(props, Tag::ChildEntityRef));
    // An end that leads to no table drops the relationship; its name, or else its id, is kept for
    // the closing message.
    if (parent == byId.end() || childTable == byId.end()) {
      file.skipped.push_back(name.empty() ? attribute(*r, "id") : name);
      continue;
    }
    // These references hold because no table is added from here on.
    const Table& up = file.tables[parent->second];
    const Table& down = file.tables[childTable->second];
    if (props && child(*props, Tag::SubtypeSymbolRef)) {
      // The pair is subtype first, then supertype, an order that the generalizations query relies
      // on.
      file.generalizations.emplace_back(down.name, up.name);
      continue;
    }
    ForeignKey fk{name, down.name, up.name, {}, {}};
    const std::string id = attribute(*r, "id");
    // The id must not be empty: columns with no parent relationship hold an empty text too and
    // would all match it.
    if (whole(prop(props, Tag::RelationshipType)) != kManyToMany && !id.empty())
      for (const Column& c : down.columns) {
        if (c.parentRelationship != id) continue;
        const auto from = std::find_if(up.columns.begin(), up.columns.end(), [&](const Column& p) { return p.id == c.parentAttribute; });
        // One column without a counterpart clears both lists, so a foreign key never carries only
        // part of its columns.
        if (from == up.columns.end()) {
          fk.columns.clear(), fk.refColumns.clear();
          break;
        }
        // Both lists grow together, so equal positions form a pair, and the names are already the
        // final, unique ones.
        fk.columns.push_back(c.name);
        fk.refColumns.push_back(from->name);
      }
    // Adds 1 when no columns were found, which includes many-to-many relationships.
    file.lineOnly += fk.columns.empty();
    file.foreignKeys.push_back(std::move(fk));
  }

  for (const Node* a : members(*model, Tag::SubjectAreaGroups, Tag::SubjectArea)) file.areas.push_back(readArea(*a, byId, file));
  return file;
}

File read(const Json& tree) { return read(treeOf(tree)); }

Json summary(const File& file) {
  Json areas = Json::array();
  for (const Area& a : file.areas) areas.push_back(a.name);
  return {{"made", file.made},
          {"tables", file.tables.size()},
          {"columns", file.columns},
          {"foreignKeys", file.foreignKeys.size()},
          {"generalizations", file.generalizations.size()},
          {"areas", areas},
          {"renamed", file.renamed},
          {"skipped", file.skipped.size()},
          {"hiddenColumns", file.hiddenColumns},
          {"lineOnly", file.lineOnly},
          {"udpTables", file.udpTables}};
}

Json parsed(const File& file, bool udps) {
  Json tables = Json::array();
  for (const Table& t : file.tables) {
    // Works on a copy, so the held file is unchanged and can be asked again with the other `udps`
    // choice.
    std::string doc = t.doc;
    if (udps && !t.udps.empty()) {
      // Each property becomes a line of its own: the doc "Orders" with Owner set to HR gives
      // "Orders", then "Owner: HR".
      for (const auto& [name, value] : t.udps) doc += (doc.empty() ? "" : "\n") + name + ": " + value;
      doc = clipped(doc, kDocBytes);
    }
    Json columns = Json::array();
    for (const Column& c : t.columns) {
      Json column = {{"name", c.name}, {"pk", c.pk}, {"nullable", c.nullable}, {"doc", c.doc}};
      // Optional values are left out rather than written as null or 0.
      if (c.code) column["dataType"] = c.code;
      if (c.length) column["length"] = *c.length;
      if (c.scale) column["scale"] = *c.scale;
      if (c.defaultValue) column["default"] = *c.defaultValue;
      columns.push_back(std::move(column));
    }
    tables.push_back({{"name", t.name}, {"doc", doc}, {"columns", std::move(columns)}});
  }
  Json fks = Json::array();
  // Foreign keys without columns are written too, with empty lists. Generalizations and areas are
  // not part of this answer; the import asks for them by separate queries.
  for (const ForeignKey& fk : file.foreignKeys)
    fks.push_back({{"name", fk.name}, {"table", fk.table}, {"refTable", fk.refTable}, {"columns", fk.columns}, {"refColumns", fk.refColumns}});
  return {{"tables", std::move(tables)}, {"foreignKeys", std::move(fks)}};
}

} // namespace kestrova::erwin

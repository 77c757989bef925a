/*
 * Turns the model into the rows of a lazily opened tree, one level per call. Each row carries a
 * key that treeRows takes back to list what lies beneath it: an element's id, or a folder key made
 * of a parent and a type. Containers show their nested containers first and then one folder per
 * kind, while other elements list their children directly. expandedKeys goes through the same
 * levels to give the keys of the containers and folders in display order.
 */
#include "ModelTree.h"

#include "CoreError.h"
#include "Deletion.h"
#include "ElementText.h"
#include "Kinds.h"
#include "SearchText.h"
#include "Words.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace kestrova::browse {
namespace {

const std::string kFolderPrefix = "group:";

// One kind's elements under one parent; an empty parent means the top level.
struct Folder {
  std::string parent;
  std::string type;
};

// Type names are stored as they come, so the one character that ends the parent is escaped.
std::string escapeType(const std::string& type) {
  std::string out;
  // The percent sign is escaped as well, so that a type already holding "%3A" survives the round
  // trip: "a:b%" becomes "a%3Ab%25".
  for (char c : type) out += c == '%' ? "%25" : c == ':' ? "%3A" : std::string(1, c);
  return out;
}

std::string unescapeType(const std::string& text) {
  std::string out;
  // A single pass from the left, so "%253A" yields "%3A" and is not decoded again to a colon. Any
  // other percent sequence is copied as it stands.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "%25") == 0) {
      out += '%';
      i += 2;
    } else if (text.compare(i, 3, "%3A") == 0) {
      out += ':';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<Folder> parseFolderKey(const std::string& key) {
  if (key.compare(0, kFolderPrefix.size(), kFolderPrefix) != 0) return std::nullopt;
  // An escaped type holds no colon, so the last one ends the parent even if the parent id has
  // colons itself. "group:p1:table" splits into "p1" and "table", and "group::table" has an empty
  // parent. In "group:table" the last colon is the prefix's own, at 5 and below the prefix length
  // 6, so it is no folder key.
  const size_t colon = key.rfind(':');
  if (colon < kFolderPrefix.size()) return std::nullopt;
  return Folder{key.substr(kFolderPrefix.size(), colon - kFolderPrefix.size()), unescapeType(key.substr(colon + 1))};
}

bool isContainer(const Json& e) { return isContainerKind(textRef(e, "type")); }

// The elements directly under `parent`. Elements whose owner is missing from a damaged file are
// shown at the top level, so that nothing in the model is out of reach.
std::vector<const Json*> membersOf(const Model& model, const std::string& parent) {
  std::vector<const Json*> members;
  for (const std::string& id : model.elements.with("parent", parent))
    if (id != parent) members.push_back(model.elements.find(id));
  if (parent.empty()) {
    // Siblings tend to have neighbouring ids, so the last owner's lookup is reused.
    const std::string* lastOwner = nullptr;
    bool lastFound = false;
    for (const auto& [id, e] : model.elements.rows()) {
      const std::string& owner = textRef(e, "parent");
      if (owner.empty()) continue;
      if (!lastOwner || *lastOwner != owner) {
        lastOwner = &owner;
        lastFound = model.elements.has(owner);
      }
      // Self-owned elements are raised to the top here, since their own level leaves them out.
      if (owner == id || !lastFound) members.push_back(&e);
    }
  }
  sortByOrd(members);
  return members;
}

struct Level {
  std::vector<const Json*> containers;                                   // models and packages, in model order
  std::vector<std::pair<std::string, std::vector<const Json*>>> folders; // by kind
};

Level levelOf(const Model& model, const std::string& parent) {
  Level level;
  std::map<std::string, std::vector<const Json*>> byType;
  for (const Json* e : membersOf(model, parent)) {
    if (isContainer(*e))
      level.containers.push_back(e);
    else
      byType[text(*e, "type")].push_back(e);
  }
  for (auto& [type, members] : byType) level.folders.emplace_back(type, std::move(members));
  // The map delivers the types in text order, and the stable sort keeps that order among kinds of
  // equal rank.
  std::stable_sort(level.folders.begin(), level.folders.end(),
                   [](const auto& a, const auto& b) { return kindRank(a.first) < kindRank(b.first); });
  return level;
}

size_t rowCount(const Model& model, const Json& e) {
  const std::string& id = textRef(e, "id");
  const auto& children = model.elements.with("parent", id);
  // The set holds an id at most once, so this subtracts one only when the element is its own
  // parent.
  if (!isContainer(e)) return children.size() - children.count(id);
  // The rows levelOf() would make, counted without ordering them.
  size_t containers = 0;
  std::set<std::string> kinds;
  for (const std::string& childId : children) {
    if (childId == id) continue;
    const Json& child = *model.elements.find(childId);
    if (isContainer(child))
      ++containers;
    else
      kinds.insert(textRef(child, "type"));
  }
  // Each kind makes one folder row however many elements it has: 2 packages, 30 tables and 5 notes
  // count as 4 rows. Must stay in step with levelOf(), or the count shown differs from the rows
  // that open.
  return containers + kinds.size();
}

Json elementRow(const Model& model, const Json& e) {
  return {{"kind", "element"},
          {"key", text(e, "id")},
          {"label", elementLabel(model, e)},
          {"type", text(e, "type")},
          {"kindName", kindName(text(e, "type"))},
          {"count", rowCount(model, e)}};
}

Json folderRow(const std::string& parent, const std::string& type, size_t count) {
  return {{"kind", "group"}, {"key", folderKey(parent, type)}, {"label", kindName(type)}, {"count", count}};
}

Json levelRows(const Model& model, const std::string& parent) {
  const Level level = levelOf(model, parent);
  Json rows = Json::array();
  for (const Json* e : level.containers) rows.push_back(elementRow(model, *e));
  for (const auto& [type, members] : level.folders) rows.push_back(folderRow(parent, type, members.size()));
  return rows;
}

// A folder lists its elements by name, as one looks for a table among hundreds.
Json folderRows(const Model& model, const Folder& folder) {
  // The folded name is computed once per element rather than in each comparison. The pointer is
  // left out of the comparison, so equal names with equal "ord" stay in the order of membersOf().
  std::vector<std::tuple<std::u32string, double, const Json*>> members;
  for (const Json* e : membersOf(model, folder.parent))
    if (!isContainer(*e) && text(*e, "type") == folder.type)
      members.emplace_back(searchFold(elementName(model, *e)), number(*e, "ord"), e);
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  Json rows = Json::array();
  for (const auto& member : members) rows.push_back(elementRow(model, *std::get<2>(member)));
  return rows;
}

} // namespace

std::string folderKey(const std::string& parent, const std::string& type) {
  return kFolderPrefix + parent + ":" + escapeType(type);
}

Json treeRows(const Model& model, const std::optional<std::string>& key) {
  if (!key || key->empty()) return levelRows(model, "");
  // Element ids are tried before folder keys, so an element whose id looks like a folder key is
  // still found as an element.
  if (const Json* e = model.elements.find(*key)) {
    if (isContainer(*e)) return levelRows(model, *key);
    Json rows = Json::array();
    for (const Json* child : membersOf(model, *key)) rows.push_back(elementRow(model, *child));
    return rows;
  }
  const auto folder = parseFolderKey(*key);
  // An existing parent without elements of that type gives an empty list; only an unknown parent
  // or a malformed key throws.
  if (folder && (folder->parent.empty() || model.elements.has(folder->parent))) return folderRows(model, *folder);
  throw CoreError(L("모델 트리에 없는 항목입니다: {0}", {*key}));
}

Json expandedKeys(const Model& model) {
  Json keys = Json::array();
  std::set<std::string> seen;
  // Depth first in the order the tree shows its rows, without recursion: nesting depth is the file's.
  std::vector<std::pair<std::string, bool>> stack; // key, is a container to open
  // Pushed in reverse of the display order, because the stack gives back the last entry first: for
  // packages P and Q and a folder F it pushes F, Q, P, so P and all it holds come out before Q,
  // and F last.
  const auto pushLevel = [&](const std::string& parent) {
    const Level level = levelOf(model, parent);
    for (auto f = level.folders.rbegin(); f != level.folders.rend(); ++f)
      stack.emplace_back(folderKey(parent, f->first), false);
    // An empty package has nothing to open.
    for (auto c = level.containers.rbegin(); c != level.containers.rend(); ++c)
      if (!isEmptyContainer(model, text(**c, "id"))) stack.emplace_back(text(**c, "id"), true);
  };
  pushLevel("");
  while (!stack.empty()) {
    // A copy, not a reference: pop_back() destroys the entry, and pushLevel() may move the stack's
    // storage while the key is in use.
    const auto [key, container] = stack.back();
    stack.pop_back();
    // A key is listed and opened at most once, which also bounds the loop.
    if (!seen.insert(key).second) continue;
    keys.push_back(key);
    if (container) pushLevel(key);
  }
  return keys;
}

} // namespace kestrova::browse

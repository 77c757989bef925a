// The edits that bring a class diagram in line with an edited API document, besides
// "importOpenApi" for what is new and "deleteElements" for what is gone: "updateApi" sets the
// fields of REST resources and the documentation and attributes of classes, "linkApi" sets the
// class a resource answers. The server runs them on bodies a client built, so every part of the
// payload is checked first and refused with a message.
#include "ApiContractFields.h"
#include "ApiSync.h"
#include "EditLimits.h"
#include "Ops.h"

#include <algorithm>
#include <map>
#include <set>

namespace kestrova {
namespace {

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. A Hangul
// syllable of three bytes adds 1, so kMaxApiNameChars gives every script the same room.
std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

[[noreturn]] void malformed(const std::string& where) { refuse(L("API 문서 적용의 형식이 잘못되었습니다: {0}", {where})); }

// Runs before the fields of an object are read: textAt and listAt index by key and count on having
// an object. An unknown key is refused with its path, such as "resources[3].foo", rather than
// ignored.
void onlyKeys(const Json& o, const std::set<std::string>& known, const std::string& where) {
  if (!o.is_object()) malformed(where);
  for (const auto& [key, value] : o.items())
    if (!known.count(key)) malformed(where + "." + key);
}

// A missing key reads as an empty list. The result refers either to the static empty array or into
// the payload itself, so the payload has to outlive it.
const Json& listAt(const Json& o, const char* key, const std::string& where, std::size_t most) {
  static const Json empty = Json::array();
  if (!o.contains(key)) return empty;
  if (!o[key].is_array()) malformed(where + "." + key);
  if (o[key].size() > most) refuse(L("한 번에 바꿀 수 있는 것은 {0}개까지입니다: {1}", {std::to_string(most), where + "." + key}));
  return o[key];
}

// None means the key is absent, and callers then leave the stored field alone; an empty string is
// a value and overwrites it. The limit is in bytes, unlike the character count in nameAt.
std::optional<std::string> textAt(const Json& o, const char* key, const std::string& where, std::size_t most) {
  if (!o.contains(key)) return std::nullopt;
  if (!o[key].is_string()) malformed(where + "." + key);
  std::string v = o[key];
  if (v.size() > most) refuse(L("글이 너무 깁니다: {0}", {where + "." + key}));
  return v;
}

// A missing name is refused like a blank one. The name comes back untrimmed, so " id" and "id" are
// two different names to setAttributes.
std::string nameAt(const Json& o, const char* key, const std::string& where) {
  const std::string name = textAt(o, key, where, kMaxLineChars).value_or("");
  if (name.find_first_not_of(" \t\r\n") == std::string::npos) refuse(L("이름이 비어 있습니다: {0}", {where}));
  if (chars(name) > kMaxApiNameChars) refuse(L("이름이 {0}자를 넘습니다: {1}", {std::to_string(kMaxApiNameChars), where}));
  return name;
}

// Ids come from the payload and could name any element; the kind check keeps an edit meant for a
// resource or a class from writing into, say, an attribute. The message falls back to the id for
// an element without a name.
const Json& elementOfKind(const Tx& tx, const std::string& id, const std::set<std::string>& kinds) {
  const Json& e = tx.need(TableId::Elements, id);
  if (!kinds.count(text(e, "type"))) refuse(L("「{0}」은(는) 이 편집으로 바꿀 수 없는 요소입니다", {text(e, "name").empty() ? id : text(e, "name")}));
  return e;
}

const std::set<std::string>& classKinds() {
  static const std::set<std::string> kinds = {kind::Class, "Interface"};
  return kinds;
}

void needClassDiagram(const Tx& tx, const std::string& diagram) {
  if (text(tx.need(TableId::Diagrams, diagram), "type") != "ClassDiagram") refuse(L("클래스 다이어그램을 연 뒤에 그릴 수 있습니다."));
}

// Collects only real differences, so a payload that repeats the stored values leaves the set empty
// and causes no update. A field the element lacks counts as different, even when the new value is
// empty.
void setIfChanged(Json& set, const Json& e, const char* field, const std::string& value) {
  if (!e.contains(field) || e[field] != value) set[field] = value;
}

// Gathers all changes in `set` and `unset` and writes them with one update at the end, so `e` is
// compared in its old state throughout.
void updateResource(Tx& tx, const Json& r, const std::string& where) {
  static const std::set<std::string> verbs = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS", "TRACE"};
  onlyKeys(r, {"id", "method", "uri", "summary", "doc", "params", "request", "responses"}, where);
  const std::string id = textAt(r, "id", where, kMaxLineChars).value_or("");
  const Json& e = elementOfKind(tx, id, {"RestResource"});
  Json set = Json::object();
  // The method is raised to upper case before it is looked up and stored: "get" passes and is kept
  // as "GET", while "FETCH" is refused.
  if (auto method = textAt(r, "method", where, 16)) {
    for (char& c : *method)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!verbs.count(*method)) refuse(L("알 수 없는 HTTP 메서드입니다: {0}", {*method}));
    setIfChanged(set, e, "method", *method);
  }
  if (const auto uri = textAt(r, "uri", where, kMaxLineChars)) setIfChanged(set, e, "uri", *uri);
  if (const auto summary = textAt(r, "summary", where, kMaxLineChars)) setIfChanged(set, e, "summary", *summary);
  if (const auto doc = textAt(r, "doc", where, kMaxBodyBytes)) setIfChanged(set, e, "doc", *doc);
  // The contract beyond the URI, as the edited document now writes it.
  Json unset = Json::array();
  // Three outcomes for a contract field: absent from the payload, it stays as stored; null or an
  // empty list, it is removed from the element if stored there; anything else, it is written when
  // it differs. Removing rather than storing an empty list leaves one way to say "none".
  const auto keep = [&](const char* field, const Json& value) {
    if (!r.contains(field)) return;
    const bool none = value.is_null() || (value.is_array() && value.empty());
    if (none && e.contains(field)) unset.push_back(field);
    else if (!none && (!e.contains(field) || e[field] != value)) set[field] = value;
  };
  keep("params", apiParamsAt(r, where));
  keep("request", apiRequestAt(r, where));
  keep("responses", apiResponsesAt(r, where));
  if (!set.empty() || !unset.empty()) tx.update(TableId::Elements, id, set, unset);
}

// The class's attributes become the given ones: a type changed in place, a new one added at the
// end, one not named removed. Attributes without a name never show in a document and stay.
void setAttributes(Tx& tx, const std::string& cls, const Json& list, const std::string& where) {
  // The whole list is checked into `wanted` before the first attribute changes. Names are what
  // ties the list to the stored attributes, so a repeated one would leave two types for the same
  // attribute and is refused.
  std::vector<std::pair<std::string, std::string>> wanted;
  std::set<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + ".attributes[" + std::to_string(i) + "]";
    onlyKeys(list[i], {"name", "type"}, at);
    const std::string name = nameAt(list[i], "name", at);
    // A type left out counts as empty, so it clears the type of an existing attribute instead of
    // keeping it.
    const std::string type = textAt(list[i], "type", at, kMaxApiNameChars).value_or("");
    if (!names.insert(name).second) refuse(L("같은 이름의 속성이 두 번 있습니다: {0}", {name}));
    wanted.emplace_back(name, type);
  }
  std::vector<std::pair<std::string, std::string>> children; // (id, name), read before anything changes
  for (const Json* a : tx.ordered(TableId::Elements, tx.with(TableId::Elements, "parent", cls)))
    if (text(*a, "type") == kind::Attribute) children.emplace_back(text(*a, "id"), text(*a, "name"));
  std::map<std::string, std::string> have; // name → the first attribute of that name
  // With id, name and note stored and id and total wanted, id goes into `have`, name and note are
  // removed, and total is left for the loop below to add. emplace keeps the first of two
  // attributes with the same name.
  for (const auto& [id, name] : children) {
    if (name.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    if (names.count(name)) have.emplace(name, id);
    else tx.remove(TableId::Elements, id);
  }
  // Existing attributes keep their id and their place: a list of b, a over stored a, b changes
  // types but not the order. New ones follow each other in list order, since nextOrd is asked
  // again for each insert.
  for (const auto& [name, type] : wanted) {
    const auto it = have.find(name);
    if (it != have.end()) {
      if (text(*tx.get(TableId::Elements, it->second), "dataType") != type)
        tx.update(TableId::Elements, it->second, {{"dataType", type}});
      continue;
    }
    tx.insert(TableId::Elements, {{"id", tx.newId()}, {"type", kind::Attribute}, {"parent", cls}, {"name", name},
                                  {"ord", nextOrd(tx, TableId::Elements, "parent", cls)}, {"dataType", type},
                                  {"visibility", "private"}, {"multiplicity", ""}});
  }
}

void updateClass(Tx& tx, const Json& c, const std::string& where) {
  onlyKeys(c, {"id", "doc", "attributes"}, where);
  const std::string id = textAt(c, "id", where, kMaxLineChars).value_or("");
  const Json& e = elementOfKind(tx, id, classKinds());
  if (const auto doc = textAt(c, "doc", where, kMaxBodyBytes); doc && text(e, "doc") != *doc)
    tx.update(TableId::Elements, id, {{"doc", *doc}});
  // The contains test matters because listAt answers an empty list for a missing key too. Without
  // it, a payload that changes only the documentation would remove every named attribute.
  if (c.contains("attributes")) setAttributes(tx, id, listAt(c, "attributes", where, kMaxListItems), where);
}

// [diagramId, {resources: [{id, method?, uri?, summary?, doc?}], classes: [{id, doc?,
// attributes?: [{name, type}]}]}]
void updateApi(Tx& tx) {
  needClassDiagram(tx, tx.text(0));
  const Json& payload = tx.object(1);
  onlyKeys(payload, {"resources", "classes"}, "payload");
  const Json& resources = listAt(payload, "resources", "payload", kMaxApiItems);
  const Json& classes = listAt(payload, "classes", "payload", kMaxApiItems);
  if (resources.empty() && classes.empty()) refuse(L("바꿀 항목이 없습니다"));
  // One set serves both lists, so an id is refused whether it repeats within a list or across the
  // two.
  std::set<std::string> seen;
  // Runs ahead of the update functions because it needs a string id to compare; this is also where
  // an item that is no object is turned away.
  const auto once = [&](const Json& item, const std::string& where) {
    if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) malformed(where);
    if (!seen.insert(item["id"].get<std::string>()).second) refuse(L("같은 요소가 두 번 있습니다: {0}", {item["id"].get<std::string>()}));
  };
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::string where = "resources[" + std::to_string(i) + "]";
    once(resources[i], where);
    updateResource(tx, resources[i], where);
  }
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const std::string where = "classes[" + std::to_string(i) + "]";
    once(classes[i], where);
    updateClass(tx, classes[i], where);
  }
  tx.setLabel(L("API 문서로 바꾸기"));
}

// True for an element whose ends are one of the given resources and a class or interface, in
// either direction and whatever its relationship type. A link between two resources is not
// matched, so linkApi leaves it in place.
bool joins(const Json& e, const std::set<std::string>& resources, const Tx& tx) {
  const std::string from = text(e, "from"), to = text(e, "to");
  if (from.empty() || to.empty()) return false;
  const auto classAt = [&](const std::string& id) {
    const Json* other = tx.get(TableId::Elements, id);
    return other && classKinds().count(text(*other, "type"));
  };
  return (resources.count(from) && classAt(to)) || (resources.count(to) && classAt(from));
}

// [diagramId, [[resourceId, classId or ""]]]: each resource answers that class (none for ""):
// its relationships with classes go, and a dependency to the class comes, drawn where both show.
void linkApi(Tx& tx) {
  const std::string diagram = tx.text(0);
  needClassDiagram(tx, diagram);
  const Json& pairs = tx.list(1);
  if (pairs.empty()) refuse(L("바꿀 항목이 없습니다"));
  if (pairs.size() > kMaxApiItems) refuse(L("한 번에 바꿀 수 있는 것은 {0}개까지입니다: {1}", {std::to_string(kMaxApiItems), "links"}));
  // Every pair is checked here before the loop below removes anything. An empty class id skips the
  // class check, as it stands for no class.
  std::vector<std::pair<std::string, std::string>> links;
  std::set<std::string> resources;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Json& p = pairs[i];
    const std::string where = "links[" + std::to_string(i) + "]";
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) malformed(where);
    const std::string resource = p[0], cls = p[1];
    elementOfKind(tx, resource, {"RestResource"});
    if (!cls.empty()) elementOfKind(tx, cls, classKinds());
    if (!resources.insert(resource).second) refuse(L("같은 요소가 두 번 있습니다: {0}", {resource}));
    links.emplace_back(resource, cls);
  }
  // Walks the rows as they were before the edit, which stay still while the loop removes things;
  // tx.get passes over those already gone in this edit. A link to the class that is wanted goes as
  // well and is made anew below under a new id.
  for (const auto& [id, e] : tx.base().elements.rows()) {
    if (!tx.get(TableId::Elements, id) || !joins(e, resources, tx)) continue;
    // The shapes go first, on every diagram that shows the link and not just this one: checkChange
    // refuses a removed element that a shape still names.
    for (const std::string& shape : tx.with(TableId::Shapes, "element", id)) tx.remove(TableId::Shapes, shape);
    tx.remove(TableId::Elements, id);
  }
  const std::string owner = ownerOf(tx, diagram);
  // Maps element ids to shape ids on this diagram. The highest order is then counted on locally:
  // from 7, the first line gets 8 and the next 9.
  DiagramBoxes shown = boxesOn(tx, diagram);
  double shapeOrd = shown.shapeOrd;
  for (const auto& [resource, cls] : links) {
    // Nothing to draw for a resource that answers no class; the removal above was its whole
    // change.
    if (cls.empty()) continue;
    const std::string link = tx.newId();
    Json dependency = {{"id", link}, {"type", "Dependency"}, {"name", ""}, {"from", resource}, {"to", cls}, {"doc", ""},
                       {"ord", nextOrd(tx, TableId::Elements, "parent", owner)}};
    if (!owner.empty()) dependency["parent"] = owner;
    tx.insert(TableId::Elements, std::move(dependency));
    const auto a = shown.shapeOf.find(resource), b = shown.shapeOf.find(cls);
    // A line's ends name shapes, not elements, so both boxes must be on this diagram. Otherwise
    // the dependency is in the model without a line here.
    if (a != shown.shapeOf.end() && b != shown.shapeOf.end())
      tx.insert(TableId::Shapes, {{"id", tx.newId()}, {"diagram", diagram}, {"element", link}, {"from", a->second},
                                  {"to", b->second}, {"points", Json::array()}, {"ord", ++shapeOrd}});
  }
  tx.setLabel(L("리소스와 클래스 잇기"));
}

} // namespace

void addApiSyncOps(OpTable& ops) {
  // Kept as two operations because a link may need a resource or class that an earlier step of the
  // same plan has yet to draw.
  ops["updateApi"] = {updateApi};
  ops["linkApi"] = {linkApi};
}

} // namespace kestrova

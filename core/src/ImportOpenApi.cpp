// The edit "importOpenApi": an OpenAPI document, as the reader of the import sheet gave it
// ({resources, classes}), drawn on a class diagram as one change: one REST resource per
// operation, one class per schema, a dependency from a resource to the class it answers. The
// server runs it on a body a client built, so every part of the payload is checked first.
#include "ApiContractFields.h"
#include "EditLimits.h"
#include "ImportPayload.h"
#include "Kinds.h"
#include "Ops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kestrova {
namespace {

// The whole payload is first read into plain structs by readPayload, which refuses at the first
// part that does not fit, and only then does importOpenApi write. Classes go in before resources,
// because each dependency needs the id and the box of the class it points to. New elements and
// boxes continue the order numbers already in use, so they land after what the model and the
// diagram hold. These limits bound the two lists and the length of a name.
constexpr std::size_t kMaxResources = 2000;
constexpr std::size_t kMaxClasses = 2000;
constexpr std::size_t kMaxNameChars = 128;

struct InAttribute {
  std::string name, type;
};

// After readPayload the kind is either Class or Enumeration, the name is unique within the
// payload, and no attribute name occurs twice.
struct InClass {
  std::string name, doc, kind;
  std::vector<InAttribute> attributes;
};

// After readPayload the method is one of the known verbs, and schema is either empty or the name
// of a class in the same payload. importOpenApi relies on the latter when it looks the class up.
struct InResource {
  std::string name, method, uri, summary, doc, schema;
  // The contract beyond the URI, kept on the resource as the document gave it: parameters,
  // the request body and the responses, each with a type as an attribute writes it.
  Json params, request, responses;
};

struct Payload {
  Json info; // {title, version?, description?} of the document, or null
  std::vector<InResource> resources;
  std::vector<InClass> classes;
};

using payload::bad;
using payload::chars;
using payload::listAt;

// A missing key and a null both give an empty text, while a value of another type is refused. The
// limit counts bytes, since size() does, so Korean text in UTF-8 reaches it at about a third as
// many characters.
std::string textAt(const Json& o, const char* key, const std::string& where, std::size_t most) {
  // The contains test has to come first: reading an absent key through a const Json is not
  // allowed.
  if (!o.contains(key) || o[key].is_null()) return {};
  if (!o[key].is_string()) bad(where + "." + key);
  std::string v = o[key];
  if (v.size() > most) refuse(L("글이 너무 깁니다: {0}", {where + "." + key}));
  return v;
}

// Goes through textAt, so a missing, null or empty name ends in the same refusal. Two limits
// apply: kMaxLineChars on the bytes, then kMaxNameChars on what chars() counts.
std::string nameAt(const Json& o, const char* key, const std::string& where) {
  const std::string name = textAt(o, key, where, kMaxLineChars);
  if (name.empty()) refuse(L("이름이 비어 있습니다: {0}", {where}));
  if (chars(name) > kMaxNameChars) refuse(L("이름이 {0}자를 넘습니다: {1}", {std::to_string(kMaxNameChars), where}));
  return name;
}

// {title, version?, description?}: only texts of bounded length cross.
Json infoAt(const Json& doc) {
  // A null result makes importOpenApi leave the diagram's api field as it is.
  if (!doc.contains("info") || doc["info"].is_null()) return nullptr;
  if (!doc["info"].is_object()) bad("doc.info");
  const Json& i = doc["info"];
  // The title is written even when it is empty, whereas version and description are left out when
  // they are absent or null.
  Json out = {{"title", textAt(i, "title", "doc.info", kMaxLineChars)}};
  for (const char* key : {"version", "description"})
    if (i.contains(key) && !i[key].is_null()) out[key] = textAt(i, key, "doc.info", kMaxBodyBytes);
  return out;
}

// Classes are read before resources because a resource's schema is checked against the class names
// collected here. The code after each bad() or refuse() counts on those calls not returning.
Payload readPayload(const Json& doc) {
  static const std::set<std::string> verbs = {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS", "TRACE"};
  if (!doc.is_object()) bad("doc");
  Payload p;
  p.info = infoAt(doc);
  const Json& resources = listAt(doc, "resources", "doc");
  const Json& classes = listAt(doc, "classes", "doc");
  // Both counts are checked before the loops, so an oversized list is refused before any of its
  // entries is read.
  if (resources.size() > kMaxResources)
    refuse(L("한 번에 가져올 수 있는 오퍼레이션은 {0}개까지입니다: {1}개", {std::to_string(kMaxResources), std::to_string(resources.size())}));
  if (classes.size() > kMaxClasses)
    refuse(L("한 번에 가져올 수 있는 스키마는 {0}개까지입니다: {1}개", {std::to_string(kMaxClasses), std::to_string(classes.size())}));
  if (resources.empty() && classes.empty()) refuse(L("문서에 오퍼레이션도 스키마도 없습니다"));
  std::set<std::string> classNames;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const std::string where = "classes[" + std::to_string(i) + "]";
    const Json& c = classes[i];
    if (!c.is_object()) bad(where);
    InClass in{nameAt(c, "name", where), textAt(c, "doc", where, kMaxBodyBytes), textAt(c, "kind", where, 16), {}};
    // A class without a kind is a plain class; any other text than the two kinds is refused on the
    // next line.
    if (in.kind.empty()) in.kind = kind::Class;
    if (in.kind != kind::Class && in.kind != "Enumeration") bad(where + ".kind");
    // Two schemas of one name would share a single entry in importOpenApi's name-to-id map, so the
    // payload is refused instead of one being picked.
    if (!classNames.insert(in.name).second) refuse(L("같은 이름의 스키마가 두 번 있습니다: {0}", {in.name}));
    const Json& attributes = listAt(c, "attributes", where);
    if (attributes.size() > kMaxListItems) refuse(L("스키마 {0} 의 속성이 {1}개를 넘습니다", {in.name, std::to_string(kMaxListItems)}));
    std::set<std::string> attributeNames;
    for (std::size_t k = 0; k < attributes.size(); ++k) {
      const std::string at = where + ".attributes[" + std::to_string(k) + "]";
      if (!attributes[k].is_object()) bad(at);
      InAttribute a{nameAt(attributes[k], "name", at), textAt(attributes[k], "type", at, kMaxNameChars)};
      // Unlike a repeated schema, a repeated attribute is dropped quietly and the first one stays.
      // The size limit above has already counted the repeats.
      if (!attributeNames.insert(a.name).second) continue; // one attribute per name
      in.attributes.push_back(std::move(a));
    }
    p.classes.push_back(std::move(in));
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::string where = "resources[" + std::to_string(i) + "]";
    const Json& r = resources[i];
    if (!r.is_object()) bad(where);
    // Braced initialisers are evaluated from left to right, so with several wrong fields the
    // refusal names the first in this order.
    InResource in{nameAt(r, "name", where),          textAt(r, "method", where, 16),
                  textAt(r, "uri", where, kMaxLineChars), textAt(r, "summary", where, kMaxLineChars),
                  textAt(r, "doc", where, kMaxBodyBytes), textAt(r, "schema", where, kMaxLineChars),
                  apiParamsAt(r, where), apiRequestAt(r, where), apiResponsesAt(r, where)};
    // The comparison is exact: "get" in lower case is refused, and so is a missing method, which
    // reads as an empty text.
    if (!verbs.count(in.method)) refuse(L("알 수 없는 HTTP 메서드입니다: {0}", {in.method}));
    // A schema the payload does not define costs the resource its dependency, not the import its
    // success. Clearing it here is what keeps classId.at() in importOpenApi from throwing.
    if (!in.schema.empty() && !classNames.count(in.schema)) in.schema.clear();
    p.resources.push_back(std::move(in));
  }
  return p;
}

void needClassDiagram(const Tx& tx, const std::string& diagram) {
  const Json& d = tx.need(TableId::Diagrams, diagram);
  if (text(d, "type") != "ClassDiagram") refuse(L("클래스 다이어그램을 연 뒤에 그릴 수 있습니다."));
}

// Runs the same two checks importOpenApi starts with and drops the result, so nothing is written.
// A new precondition on the payload belongs in readPayload, where both paths meet it.
void check(Tx& tx) {
  needClassDiagram(tx, tx.text(0));
  readPayload(tx.object(1));
}

// The width follows the longest line, with 4 added for an attribute's extra characters. A longest
// line of 20 gives 32 + 150 = 182, 17 or less gives the minimum of 160, and 52 or more is held at
// 420. Three attributes make the height 44 + 54 = 98; a class with none still gets one line, so
// 62.
std::pair<double, double> classSize(const InClass& c) {
  std::size_t longest = chars(c.name);
  for (const InAttribute& a : c.attributes) longest = std::max(longest, chars(a.name) + chars(a.type) + 4);
  const double w = std::clamp(std::ceil(32 + 7.5 * static_cast<double>(longest)), 160.0, 420.0);
  const double h = 44 + 18 * static_cast<double>(std::max<std::size_t>(1, c.attributes.size()));
  return {w, h};
}

// The longer of "method uri" and the name sets the width; the 1 is the space between method and
// uri. Up to 25 characters stay at 220, since 32 + 187.5 rounds up to exactly that.
std::pair<double, double> resourceSize(const InResource& r) {
  const std::size_t longest = std::max(chars(r.method) + chars(r.uri) + 1, chars(r.name));
  return {std::clamp(std::ceil(32 + 7.5 * static_cast<double>(longest)), 220.0, 420.0), 70.0};
}

// Boxes in rows from a starting point, each row about as wide as the count suggests.
class Rows {
public:
  Rows(double left, double top, std::size_t count)
      : left_(left), x_(left), y_(top),
        perRow_(std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count) * 1.5))))) {}
  // Returns the top left corner for a box of this size and moves on. Boxes must be requested in
  // drawing order, and one call reserves one place.
  std::pair<double, double> next(double w, double h) {
    // The wrap happens when the next box is asked for, not when a row fills up, so a full last row
    // does not push bottom() down. With heights 62 and 98 in a row at y 40, the next row starts at
    // 40 + 98 + 60 = 198. The row height must be added before it is reset.
    if (inRow_ == perRow_) x_ = left_, y_ += rowHeight_ + 60, rowHeight_ = 0, inRow_ = 0;
    const std::pair<double, double> at{x_, y_};
    x_ += w + 60;
    rowHeight_ = std::max(rowHeight_, h);
    ++inRow_;
    return at;
  }
  // The lower edge of the tallest box in the current row; before the first call it is simply the
  // starting top.
  double bottom() const { return y_ + rowHeight_; }

private:
  double left_, x_, y_, rowHeight_ = 0;
  std::size_t perRow_, inRow_ = 0;
};

// [diagramId, doc]
void importOpenApi(Tx& tx) {
  const std::string diagram = tx.text(0);
  needClassDiagram(tx, diagram);
  const Payload p = readPayload(tx.object(1));
  const std::string owner = ownerOf(tx, diagram);

  std::map<std::string, std::string> existing; // class name → id, among the owner's elements
  // Starting at -1 makes the first ++ord give 0 when the owner has no elements yet.
  double ord = -1;
  for (const std::string& id : tx.with(TableId::Elements, "parent", owner)) {
    const Json* e = tx.get(TableId::Elements, id);
    if (!e) continue;
    ord = std::max(ord, number(*e, "ord", -1));
    // emplace keeps the first entry, so if the model holds two classes of one name, the one met
    // first is reused.
    if (text(*e, "type") == kind::Class || text(*e, "type") == "Enumeration") existing.emplace(text(*e, "name"), id);
  }
  DiagramBoxes shown = boxesOn(tx, diagram);
  double shapeOrd = shown.shapeOrd;
  const double lowest = shown.lowest, left = shown.left;
  const bool boxes = shown.any;
  std::unordered_map<std::string, std::string>& shapeOf = shown.shapeOf; // element → its box here
  // New boxes line up with the left edge of what is shown and start 80 below the lowest box; an
  // empty diagram starts at 40, 40.
  const double x0 = boxes ? left : 40;
  const double y0 = boxes ? lowest + 80 : 40;

  Json madeClasses = Json::array(), reused = Json::array(), madeResources = Json::array();
  std::map<std::string, std::string> classId; // name → id
  std::string focusShape, focusElement;
  // Inserts the box, records it in shapeOf so that the dependencies below can find both ends, and
  // remembers the first box placed as the one to focus.
  auto place = [&](const std::string& element, std::pair<double, double> at, std::pair<double, double> size) {
    const std::string shape = tx.newId();
    tx.insert(TableId::Shapes, {{"id", shape}, {"diagram", diagram}, {"element", element}, {"x", at.first}, {"y", at.second},
                                {"w", size.first}, {"h", size.second}, {"ord", ++shapeOrd}});
    shapeOf[element] = shape;
    if (focusShape.empty()) focusShape = shape, focusElement = element;
  };

  Rows classRows(x0, y0, p.classes.size());
  for (const InClass& c : p.classes) {
    const auto there = existing.find(c.name);
    // A class or enumeration already in the model is reused by name and its record is left
    // untouched, even if the payload's attributes differ. It only gets a box if this diagram does
    // not show it yet.
    if (there != existing.end()) {
      classId[c.name] = there->second;
      reused.push_back(c.name);
      if (!shapeOf.count(there->second)) place(there->second, classRows.next(classSize(c).first, classSize(c).second), classSize(c));
      continue;
    }
    const std::string id = tx.newId();
    Json record = {{"id", id}, {"type", c.kind}, {"name", c.name}, {"ord", ++ord}, {"doc", c.doc}};
    if (!owner.empty()) record["parent"] = owner;
    tx.insert(TableId::Elements, std::move(record));
    // Attributes are numbered from 0 within their class, apart from ord, which runs on through the
    // owner's elements.
    double attributeOrd = 0;
    // An enumeration's attributes are its values: public, without a type.
    const bool values = c.kind == "Enumeration";
    for (const InAttribute& a : c.attributes)
      tx.insert(TableId::Elements, {{"id", tx.newId()}, {"type", kind::Attribute}, {"parent", id}, {"name", a.name},
                                    {"ord", attributeOrd++}, {"dataType", values ? std::string() : a.type},
                                    {"visibility", values ? "public" : "private"}, {"multiplicity", ""}});
    classId[c.name] = id;
    madeClasses.push_back(c.name);
    place(id, classRows.next(classSize(c).first, classSize(c).second), classSize(c));
  }

  // Resources begin 100 below the last row of classes: a row at y 198 whose tallest box is 98 ends
  // at 296, so they start at 396. Without classes they take the starting point themselves.
  Rows resourceRows(x0, p.classes.empty() ? y0 : classRows.bottom() + 100, p.resources.size());
  for (const InResource& r : p.resources) {
    const std::string id = tx.newId();
    Json record = {{"id", id}, {"type", "RestResource"}, {"name", r.name}, {"ord", ++ord}, {"method", r.method},
                   {"uri", r.uri}, {"summary", r.summary}, {"doc", r.doc}};
    // The contract fields are stored only when they hold something, so a resource without
    // parameters has no params key at all.
    if (!r.params.empty()) record["params"] = r.params;
    if (!r.request.is_null()) record["request"] = r.request;
    if (!r.responses.empty()) record["responses"] = r.responses;
    if (!owner.empty()) record["parent"] = owner;
    tx.insert(TableId::Elements, std::move(record));
    const auto size = resourceSize(r);
    place(id, resourceRows.next(size.first, size.second), size);
    madeResources.push_back(r.method + " " + r.uri);
    if (r.schema.empty()) continue;
    const std::string target = classId.at(r.schema);
    const std::string link = tx.newId();
    Json dependency = {{"id", link}, {"type", "Dependency"}, {"name", ""}, {"ord", ++ord}, {"from", id}, {"to", target}, {"doc", ""}};
    if (!owner.empty()) dependency["parent"] = owner;
    tx.insert(TableId::Elements, std::move(dependency));
    // The line joins boxes, not elements, so it is drawn only if both ends have one on this
    // diagram. The dependency itself is in the model either way.
    const auto a = shapeOf.find(id), b = shapeOf.find(target);
    if (a != shapeOf.end() && b != shapeOf.end())
      tx.insert(TableId::Shapes, {{"id", tx.newId()}, {"diagram", diagram}, {"element", link}, {"from", a->second},
                                  {"to", b->second}, {"points", Json::array()}, {"ord", ++shapeOrd}});
  }
  // The document's own title and version stay with the diagram it was drawn on.
  if (!p.info.is_null()) tx.update(TableId::Diagrams, diagram, {{"api", p.info}});
  tx.setRest({{"report", {{"resources", madeResources}, {"classes", madeClasses}, {"reused", reused}}}});
  // No box was placed if every class was reused and already shown and there were no resources; the
  // focus is then not set.
  if (!focusShape.empty()) tx.setFocus(focusShape, focusElement);
  tx.setLabel(L("OpenAPI 가져오기"));
}

} // namespace

void addApiImportOps(OpTable& ops) { ops["importOpenApi"] = {importOpenApi, nullptr, check}; }

} // namespace kestrova

/*
 * Turns the model into the data of a 3D view, in two layouts that share the table cards. The
 * carousel walks foreign keys outwards from one focus table and puts each generation on its own
 * ring; the layers stack ER diagrams as floors, keeping the tables' places within each diagram.
 * Both name tables by id, and `cards` gives the text and size for such ids separately. `start`
 * picks a focus table, and `shapeOf` leads from a table back to a shape on a diagram. Nothing here
 * changes the model or keeps state between calls, apart from one shared empty list.
 */
#include "Space.h"

#include "DataTypes.h"
#include "SceneDraw.h"
#include "SceneGeometry.h"
#include "SceneWriter.h"
#include "Words.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kestrova::space {
namespace {

using scene::Box;
using scene::Pt;

constexpr double kPi = 3.14159265358979323846;
// Room around a floor's tables, and the height between two floors.
constexpr double kFloorMargin = 160;
// Floor i lies at y = -i * 600, so the third one is at -1200.
constexpr double kFloorGap = 600;
// Carousel rings: the height of the parents' and grandchildren's rings, and the room a card takes
// on a ring's circumference.
constexpr double kRingRise = 320;
constexpr double kCardPitch = 280;

// Takes null, so the result of a `find` can be passed in unchecked.
bool isTable(const Json* e) { return e && text(*e, "type") == "DBTable"; }

bool isErDiagram(const Json& d) { return text(d, "type") == "ERDiagram"; }

// Foreign keys by the tables at their ends, in model order.
struct Keys {
  // The pointers lead into the model's own records, so a Keys is built for one call and must not
  // outlive a change to the model.
  std::vector<const Json*> all;
  // "from" holds the referenced (parent) table and "to" the referencing (child) one; the whole
  // file relies on that direction.
  std::unordered_map<std::string, std::vector<const Json*>> byParent, byChild;
  explicit Keys(const Model& model) {
    for (const std::string& id : model.elements.with("type", "DBForeignKey")) {
      const Json* fk = model.elements.find(id);
      if (!fk) continue;
      all.push_back(fk);
      byParent[text(*fk, "from")].push_back(fk);
      byChild[text(*fk, "to")].push_back(fk);
    }
  }
  const std::vector<const Json*>& of(const std::unordered_map<std::string, std::vector<const Json*>>& m,
                                     const std::string& id) const {
    // Callers get a reference, so the empty answer must outlive the call; hence a static list.
    static const std::vector<const Json*> none;
    const auto it = m.find(id);
    return it == m.end() ? none : it->second;
  }
};

Box frameOf(const Json& shape) {
  return {number(shape, "x"), number(shape, "y"), number(shape, "w"), number(shape, "h")};
}

// Where the line from a box's centre towards `to` leaves the box.
Pt edgeTowards(const Box& b, Pt to) {
  // Scales the vector to the target until it meets the nearer side. A 200 by 100 box centred on
  // 0,0 with a target at 400,100 gives sx 0.25 and sy 0.5, so the line leaves at 100,25. The cap
  // of 1.0 keeps a target inside the box as the end point, and 1e300 takes an axis without
  // movement out of the choice.
  const Pt c = b.center();
  const double dx = to.x - c.x, dy = to.y - c.y;
  if (dx == 0 && dy == 0) return c;
  const double sx = dx != 0 ? (b.w / 2) / std::abs(dx) : 1e300;
  const double sy = dy != 0 ? (b.h / 2) / std::abs(dy) : 1e300;
  const double s = std::min({sx, sy, 1.0});
  return {c.x + dx * s, c.y + dy * s};
}

// The ER diagrams that become floors, in model order (the asked diagram first).
std::vector<const Json*> floorDiagrams(const Model& model, const std::optional<std::string>& diagram,
                                       const std::string& scope) {
  std::vector<const Json*> ers;
  for (const Json* d : model.diagrams.ordered())
    if (isErDiagram(*d)) ers.push_back(d);
  // An asked diagram that is missing or not an ER diagram counts as not asked, and then `scope`
  // has no effect: ER diagrams are taken in model order up to the limit.
  const Json* asked = diagram ? model.diagrams.find(*diagram) : nullptr;
  if (asked && !isErDiagram(*asked)) asked = nullptr;
  std::vector<const Json*> out;
  if (asked) out.push_back(asked);
  // A set of table ids, so that diagrams are compared by the tables they show and not by their
  // shapes.
  const auto tablesOn = [&model](const std::string& d) {
    std::set<std::string> ids;
    for (const std::string& s : model.shapes.with("diagram", d)) {
      const Json* shape = model.shapes.find(s);
      if (shape && isTable(model.elements.find(text(*shape, "element")))) ids.insert(text(*shape, "element"));
    }
    return ids;
  };
  // Any scope other than "all" keeps only diagrams that share at least one table with the asked
  // one.
  const bool related = scope != "all" && asked;
  const std::set<std::string> mine = related ? tablesOn(text(*asked, "id")) : std::set<std::string>();
  for (const Json* d : ers) {
    if (out.size() >= kMaxFloors) break;
    if (d == asked) continue;
    if (related) {
      const std::set<std::string> theirs = tablesOn(text(*d, "id"));
      // `none_of` is true for an empty set, so a diagram without tables is dropped here as well.
      if (std::none_of(theirs.begin(), theirs.end(), [&mine](const std::string& t) { return mine.count(t) != 0; }))
        continue;
    }
    out.push_back(d);
  }
  return out;
}

Json placedCard(const std::string& id, double x, double y, double z) {
  return {{"id", id}, {"x", x}, {"y", y}, {"z", z}};
}

// Cards spread evenly on a ring about the vertical axis, the first one facing the viewer (+z).
void ring(Json& placed, const std::vector<std::string>& ids, double y, double least, const char* role) {
  if (ids.empty()) return;
  const double n = double(ids.size());
  // The circumference grows with the cards once `least` is too small. With least 640, 14 cards
  // need a radius of about 624 and stay at 640, while 15 cards need about 668 and widen the ring.
  const double radius = std::max(least, n * kCardPitch / (2 * kPi));
  for (size_t i = 0; i < ids.size(); ++i) {
    // Angle 0 gives x = 0 and z = radius, the place nearest the viewer; the second of four cards
    // lands at x = radius, z = 0.
    const double a = 2 * kPi * double(i) / n;
    Json p = placedCard(ids[i], radius * std::sin(a), y, radius * std::cos(a));
    p["role"] = role;
    placed.push_back(std::move(p));
  }
}

} // namespace

// The fallback is used only when the multiplicity cannot be read; a readable one picks among four
// marks by its upper bound (many or not) and its lower bound (at least one or not).
std::string endMark(const std::string& multiplicity, const char* fallback) {
  const scene::Multiplicity m = scene::readMultiplicity(multiplicity);
  if (!m.known) return fallback;
  if (m.many) return m.atLeastOne ? "erd-one-many" : "erd-zero-many";
  return m.atLeastOne ? "erd-one" : "erd-zero-one";
}

// The focus is sought in falling order of precision: the hint as a table, the hint as a shape
// showing a table, the table shape with the lowest "ord" on the diagram, then the model's first
// table. It is null only when none of these finds a table.
Json start(const Model& model, const std::optional<std::string>& diagram, const std::optional<std::string>& hint) {
  const auto& tableIds = model.elements.with("type", "DBTable");
  std::optional<std::string> focus;
  if (hint) {
    if (isTable(model.elements.find(*hint))) {
      focus = *hint;
    } else if (const Json* shape = model.shapes.find(*hint); shape && isTable(model.elements.find(text(*shape, "element")))) {
      focus = text(*shape, "element");
    }
  }
  if (!focus && diagram) {
    std::vector<const Json*> shapes;
    for (const std::string& s : model.shapes.with("diagram", *diagram))
      if (const Json* shape = model.shapes.find(s); shape && isTable(model.elements.find(text(*shape, "element"))))
        shapes.push_back(shape);
    // Shapes of equal "ord" keep their order from the index, so the same model gives the same
    // focus.
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const Json* a, const Json* b) { return number(*a, "ord") < number(*b, "ord"); });
    if (!shapes.empty()) focus = text(*shapes.front(), "element");
  }
  if (!focus) {
    for (const Json* e : model.elements.ordered())
      if (isTable(e)) {
        focus = text(*e, "id");
        break;
      }
  }
  Json out = {{"depth", 2}, {"tables", tableIds.size()}};
  out["focus"] = focus ? Json(*focus) : Json(nullptr);
  return out;
}

Json tables(const Model& model) {
  Json out = Json::array();
  for (const Json* e : model.elements.ordered())
    if (isTable(e)) out.push_back({{"id", text(*e, "id")}, {"name", text(*e, "name")}, {"comment", text(*e, "doc")}});
  return out;
}

// Answers null when the focus is not a table. A depth below 2 leaves out the grandchildren; larger
// values add no further ring.
Json carousel(const Model& model, const std::string& focus, int depth) {
  if (!isTable(model.elements.find(focus))) return nullptr;
  const Keys keys(model);
  // Doubles as the record of tables already placed, with the focus entered first so that a key
  // from it to itself adds no second card.
  std::map<std::string, std::string> role = {{focus, "focus"}};
  std::vector<std::string> parents, children, grandchildren;
  // The first role a table gets is final, so the order of the calls below decides: a table that is
  // both parent and child of the focus stays a parent.
  const auto take = [&role](std::vector<std::string>& into, const std::string& id, const char* r) {
    if (id.empty() || role.count(id) != 0) return;
    role[id] = r;
    into.push_back(id);
  };
  for (const Json* fk : keys.of(keys.byChild, focus)) take(parents, text(*fk, "from"), "parent");
  for (const Json* fk : keys.of(keys.byParent, focus)) take(children, text(*fk, "to"), "child");
  if (depth >= 2)
    for (const std::string& c : children)
      for (const Json* fk : keys.of(keys.byParent, c)) take(grandchildren, text(*fk, "to"), "grandchild");

  Json placed = Json::array();
  Json centre = placedCard(focus, 0, 0, 0);
  centre["role"] = "focus";
  placed.push_back(std::move(centre));
  // Parents ride above the focus, children level with it and grandchildren below; the growing
  // minimum radii keep small rings from sharing one circle.
  ring(placed, parents, kRingRise, 420, "parent");
  ring(placed, children, 0, 640, "child");
  ring(placed, grandchildren, -kRingRise, 900, "grandchild");

  // Each relationship between two shown tables once: the family lines by the role of the far
  // end, the others as plain foreign keys.
  Json links = Json::array();
  std::set<std::string> seen;
  for (const Json* fk : keys.all) {
    const std::string parent = text(*fk, "from"), child = text(*fk, "to");
    if (role.count(parent) == 0 || role.count(child) == 0 || parent == child) continue;
    // The pair is ordered: two keys from A to B make one link, while A to B and B to A make two.
    // The newline keeps "a","bc" apart from "ab","c".
    if (!seen.insert(parent + "\n" + child).second) continue;
    const std::string& rp = role[parent];
    const std::string& rc = role[child];
    std::string kind = "fk";
    // Roles alone are not enough, so the focus is checked too. If a table placed as parent also
    // references the focus, that second link matches no family case and stays "fk".
    if (child == focus && rp == "parent") kind = "parent";
    else if (parent == focus && rc == "child") kind = "child";
    else if (rp == "child" && rc == "grandchild") kind = "grandchild";
    links.push_back({{"from", parent}, {"to", child}, {"kind", kind}});
  }
  return {{"placed", std::move(placed)}, {"links", std::move(links)}};
}

// Each floor adds to four comma-separated lists, which are joined into one object at the end.
// Within a floor the shapes are sorted out first, because cards and routes both need the centre of
// all its tables.
std::string layers(const Model& model, const std::optional<std::string>& diagram, const std::string& scope) {
  // Written straight as text: a floor of a thousand tables gives thousands of records, and a
  // JSON tree of them would cost more than the placing.
  using scene::appendNumber;
  using scene::appendString;
  std::string floors, placed, links, routes;
  // Must run before each record is appended, never after, so that a list has no trailing comma.
  const auto next = [](std::string& list) {
    if (!list.empty()) list += ',';
  };
  std::map<std::string, std::vector<int>> floorsOf; // table id → the floors that show it, in order
  const std::vector<const Json*> chosen = floorDiagrams(model, diagram, scope);
  for (size_t i = 0; i < chosen.size(); ++i) {
    const std::string d = text(*chosen[i], "id");
    const int layer = int(i);
    const double y = -double(i) * kFloorGap;
    const std::set<std::string>& onDiagram = model.shapes.with("diagram", d);
    // The tables' shapes in shape id order, and the lines.
    std::vector<std::pair<const Json*, std::string>> tableShapes; // shape, its table
    // A line's ends name shapes, not tables, so with a table drawn twice each route still runs to
    // the drawing it was attached to.
    std::unordered_map<std::string, const Json*> tableByShape;    // shape id → shape
    std::vector<const Json*> lines;
    tableShapes.reserve(onDiagram.size());
    tableByShape.reserve(onDiagram.size());
    Box all;
    bool any = false;
    for (const std::string& s : onDiagram) {
      const Json* shape = model.shapes.find(s);
      if (!shape) continue;
      std::string element = text(*shape, "element");
      const Json* e = model.elements.find(element);
      if (isTable(e)) {
        tableByShape.emplace(s, shape);
        tableShapes.emplace_back(shape, std::move(element));
        const Box b = frameOf(*shape);
        // The first frame starts the bounds; merging it with the default Box instead could pull in
        // a spot where no table stands.
        if (!any) {
          all = b;
          any = true;
        } else {
          const double l = std::min(all.x, b.x), t = std::min(all.y, b.y);
          all = {l, t, std::max(all.right(), b.right()) - l, std::max(all.bottom(), b.bottom()) - t};
        }
      } else if (e && text(*e, "type") == "DBForeignKey") {
        lines.push_back(shape);
      }
    }
    // The centre of the tables' bounds becomes the floor's origin, which lines the floors up on
    // one axis. With tables spanning x 100 to 500 the centre is 300, so a card centred at 150
    // lands at -150.
    const Pt c = any ? all.center() : Pt{0, 0};
    next(floors);
    floors += "{\"diagram\":";
    appendString(floors, d);
    floors += ",\"name\":";
    appendString(floors, text(*chosen[i], "name"));
    floors += ",\"y\":";
    appendNumber(floors, y);
    floors += ",\"w\":";
    // Tables spanning 400 give a floor 720 wide; a floor without tables still measures 320 by 320.
    appendNumber(floors, (any ? all.w : 0) + 2 * kFloorMargin);
    floors += ",\"d\":";
    appendNumber(floors, (any ? all.h : 0) + 2 * kFloorMargin);
    floors += '}';
    std::unordered_set<std::string> onFloor;
    onFloor.reserve(tableShapes.size());
    for (const auto& [shape, table] : tableShapes) {
      // The shape first in id order sets the card's place and size. Skipping the others also keeps
      // this layer from entering `floorsOf` twice, which would link the table to itself on one
      // floor.
      if (!onFloor.insert(table).second) continue; // a table drawn twice is one card
      const Box b = frameOf(*shape);
      const Pt m = b.center();
      next(placed);
      placed += "{\"id\":";
      appendString(placed, table);
      placed += ",\"x\":";
      appendNumber(placed, m.x - c.x);
      placed += ",\"y\":";
      appendNumber(placed, y);
      placed += ",\"z\":";
      // The diagram's y becomes depth (z), since y is the height of the floor.
      appendNumber(placed, m.y - c.y);
      placed += ",\"layer\":";
      appendNumber(placed, layer);
      placed += ",\"w\":";
      appendNumber(placed, b.w);
      placed += ",\"h\":";
      appendNumber(placed, b.h);
      placed += '}';
      floorsOf[table].push_back(layer);
    }
    std::vector<Pt> pts;
    for (const Json* line : lines) {
      const auto from = tableByShape.find(text(*line, "from"));
      const auto to = tableByShape.find(text(*line, "to"));
      // A line is left out unless both of its ends are table shapes on this same diagram.
      if (from == tableByShape.end() || to == tableByShape.end()) continue;
      // Not null: a shape gets into `lines` only after its element was found to be a foreign key.
      const Json* fk = model.elements.find(text(*line, "element"));
      pts.clear();
      if (const auto p = line->find("points"); p != line->end() && p->is_array())
        for (const Json& q : *p)
          if (q.is_array() && q.size() >= 2 && q[0].is_number() && q[1].is_number())
            pts.push_back({q[0].get<double>(), q[1].get<double>()});
      // Without two usable stored points the route is a straight line between the facing edges of
      // the two boxes.
      if (pts.size() < 2) {
        const Box a = frameOf(*from->second), b = frameOf(*to->second);
        pts = {edgeTowards(a, b.center()), edgeTowards(b, a.center())};
      }
      // The line's first end is the referenced table's when it is drawn from there.
      const std::string fromTable = text(*from->second, "element");
      // A line may be drawn from either table, so the marks follow the key and not the drawing: if
      // it starts at the child, the child's mark goes to "start".
      const bool fromParent = fromTable == text(*fk, "from");
      // An unreadable multiplicity falls back to the usual shape of a key: exactly one parent,
      // zero or more children.
      const std::string parentMark = endMark(text(*fk, "fromMultiplicity"), "erd-one");
      const std::string childMark = endMark(text(*fk, "toMultiplicity"), "erd-zero-many");
      next(routes);
      routes += "{\"layer\":";
      appendNumber(routes, layer);
      routes += ",\"fk\":";
      appendString(routes, text(*fk, "id"));
      routes += ",\"from\":";
      appendString(routes, fromTable);
      routes += ",\"to\":";
      appendString(routes, text(*to->second, "element"));
      routes += ",\"points\":[";
      for (size_t k = 0; k < pts.size(); ++k) {
        routes += k == 0 ? "[" : ",[";
        appendNumber(routes, pts[k].x - c.x);
        routes += ',';
        appendNumber(routes, pts[k].y - c.y);
        routes += ']';
      }
      routes += "],\"dashed\":";
      routes += flag(*fk, "identifying") ? "false" : "true";
      routes += ",\"start\":";
      appendString(routes, fromParent ? parentMark : childMark);
      routes += ",\"end\":";
      appendString(routes, fromParent ? childMark : parentMark);
      routes += '}';
    }
  }
  // A table on several floors: its cards joined floor to floor.
  for (const auto& [table, on] : floorsOf)
    for (size_t k = 1; k < on.size(); ++k) {
      // Only neighbouring entries are joined: a table on floors 0, 2 and 3 gives the links 0 to 2
      // and 2 to 3, and a table on one floor gives none.
      next(links);
      links += "{\"from\":";
      appendString(links, table);
      links += ",\"to\":";
      appendString(links, table);
      links += ",\"kind\":\"same\",\"fromLayer\":";
      appendNumber(links, on[k - 1]);
      links += ",\"toLayer\":";
      appendNumber(links, on[k]);
      links += '}';
    }
  std::string out;
  // The fixed text around the four lists takes 48 characters, so 64 covers it and the string need
  // not grow while it is filled.
  out.reserve(floors.size() + placed.size() + links.size() + routes.size() + 64);
  out += "{\"floors\":[";
  out += floors;
  out += "],\"placed\":[";
  out += placed;
  out += "],\"links\":[";
  out += links;
  out += "],\"routes\":[";
  out += routes;
  out += "]}";
  return out;
}

Json cards(const Model& model, const Json& ids, bool comments) {
  Json out = Json::object();
  if (ids.is_array()) {
    // Gathered once over every foreign key, so that marking a column below is a lookup and not a
    // search through the keys for each card.
    std::set<std::string> keyColumns; // child columns of foreign keys
    for (const std::string& id : model.elements.with("type", "DBForeignKey"))
      if (const Json* fk = model.elements.find(id))
        for (const Json& pair : fk->value("mapping", Json::array()))
          if (pair.is_object()) keyColumns.insert(pair.value("childColumn", std::string()));
    // With comments on, an element without one still shows its name, so no label goes blank for
    // want of a comment.
    const auto shown = [comments](const Json& e) {
      const std::string doc = text(e, "doc");
      return comments && !doc.empty() ? doc : text(e, "name");
    };
    size_t taken = 0;
    for (const Json& idv : ids) {
      // Counts every entry asked for, including those skipped below, so bad ids use up the limit
      // as well.
      if (taken++ >= kMaxCards) break;
      if (!idv.is_string()) continue;
      const std::string id = idv.get<std::string>();
      const Json* e = model.elements.find(id);
      const std::string type = e ? text(*e, "type") : std::string();
      // An unknown id has an empty type and drops out here; the caller finds no card under that
      // id.
      if (type != "DBTable" && type != "DBView") continue;
      std::vector<const Json*> columns;
      for (const std::string& c : model.elements.with("parent", id))
        if (const Json* col = model.elements.find(c); col && text(*col, "type") == "DBColumn") columns.push_back(col);
      std::stable_sort(columns.begin(), columns.end(),
                       [](const Json* a, const Json* b) { return number(*a, "ord") < number(*b, "ord"); });
      Json lines = Json::array();
      for (const Json* col : columns) {
        // Absent or non-numeric values stay unset instead of becoming 0, so `typeText` can tell a
        // missing length from a length of zero.
        std::optional<long long> length, scale;
        if (col->contains("length") && (*col)["length"].is_number()) length = (*col)["length"].get<long long>();
        if (col->contains("scale") && (*col)["scale"].is_number()) scale = (*col)["scale"].get<long long>();
        const int code = col->contains("dataType") && (*col)["dataType"].is_number() ? (*col)["dataType"].get<int>() : 0;
        lines.push_back({{"label", shown(*col)},
                         {"type", code != 0 ? typeText(code, length, scale) : std::string()},
                         {"pk", flag(*col, "pk")},
                         {"fk", keyColumns.count(text(*col, "id")) != 0}});
      }
      const std::string name = text(*e, "name"), doc = text(*e, "doc");
      const std::string title = shown(*e);
      // The subtitle carries whichever text the title does not: the name under a comment, or the
      // comment under a name.
      const std::string sub = title == name ? doc : name;
      // Limits only the card's height; "columns" still lists them all, and the tip gives the full
      // count. Three columns within the limit make a height of 48 + 17 * 3 = 99.
      const size_t rows = std::min(columns.size(), size_t(kCardRows));
      std::string tip = L("열 {0}개", {std::to_string(columns.size())});
      if (!doc.empty()) tip = doc + "\n" + tip;
      out[id] = {{"name", name},
                 {"title", title},
                 {"sub", sub},
                 {"view", type == "DBView"},
                 {"columns", std::move(lines)},
                 {"w", 220},
                 {"h", 48 + 17 * double(rows)},
                 {"tip", tip}};
    }
  }
  // Input that is not an array gives the same record with no cards.
  return {{"rows", kCardRows}, {"cards", std::move(out)}};
}

// The asked diagram is tried first and need not be an ER diagram; the search after it takes ER
// diagrams only, in model order. Null means the table is drawn on none of them.
Json shapeOf(const Model& model, const std::optional<std::string>& diagram, const std::string& table) {
  const auto& shapes = model.shapes.with("element", table);
  // Goes through the table's shapes and not the diagram's; when the table is drawn twice there,
  // the first shape in the index's order wins.
  const auto on = [&](const std::string& d) -> std::optional<std::string> {
    for (const std::string& s : shapes)
      if (const Json* shape = model.shapes.find(s); shape && text(*shape, "diagram") == d) return s;
    return std::nullopt;
  };
  if (diagram)
    if (auto s = on(*diagram)) return {{"diagram", *diagram}, {"shape", *s}};
  for (const Json* d : model.diagrams.ordered())
    if (isErDiagram(*d))
      if (auto s = on(text(*d, "id"))) return {{"diagram", text(*d, "id")}, {"shape", *s}};
  return nullptr;
}

} // namespace kestrova::space

/*
 * Works out where the shapes of one diagram stand and which texts they show. DiagramLayout::get
 * lays a shape out on first request and remembers the result; layBox picks a method by look, while
 * layLine first gets both ends, then routes the line and places its caption. Box sizes start from
 * the stored frame and grow to fit texts measured by TextMetrics. Lines also depend on their
 * neighbours through linesAt, port and clearOfBoxes, whose tables are built on first use and not
 * refreshed, so the model must stay unchanged while a DiagramLayout is in use.
 */
#include "SceneLayout.h"

#include "CoreError.h"
#include "DataTypes.h"
#include "ElementText.h"
#include "Format.h"
#include "Kinds.h"
#include "Words.h"

#include <algorithm>
#include <cmath>

namespace kestrova::scene {

using namespace metric;

const std::string& field(const Json& record, const char* key) { return browse::textRef(record, key); }

namespace {

// Also asked by clearOfBoxes, which lets captions lie over areas, so a type added here changes
// caption places as well as looks.
bool isAreaKind(const std::string& type) {
  return type == kind::Package || type == "Area" || type == "SubjectArea" ||
         (type.rfind("C4model", 0) == 0 && (type.find("Boundary") != std::string::npos ||
                                           type.find("DeploymentNode") != std::string::npos));
}

} // namespace

// The first match wins, so the named kinds come before the area test and the notation's figures; a
// type found nowhere is Other. The external flag changes only the four C4 kinds.
Look lookOf(const std::string& type, const Json* element) {
  const bool external = element && flag(*element, "external");
  if (type == kind::Table) return Look::Table;
  if (type == kind::View) return Look::View;
  if (type == kind::Note) return Look::Note;
  if (type == kind::Class || type == "Interface" || type == "Enumeration") return Look::Class;
  if (type == kind::C4Person) return external ? Look::External : Look::Person;
  if (type == kind::C4System) return external ? Look::External : Look::System;
  if (type == kind::C4Container) return external ? Look::External : Look::Container;
  if (type == kind::C4Component) return external ? Look::External : Look::Component;
  if (isAreaKind(type)) return Look::Area;
  if (notation::figureOf(type)) return Look::Figure;
  return Look::Other;
}

namespace {

// The name's width in the font the user gave the shape, else in the kind's own.
double titleWidth(TextMetrics& m, const Laid& l, double size, bool bold) {
  // l.title must be set before the call. The shape's own size, bold and italic each replace the
  // default separately.
  const format::ShapeFormat f = format::formatOf(*l.shape);
  return m.width(l.title, f.size.value_or(size), f.bold.value_or(bold), f.italic.value_or(false));
}

// The four fixed kinds are tested before the notation's lines, so layLine looks up a connector
// only for types that are none of these.
LineLook lineLookOf(const std::string& type, const Json* element) {
  if (type == kind::ForeignKey) return LineLook::ForeignKey;
  if (type == kind::Association) return LineLook::Association;
  if (type == kind::Generalization) return LineLook::Generalization;
  if (type == kind::C4Relationship) return LineLook::Relationship;
  if (element && notation::lineOf(*element)) return LineLook::Styled;
  return LineLook::Other;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The comment instead of the name when the window asks for comments and there is one.
std::string shownName(const Json& element, bool comments) {
  if (comments) {
    // Only the first line counts: a comment that opens with a blank line falls back to the name.
    const std::string doc = firstLine(field(element, "doc"));
    if (doc.find_first_not_of(" \t\r") != std::string::npos) return doc;
  }
  return field(element, "name");
}

std::string columnType(const Json& column) {
  if (browse::columnCode(column)) return browse::columnType(column);
  return text(column, "dataType"); // stored as text by kinds other than columns
}

const char* visibilityMark(const std::string& v) {
  if (v == "public") return "+";
  if (v == "private") return "-";
  if (v == "protected") return "#";
  if (v == "package") return "~";
  return "";
}

// Builds one text such as "+ add(a: int, out b): int". The direction is written only when it is
// given and is not "in", and an unknown visibility leaves out both the mark and the space after
// it.
std::string memberLine(const Json& member, bool operation) {
  std::string out = visibilityMark(text(member, "visibility"));
  if (!out.empty()) out += ' ';
  out += text(member, "name");
  if (operation) {
    // Parameters are rows {name, type, direction}; older files hold them as one text.
    std::string params;
    const auto rows = member.find("parameters");
    if (rows != member.end() && rows->is_array()) {
      for (const Json& p : *rows) {
        if (!p.is_object()) continue;
        std::string one = text(p, "direction") == "in" || text(p, "direction").empty() ? "" : text(p, "direction") + " ";
        one += text(p, "name");
        if (!text(p, "type").empty()) one += ": " + text(p, "type");
        params += (params.empty() ? "" : ", ") + one;
      }
    } else {
      params = text(member, "parameters");
    }
    out += "(" + params + ")";
  }
  const std::string type = text(member, operation ? "returnType" : "dataType");
  if (!type.empty()) out += ": " + type;
  return out;
}

// A negative stored width or height becomes 0, so later growth starts from a proper box.
Box storedFrame(const Json& shape) {
  return {number(shape, "x"), number(shape, "y"), std::max(0.0, number(shape, "w")), std::max(0.0, number(shape, "h"))};
}

// The stored frame, grown (never shrunk) to the size its texts need.
void grow(Laid& l, double w, double h) {
  // Rounded up so that the measured text still fits. x and y stay as they are.
  l.frame.w = std::max(l.frame.w, std::ceil(w));
  l.frame.h = std::max(l.frame.h, std::ceil(h));
}

} // namespace

bool isLineShape(const Json& shape) { return shape.contains("from") && shape.contains("to"); }

// Counts the raw entries, well formed or not, whereas storedPoints keeps only those that start
// with two numbers, so the two can differ.
size_t pointCount(const Json& shape) {
  const auto it = shape.find("points");
  return it != shape.end() && it->is_array() ? it->size() : 0;
}

std::vector<Pt> storedPoints(const Json& shape) {
  std::vector<Pt> out;
  const auto it = shape.find("points");
  if (it == shape.end() || !it->is_array()) return out;
  for (const Json& p : *it)
    if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
      out.push_back({p[0].get<double>(), p[1].get<double>()});
  return out;
}

// Tries the cases in order: stored bends, a loop, boxes that share a stretch in exactly one
// direction, then the line between the centres. With bends only the two ends are computed; the
// bends pass through unchanged.
std::vector<Pt> routeBetween(const Box& a, const Box& b, const std::vector<Pt>& bends, bool sameShape) {
  if (!bends.empty()) {
    std::vector<Pt> out;
    out.reserve(bends.size() + 2);
    out.push_back(attach(a, bends.front()));
    out.insert(out.end(), bends.begin(), bends.end());
    out.push_back(attach(b, bends.back()));
    return out;
  }
  if (sameShape) {
    // A loop over the box's top-right corner.
    const double d = 24;
    // The thirds keep the loop's ends on small boxes. A box of 100 by 60 at 0,0 is left at 100,18;
    // the line goes round through 124,18, 124,-24 and 76,-24 and returns at 76,0.
    const double y0 = a.y + std::min(18.0, a.h / 3), x3 = a.right() - std::min(24.0, a.w / 3);
    return {{a.right(), y0}, {a.right() + d, y0}, {a.right() + d, a.y - d}, {x3, a.y - d}, {x3, a.y}};
  }
  const double ox0 = std::max(a.x, b.x), ox1 = std::min(a.right(), b.right());
  const double oy0 = std::max(a.y, b.y), oy1 = std::min(a.bottom(), b.bottom());
  // At least 8 units must be shared. Boxes spanning x 0 to 100 and 60 to 160 share 60 to 100, so
  // with one above the other they get a vertical line at x 80.
  const bool facingX = ox1 - ox0 >= 8, facingY = oy1 - oy0 >= 8;
  if (facingX && !facingY) {
    const double x = std::round((ox0 + ox1) / 2);
    if (a.center().y < b.center().y) return {{x, a.bottom()}, {x, b.y}};
    return {{x, a.y}, {x, b.bottom()}};
  }
  if (facingY && !facingX) {
    const double y = std::round((oy0 + oy1) / 2);
    if (a.center().x < b.center().x) return {{a.right(), y}, {b.x, y}};
    return {{a.x, y}, {b.right(), y}};
  }
  return {borderToward(a, b.center()), borderToward(b, a.center())};
}

// True when exactly one direction is shared: overlapping boxes share both and diagonal ones
// neither. The limit of 8 must stay the same as in routeBetween and straightRoute; the latter
// takes the second direction without testing it again.
bool facing(const Box& a, const Box& b) {
  const bool x = std::min(a.right(), b.right()) - std::max(a.x, b.x) >= 8;
  const bool y = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y) >= 8;
  return x != y;
}

// Sides count clockwise from the top: 0 top, 1 right, 2 bottom, 3 left. The products weigh the
// offset against the box's proportions without dividing. For a box 200 wide and 100 high with p at
// 90,50 from the centre, 9,000 is less than 10,000, so the line leaves by the bottom although p
// lies further sideways than down.
int sideToward(const Box& b, Pt p) {
  const Pt d = p - b.center();
  // Compare the distances to the vertical and the horizontal sides along the ray.
  if (std::abs(d.x) * b.h > std::abs(d.y) * b.w) return d.x > 0 ? 1 : 3;
  return d.y > 0 ? 2 : 0;
}

// Walks the share t of the route's length and sets a box of w by h beside the segment reached, 4
// units off. On a route from 0,0 to 100,0 with t 0.5, a box of 40 by 20 lands at 30,-24, or at
// 30,4 when across is set.
Box captionAt(const std::vector<Pt>& route, double t, double w, double h, bool across) {
  if (route.empty()) return {0, 0, w, h};
  double left = polylineLength(route) * std::clamp(t, 0.0, 1.0);
  size_t seg = 0;
  Pt at = route.front();
  for (size_t i = 1; i < route.size(); ++i) {
    const double l = length(route[i] - route[i - 1]);
    seg = i - 1;
    // The last segment is taken whatever is left, so rounding in the sum cannot run past the end.
    // A segment of length 0 yields its start, which avoids a division by zero.
    if (left <= l || i + 1 == route.size()) {
      at = l > 0 ? route[i - 1] + (route[i] - route[i - 1]) * (std::min(left, l) / l) : route[i - 1];
      break;
    }
    left -= l;
  }
  if (route.size() < 2) return {std::round(at.x - w / 2), std::round(at.y - h / 2), w, h};
  const Pt a = route[seg], b = route[seg + 1];
  // Steep segments get the box at their right or, across, at their left. The rest, an exact
  // diagonal included, get it above or below.
  if (std::abs(b.y - a.y) > std::abs(b.x - a.x))
    return {std::round(across ? at.x - 4 - w : at.x + 4), std::round(at.y - h / 2), w, h};
  return {std::round(at.x - w / 2), std::round(across ? at.y + 4 : at.y - 4 - h), w, h};
}

namespace {
bool intersects(const Box& a, const Box& b) {
  // Strict comparisons: boxes that only touch do not count as overlapping.
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
constexpr double kCell = 256;
unsigned long long cellKey(long long cx, long long cy) {
  // The mask matters for a negative cy, whose upper half would be all ones and would mix with the
  // bits of cx.
  return (static_cast<unsigned long long>(cx) << 32) ^ (static_cast<unsigned long long>(cy) & 0xFFFFFFFFULL);
}
} // namespace

DiagramLayout::DiagramLayout(const SceneModel& model, const std::string& diagramId, TextMetrics& metrics,
                             const ViewOptions& view)
    : model_(model), diagramId_(diagramId), metrics_(metrics), view_(view) {
  // Pointers to the model's records are kept here and in each Laid, so those records have to
  // outlive both.
  diagram_ = model.find(TableId::Diagrams, diagramId);
  if (!diagram_) throw CoreError(L("다이어그램이 없습니다: {0}", {diagramId}));
  shapes_ = model.with(TableId::Shapes, "diagram", diagramId);
}

const std::set<std::string>& DiagramLayout::foreignKeyColumns() {
  // Runs over all elements of the model once, not just this diagram's; later tables take the kept
  // set.
  if (fkColumns_) return *fkColumns_;
  fkColumns_ = std::make_unique<std::set<std::string>>();
  model_.each(TableId::Elements, [this](const Json& e) {
    const auto type = e.find("type");
    if (type == e.end() || !type->is_string() || type->get_ref<const std::string&>() != kind::ForeignKey) return;
    const auto mapping = e.find("mapping");
    if (mapping == e.end() || !mapping->is_array()) return;
    for (const Json& m : *mapping)
      if (m.is_object()) fkColumns_->insert(text(m, "childColumn"));
  });
  return *fkColumns_;
}

// Layout goes through here for layLine, port and clearOfBoxes too, so a shape is laid out on
// demand, whatever order the shapes are asked for. Failures are remembered as null. Each Laid sits
// behind its own pointer, so an address handed out stays good while more shapes are added.
const Laid* DiagramLayout::get(const std::string& shapeId) {
  const auto hit = laid_.find(shapeId);
  if (hit != laid_.end()) return hit->second.get();
  const Json* shape = model_.find(TableId::Shapes, shapeId);
  if (!shape || field(*shape, "diagram") != diagramId_) {
    laid_.emplace(shapeId, nullptr);
    return nullptr;
  }
  // A line may end at another line. When such a chain leads back to a line still in progress, the
  // answer is null and is not stored, because the outer call stores the result itself.
  if (busy_.count(shapeId)) return nullptr;
  auto l = std::make_unique<Laid>();
  l->shape = shape;
  l->id = shapeId;
  const std::string& elementId = field(*shape, "element");
  l->element = elementId.empty() ? nullptr : model_.find(TableId::Elements, elementId);
  l->type = l->element ? field(*l->element, "type") : "Shape";
  l->label = l->element ? field(*l->element, "name") : "";
  if (isLineShape(*shape)) {
    busy_.insert(shapeId);
    layLine(*l);
    busy_.erase(shapeId);
    // An empty route means that an end is missing or caught in such a ring; the line is then
    // stored as null.
    if (l->route.size() < 2) l.reset();
  } else {
    layBox(*l);
  }
  const Laid* out = l.get();
  laid_.emplace(shapeId, std::move(l));
  return out;
}

void DiagramLayout::layBox(Laid& l) {
  l.frame = storedFrame(*l.shape);
  l.look = lookOf(l.type, l.element);
  if (l.look == Look::Figure) l.kind = notation::figureOf(l.type);
  l.draw = field(*l.shape, "draw");
  // A shape without an element but with a "draw" value is a free drawing. It goes to layFigure
  // with l.kind still null.
  if (!l.element && !l.draw.empty()) l.look = Look::Figure;
  l.area = l.look == Look::Area || (l.kind && l.kind->area);
  l.hasColor = parseColor(field(*l.shape, "color"), l.color);
  const std::string& ownPicture = l.element ? field(*l.element, "picture") : field(*l.shape, "picture");
  const std::string& picture = ownPicture.empty() ? field(*l.shape, "picture") : ownPicture;
  // A picture takes the place of the texts: the method returns before any title or row is made,
  // and the frame need only reach 16 by 16.
  if (!picture.empty()) {
    l.picture = "kestrova-file:" + picture;
    grow(l, 16, 16);
    return;
  }
  switch (l.look) {
  case Look::Table: layTable(l); break;
  case Look::View: layView(l); break;
  case Look::Note: layNote(l); break;
  case Look::Class: layClass(l); break;
  case Look::Person:
  case Look::System:
  case Look::Container:
  case Look::Component:
  case Look::External: layC4(l); break;
  case Look::Area: layArea(l); break;
  case Look::Figure: layFigure(l); break;
  case Look::Other: layOther(l); break;
  }
}

// Collects the rows while tracking the widest mark, name and type, then asks for the widest of
// three: the columns side by side, the title, or 80. The title has to be set before titleWidth
// reads it.
void DiagramLayout::layTable(Laid& l) {
  TextMetrics& m = metrics_;
  const Json& table = *l.element;
  l.title = shownName(table, view_.comments);
  const auto& fks = foreignKeyColumns();
  double markW = 0, nameW = 0, typeW = 0;
  for (const Json* c : model_.with(TableId::Elements, "parent", field(table, "id"))) {
    if (field(*c, "type") != kind::Column) continue;
    ColumnRow row;
    row.key = flag(*c, "pk");
    const bool fk = fks.count(field(*c, "id")) != 0;
    // PF marks a column that is in the primary key and is also the child column of a foreign key.
    row.mark = row.key && fk ? "PF" : row.key ? "PK" : fk ? "FK" : "";
    row.name = shownName(*c, view_.comments);
    row.type = columnType(*c);
    // The mark column stays 0 wide when no row has a mark; otherwise it is at least 18.
    if (!row.mark.empty()) markW = std::max({markW, 18.0, std::ceil(m.width(row.mark, kMarkSize, true) + 6)});
    nameW = std::max(nameW, m.width(row.name, kColumnSize, row.key));
    typeW = std::max(typeW, m.width(row.type, kTypeSize));
    l.rows.push_back(std::move(row));
  }
  l.markWidth = markW;
  // The gap before the types counts only when some type has a width, so a table without types
  // stays narrower.
  const double body = kPad + markW + nameW + (typeW > 0 ? kGap + typeW : 0) + kPad;
  const double title = 2 * 14 + titleWidth(m, l, kTitleSize, true);
  grow(l, std::max({body, title, 80.0}), l.rows.empty() ? kBand + 12 : kBand + 4 + kRow * static_cast<double>(l.rows.size()));
}

void DiagramLayout::layView(Laid& l) {
  TextMetrics& m = metrics_;
  l.title = shownName(*l.element, view_.comments);
  grow(l, std::max(2 * 14 + titleWidth(m, l, kTitleSize, true), 120.0), kBand + 12);
  const std::string query = text(*l.element, "query");
  if (query.find_first_not_of(" \t\r\n") == std::string::npos) return;
  const double size = 10, step = 14;
  // Wrapping comes after the first grow because it needs the final width. The height is then
  // raised to hold at least one line of the query.
  std::vector<std::string> lines = m.wrap(query, size, l.frame.w - 2 * kPad);
  grow(l, 0, kBand + 8 + step);
  // A longer query does not make the box taller: what the frame cannot hold is cut, and the last
  // line kept gets an ellipsis. Room for 3.7 steps shows 3 lines.
  const auto fits = static_cast<size_t>(std::max(1.0, std::floor((l.frame.h - kBand - 8) / step)));
  if (lines.size() > fits) {
    lines.resize(fits);
    lines.back() = m.fit(lines.back() + "\xE2\x80\xA6", size, l.frame.w - 2 * kPad);
  }
  l.first = std::move(lines);
}

void DiagramLayout::layNote(Laid& l) {
  const std::string body = l.element ? text(*l.element, "text") : "";
  // The first line of the text replaces the name that get put into the label.
  l.label = firstLine(body);
  // Width first, then wrapping, then height: the number of lines depends on the width, and the
  // height on the number of lines.
  grow(l, 60, 0);
  l.first = metrics_.wrap(body, kNoteSize, l.frame.w - 2 * kPad - kFold / 2);
  grow(l, 0, 2 * kPad + kNoteStep * static_cast<double>(l.first.size()));
}

// Attributes go to l.first and operations to l.second, in the order the model lists them; other
// children are skipped. Each line widens the box as it is added, and the height is worked out once
// both lists are complete.
void DiagramLayout::layClass(Laid& l) {
  TextMetrics& m = metrics_;
  l.title = text(*l.element, "name");
  if (l.type == "Interface") l.subtitle = "\xC2\xAB" "interface" "\xC2\xBB";
  else if (l.type == "Enumeration") l.subtitle = "\xC2\xAB" "enumeration" "\xC2\xBB";
  double w = 2 * 14 + titleWidth(m, l, kTitleSize, true);
  if (!l.subtitle.empty()) w = std::max(w, 2 * 14 + m.width(l.subtitle, 10, false, true));
  for (const Json* c : model_.with(TableId::Elements, "parent", text(*l.element, "id"))) {
    const std::string type = text(*c, "type");
    if (type == kind::Attribute) l.first.push_back(memberLine(*c, false));
    else if (type == kind::Operation) l.second.push_back(memberLine(*c, true));
    else continue;
    w = std::max(w, 2 * kPad + m.width(type == kind::Attribute ? l.first.back() : l.second.back(), kLineSize));
  }
  const double band = kBand + (l.subtitle.empty() ? 0 : 12);
  // An empty section still takes 12 units. Two attributes and no operation need 8 + 2 * kLineStep
  // and then 12 below the band.
  const auto section = [](size_t n) { return n ? 8 + kLineStep * static_cast<double>(n) : 12; };
  grow(l, std::max(w, 100.0), band + section(l.first.size()) + section(l.second.size()));
}

void DiagramLayout::layC4(Laid& l) {
  TextMetrics& m = metrics_;
  l.title = text(*l.element, "name");
  const std::string tech = text(*l.element, "technology");
  switch (l.look) {
  case Look::Person: l.subtitle = L("[사람]"); break;
  case Look::Container: l.subtitle = tech.empty() ? L("[컨테이너]") : L("[컨테이너: {0}]", {tech}); break;
  case Look::Component: l.subtitle = tech.empty() ? L("[컴포넌트]") : L("[컴포넌트: {0}]", {tech}); break;
  case Look::External:
    l.subtitle = l.type == kind::C4Person ? L("[외부 사람]") : L("[외부 시스템]");
    break;
  default: l.subtitle = L("[소프트웨어 시스템]"); break;
  }
  // This asks for the type and not the look: an external person has the look External but still
  // gets the extra space at the top.
  const bool person = l.type == kind::C4Person;
  const double top = person ? 2 * kHead - 4 : 0;
  grow(l, std::max({2 * 12 + titleWidth(m, l, kTitleSize, true), 2 * 12 + m.width(l.subtitle, 10), 120.0}), 0);
  const std::string description = text(*l.element, "description");
  if (!description.empty()) l.first = m.wrap(description, kLineSize, l.frame.w - 2 * 12);
  // Without a description this comes to 54; with one, 6 and a kLineStep for each wrapped line are
  // added. The width was settled before wrapping, so the line count holds.
  const double body = 12 + 18 + 14 + (l.first.empty() ? 0 : 6 + kLineStep * static_cast<double>(l.first.size())) + 10;
  grow(l, 0, top + body);
}

void DiagramLayout::layArea(Laid& l) {
  l.title = text(*l.element, "name");
  grow(l, std::max(2 * 10 + titleWidth(metrics_, l, 12, true), 60.0), 40);
}

namespace {
// Small figures (events, gateways, initial nodes) carry their name under them.
void belowName(Laid& l, double width) {
  if (l.title.empty()) return;
  l.labelBelow = true;
  // This reads the frame, so growing must be done before the call. With a frame at x 0, 20 wide,
  // and a name 40 wide, the label starts at -13 and is 46 wide, which centres it at 10. The frame
  // itself does not grow for it.
  l.labelBox = {std::floor(l.frame.x + l.frame.w / 2 - width / 2 - 3), l.frame.bottom() + 2, std::ceil(width + 6), 24};
}
} // namespace

void DiagramLayout::layFigure(Laid& l) {
  TextMetrics& m = metrics_;
  using notation::Figure;
  if (!l.element) {
    // A free drawing: its points are kept relative to its frame.
    for (const Pt& p : storedPoints(Json{{"points", l.shape->value("path", Json::array())}})) l.path.push_back({l.frame.x + p.x, l.frame.y + p.y});
    // Only a text drawing grows with its content, and an empty text still gets the height of one
    // line. Other drawings keep their stored frame, raised to 8 by 8 if smaller.
    if (l.draw == "text") {
      l.first = m.wrap(text(*l.shape, "text"), kNoteSize, std::max(20.0, l.frame.w - 8));
      grow(l, 24, 8 + kNoteStep * static_cast<double>(std::max<size_t>(1, l.first.size())));
    }
    grow(l, 8, 8);
    return;
  }
  const Json& e = *l.element;
  l.title = shownName(e, view_.comments);
  const Figure f = l.kind ? l.kind->figure : Figure::Box;
  const double nameW = m.width(l.title, 12, true);
  switch (f) {
  case Figure::Dot:
  case Figure::Bullseye:
  case Figure::Circle:
  case Figure::Bar:
    grow(l, f == Figure::Bar ? 40 : 20, f == Figure::Bar ? 6 : 20);
    belowName(l, m.width(l.title, 11));
    break;
  case Figure::Diamond:
    // The frame's width decides: below 80 the diamond keeps its size and has its name underneath;
    // from 80 on it grows to suit the name.
    if (l.frame.w < 80) {
      belowName(l, m.width(l.title, 11)); // a gateway
      break;
    }
    // The slanted sides leave less room than a rectangle, hence the factor: a name 100 wide asks
    // for 180.
    grow(l, nameW * 1.6 + 20, 50);
    break;
  case Figure::Actor: grow(l, 40, 80); break;
  case Figure::Lifeline: grow(l, std::max(nameW + 24, 80.0), 120); break;
  case Figure::Frame: {
    // Each operand adds a guard, even an empty one, since their number sets the height: three
    // operands need 40 + 3 * 30 = 130.
    if (l.type == "CombinedFragment") {
      l.subtitle = text(e, "operator");
      for (const Json* c : model_.with(TableId::Elements, "parent", field(e, "id")))
        if (field(*c, "type") == "InteractionOperand") l.guards.push_back(text(*c, "guard"));
      grow(l, 120, 40.0 + 30.0 * static_cast<double>(l.guards.size()));
    } else if (l.type == "InteractionUse") {
      l.subtitle = "ref";
      const Json* target = model_.find(TableId::Diagrams, text(e, "refersTo"));
      // The name of the diagram referred to replaces the element's own, which stays when that
      // diagram is not found.
      if (target) l.title = text(*target, "name");
      grow(l, m.width(l.title, 12, true) + 60, 50);
    } else {
      // For the remaining frames the name moves to the subtitle, and the title is free for the
      // target of a DiagramOverview; for other types it stays empty.
      l.subtitle = l.title;
      l.title.clear();
      if (l.type == "DiagramOverview") {
        const Json* target = model_.find(TableId::Diagrams, text(e, "target"));
        l.title = target ? text(*target, "name") : L("(대상 없음)");
        if (target) l.first.push_back(text(*target, "type"));
      }
      grow(l, m.width(l.subtitle, 11, true) + 40, 50);
    }
    break;
  }
  case Figure::Listing: {
    l.subtitle = "\xC2\xAB" + (l.kind ? l.kind->vp : l.type) + "\xC2\xBB";
    // Only children whose type is among the kind's members are listed. Some types add lines of
    // their own after them, so width and height are worked out last.
    if (l.kind)
      for (const Json* c : model_.with(TableId::Elements, "parent", field(e, "id")))
        if (std::find(l.kind->members.begin(), l.kind->members.end(), field(*c, "type")) != l.kind->members.end())
          l.first.push_back(field(*c, "name"));
    if (l.type == "RestResource") l.first.push_back(text(e, "method") + " " + text(e, "uri"));
    if (l.type == "DecisionTable") {
      // Conditions come before actions, each with its own mark in front; entries that are not
      // strings are skipped.
      for (const char* key : {"conditions", "actions"})
        for (const Json& v : e.value(key, Json::array()))
          if (v.is_string()) l.first.push_back((std::string(key) == "conditions" ? "? " : "\xE2\x86\x92 ") + v.get<std::string>());
    }
    double w = std::max(2 * 14 + titleWidth(m, l, kTitleSize, true), 2 * 14 + m.width(l.subtitle, 10, false, true));
    for (const std::string& line : l.first) w = std::max(w, 2 * kPad + m.width(line, kLineSize));
    grow(l, std::max(w, 120.0), kBand + 12 + (l.first.empty() ? 12 : 8 + kLineStep * static_cast<double>(l.first.size())));
    break;
  }
  case Figure::Field: grow(l, std::max(nameW + 2 * kPad, 100.0), 44); break;
  default: {
    const std::string detail = l.type == "DBConstraint" ? text(e, "expression") : l.type == "BusinessRule" ? text(e, "text") : "";
    // Wrapped to the width the frame has before growing, but not to less than 60. The resulting
    // number of lines then sets the height.
    if (!detail.empty()) l.first = m.wrap(detail, kLineSize, std::max(60.0, l.frame.w - 2 * kPad));
    // An ellipse narrows away from its middle and so gets more width: a name 100 wide asks for 100
    // * 1.4 + 24 = 164.
    const double extra = f == Figure::Ellipse || f == Figure::Diamond ? 1.4 : 1.0;
    const double tip = f == Figure::Chevron ? 36 : 0;
    grow(l, std::max(60.0, nameW * extra + 2 * 12 + tip), 36 + kLineStep * static_cast<double>(l.first.size()) + (f == Figure::Document || f == Figure::Cylinder ? 16 : 0));
    break;
  }
  }
}

// Works without an element too: both texts are then empty and the box is raised to at least 60 by
// 48.
void DiagramLayout::layOther(Laid& l) {
  TextMetrics& m = metrics_;
  l.title = l.element ? text(*l.element, "name") : "";
  if (l.element) l.subtitle = "\xC2\xAB" + l.type + "\xC2\xBB";
  grow(l, std::max({2 * 12 + m.width(l.title, 12, true), 2 * 12 + m.width(l.subtitle, 10), 60.0}), 48);
}

// Both ends are laid out first, since the route starts from their grown frames. If either is null,
// l.route stays empty, which get takes as failure. After the route come the end texts, the dashes
// and the caption, and last the frame around them.
void DiagramLayout::layLine(Laid& l) {
  l.line = true;
  l.fromShape = field(*l.shape, "from");
  l.toShape = field(*l.shape, "to");
  const Laid* a = get(l.fromShape);
  const Laid* b = get(l.toShape);
  if (!a || !b) return;
  l.lineLook = lineLookOf(l.type, l.element);
  if (l.lineLook == LineLook::Styled) l.connector = notation::lineOf(*l.element);
  // Checked twice, because pointCount also counts malformed entries. Of three or more good points
  // the first and last are dropped, for routeBetween works the ends out again from the boxes as
  // they now stand: 4 points leave 2 bends.
  std::vector<Pt> bends = pointCount(*l.shape) >= 3 ? storedPoints(*l.shape) : std::vector<Pt>();
  l.stored = bends.size() >= 3;
  bends = l.stored ? std::vector<Pt>(bends.begin() + 1, bends.end() - 1) : std::vector<Pt>();
  const std::vector<Pt> stored = storedPoints(*l.shape);
  if (l.type == "Message" && stored.size() == 2) {
    // A message runs level at its stored height between the lifelines' centres.
    const double y = stored[0].y, ax = a->frame.x + a->frame.w / 2, bx = b->frame.x + b->frame.w / 2;
    // A message back to its own lifeline becomes a hook 36 wide and 24 high. Only the height of
    // the first stored point matters, here and in the level case.
    if (l.fromShape == l.toShape) l.route = {{ax, y}, {ax + 36, y}, {ax + 36, y + 24}, {ax, y + 24}};
    else l.route = {{ax, y}, {bx, y}};
  } else if (l.stored || l.fromShape == l.toShape) {
    l.route = routeBetween(a->frame, b->frame, bends, l.fromShape == l.toShape);
  } else {
    l.route = straightRoute(l, a->frame, b->frame);
  }

  if (l.element) {
    const Json& e = *l.element;
    // The element names its own ends; the line may run the other way round.
    const bool swapped = b->element && a->element && field(*b->element, "id") == field(e, "from") &&
                         field(*a->element, "id") == field(e, "to") && field(e, "from") != field(e, "to");
    std::string from = field(e, "fromMultiplicity"), to = field(e, "toMultiplicity");
    // The multiplicities follow the drawn direction: an element from A to B with 1 and *, drawn
    // from B to A, shows * at its start. An element that joins A to itself is not swapped.
    if (swapped) std::swap(from, to);
    l.fromEnd = from;
    l.toEnd = to;
    l.fromEndW = from.empty() ? 0 : metrics_.width(from, 10);
    l.toEndW = to.empty() ? 0 : metrics_.width(to, 10);
    if (l.lineLook == LineLook::ForeignKey) l.dashed = !flag(e, "identifying");
    if (l.lineLook == LineLook::Relationship) l.dashed = true;
    // The connector has the last word on dashes, and its stereotype becomes the first caption
    // line. It is set only for the Styled look.
    if (l.connector) {
      l.dashed = l.connector->dashed;
      if (!l.connector->stereotype.empty()) l.captionLines.push_back(l.connector->stereotype);
    }
    const auto order = e.find("order");
    if (order != e.end() && order->is_number()) {
      // A numbered step of a dynamic diagram.
      l.captionLines.push_back(std::to_string(std::llround(order->get<double>())) + ". " + l.label);
    } else if (l.lineLook != LineLook::Generalization && !l.label.empty()) {
      l.captionLines.push_back(l.label);
    }
    const std::string guard = text(e, "guard");
    if (!guard.empty()) l.captionLines.push_back("[" + guard + "]");
    const std::string tech = text(e, "technology");
    if (l.lineLook == LineLook::Relationship && !tech.empty()) l.captionLines.push_back("[" + tech + "]");
  }
  // A line's frame is made from its route and caption and not read from the shape. It gives other
  // lines that end at this one a box to meet.
  Bounds bounds;
  for (const Pt& p : l.route) bounds.add(p);
  if (!l.captionLines.empty()) {
    double w = 0;
    for (const std::string& s : l.captionLines) w = std::max(w, metrics_.width(s, kLineSize));
    placeCaption(l, std::ceil(w + 8), kLineStep * static_cast<double>(l.captionLines.size()) + 3);
    bounds.add(l.caption);
  }
  l.frame = bounds.box();
}

// The table is complete before the first list is handed out and is not changed afterwards, so a
// caller can go on reading its list while get lays out more lines that ask here again.
const std::vector<const Json*>& DiagramLayout::linesAt(const std::string& shapeId) {
  if (!linesByEnd_) {
    // One pass over the diagram's shapes, in painting order; a loop is listed once.
    linesByEnd_ = std::make_unique<std::unordered_map<std::string, std::vector<const Json*>>>();
    for (const Json* s : shapes_) {
      if (!isLineShape(*s)) continue;
      const std::string& from = field(*s, "from");
      const std::string& to = field(*s, "to");
      (*linesByEnd_)[from].push_back(s);
      if (to != from) (*linesByEnd_)[to].push_back(s);
    }
  }
  static const std::vector<const Json*> none;
  const auto it = linesByEnd_->find(shapeId);
  return it == linesByEnd_->end() ? none : it->second;
}

// Facing boxes get one level or upright line across the gap, with both ends at the same x or y.
// For other pairs each box picks its own end through port, so the line may slant.
std::vector<Pt> DiagramLayout::straightRoute(const Laid& l, const Box& a, const Box& b) {
  if (facing(a, b)) {
    // Lines between the same two boxes run side by side, 14 apart, inside the stretch where the
    // boxes face each other.
    std::vector<std::string> twins;
    // Lines in either direction count as twins. Sorting by id gives each of them the same order,
    // whichever is laid out first; without it two could take the same place.
    for (const Json* s : linesAt(l.fromShape)) {
      const std::string& from = field(*s, "from");
      const std::string& to = field(*s, "to");
      if ((from == l.fromShape && to == l.toShape) || (from == l.toShape && to == l.fromShape))
        if (pointCount(*s) < 3) twins.push_back(field(*s, "id"));
    }
    std::sort(twins.begin(), twins.end());
    const auto k = static_cast<double>(std::find(twins.begin(), twins.end(), l.id) - twins.begin());
    // Centres the group on the middle of the stretch: two lines shift by -7 and 7, three by -14, 0
    // and 14. A line that is not in the list, because it has bends stored, takes the place after
    // the last; beside two twins that is 21.
    const double shift = (k - (static_cast<double>(std::max<size_t>(twins.size(), 1)) - 1) / 2) * 14;
    const double ox0 = std::max(a.x, b.x), ox1 = std::min(a.right(), b.right());
    const double oy0 = std::max(a.y, b.y), oy1 = std::min(a.bottom(), b.bottom());
    if (ox1 - ox0 >= 8) {
      const double x = std::clamp(std::round((ox0 + ox1) / 2 + shift), ox0 + 4, ox1 - 4);
      if (a.center().y < b.center().y) return {{x, a.bottom()}, {x, b.y}};
      return {{x, a.y}, {x, b.bottom()}};
    }
    // Here the boxes must share at least 8 of their height, since facing holds and the width has
    // been ruled out.
    const double y = std::clamp(std::round((oy0 + oy1) / 2 + shift), oy0 + 4, oy1 - 4);
    if (a.center().x < b.center().x) return {{a.right(), y}, {b.x, y}};
    return {{a.x, y}, {b.right(), y}};
  }
  // A line with bends has no port; the proposal to straighten it leaves towards the centres.
  const auto p = port(l.fromShape, l.id), q = port(l.toShape, l.id);
  return {p ? *p : borderToward(a, b.center()), q ? *q : borderToward(b, a.center())};
}

// Places the ends of a box's lines together, because each place depends on how many lines leave by
// the same side; later lines only look theirs up. The result is empty when the line has no port at
// this box, and straightRoute then aims at the centre.
std::optional<Pt> DiagramLayout::port(const std::string& boxId, const std::string& lineId) {
  auto known = ports_.find(boxId);
  if (known == ports_.end()) {
    std::unordered_map<std::string, Pt> ports;
    const Laid* self = get(boxId);
    if (self && !self->line) {
      const Box& a = self->frame;
      struct Wish {
        double key;
        std::string line;
      };
      std::vector<Wish> sides[4];
      for (const Json* s : linesAt(boxId)) {
        const std::string& from = field(*s, "from");
        const std::string& to = field(*s, "to");
        // Loops and bent lines take no port, nor do lines between facing boxes or to another line,
        // so they use up no room among the others.
        if (from == to || pointCount(*s) >= 3) continue;
        const Laid* other = get(from == boxId ? to : from);
        if (!other || other->line || facing(a, other->frame)) continue;
        const Pt c = other->frame.center();
        const int side = sideToward(a, c);
        // Even sides are horizontal, so the key is the neighbour's x; odd sides use its y. Equal
        // keys are settled by line id in the sort, which keeps the result the same from run to
        // run.
        sides[side].push_back({side % 2 == 0 ? c.x : c.y, field(*s, "id")});
      }
      // Each side's lines in the order of where they go, spread evenly away from the corners.
      for (int side = 0; side < 4; ++side) {
        auto& wishes = sides[side];
        std::sort(wishes.begin(), wishes.end(),
                  [](const Wish& p, const Wish& q) { return p.key != q.key ? p.key < q.key : p.line < q.line; });
        const bool across = side % 2 == 0;
        const double start = across ? a.x : a.y, span = across ? a.w : a.h;
        // The inset is 12, or a quarter of the side when that is less. On a side 120 long two
        // lines stand at 44 and 76, and a single one at 60.
        const double inset = std::min(12.0, span / 4);
        for (size_t i = 0; i < wishes.size(); ++i) {
          const double along =
              std::round(start + inset + (span - 2 * inset) * static_cast<double>(i + 1) / static_cast<double>(wishes.size() + 1));
          const double edge = side == 0 ? a.y : side == 1 ? a.right() : side == 2 ? a.bottom() : a.x;
          ports[wishes[i].line] = across ? Pt{along, edge} : Pt{edge, along};
        }
      }
    }
    // Laying out the neighbours can come back here for the same box. emplace then keeps the entry
    // already made, and known is taken afresh because the map may have changed since the search.
    known = ports_.emplace(boxId, std::move(ports)).first;
  }
  const auto hit = known->second.find(lineId);
  if (hit != known->second.end()) return hit->second;
  return std::nullopt;
}

// Tests a box against the grown frames, using a grid of kCell squares to look only at those
// nearby. The grid is filled from stored frames, so building it lays nothing out. Lines and areas
// are left out, and captions may cover them.
bool DiagramLayout::clearOfBoxes(const Box& b) {
  if (!grid_) {
    grid_ = std::make_unique<std::unordered_map<unsigned long long, std::vector<size_t>>>();
    boxes_.assign(shapes_.size(), nullptr);
    for (size_t i = 0; i < shapes_.size(); ++i) {
      const Json& s = *shapes_[i];
      if (isLineShape(s)) continue;
      const Json* e = model_.find(TableId::Elements, field(s, "element"));
      if (e && isAreaKind(field(*e, "type"))) continue;
      // Areas of the notations and lifelines are drawn under their messages' captions.
      const notation::ElementKind* k = e ? notation::figureOf(field(*e, "type")) : nullptr;
      if (k && (k->area || k->figure == notation::Figure::Lifeline)) continue;
      // Drawn boxes grow right and down from their stored frames to fit their texts.
      const Box f = storedFrame(s);
      // A box goes into each cell it may reach, with 200 to spare for growth. One from 100 to 220
      // in x is filed in columns 0 and 1, as (220 + 200) / 256 rounds down to 1. floor puts -10 in
      // cell -1, where a plain cast would give 0.
      for (auto cx = static_cast<long long>(std::floor(f.x / kCell)); cx <= static_cast<long long>(std::floor((f.right() + 200) / kCell)); ++cx)
        for (auto cy = static_cast<long long>(std::floor(f.y / kCell)); cy <= static_cast<long long>(std::floor((f.bottom() + 200) / kCell)); ++cy)
          (*grid_)[cellKey(cx, cy)].push_back(i);
    }
  }
  for (auto cx = static_cast<long long>(std::floor(b.x / kCell)); cx <= static_cast<long long>(std::floor(b.right() / kCell)); ++cx)
    for (auto cy = static_cast<long long>(std::floor(b.y / kCell)); cy <= static_cast<long long>(std::floor(b.bottom() / kCell)); ++cy) {
      const auto cell = grid_->find(cellKey(cx, cy));
      if (cell == grid_->end()) continue;
      for (const size_t i : cell->second) {
        // A box is laid out only when a caption comes near it. boxes_ runs parallel to shapes_, so
        // the index from the grid serves both.
        if (!boxes_[i]) boxes_[i] = get(field(*shapes_[i], "id"));
        const Laid* box = boxes_[i];
        if (box && !box->line && intersects(box->frame, b)) return false;
      }
    }
  return true;
}

// Settles l.caption for a text block of w by h that layLine has measured. l.route must be final,
// since the places tried lie along it.
void DiagramLayout::placeCaption(Laid& l, double w, double h) {
  l.hasCaption = true;
  const auto stored = l.shape->find("caption");
  if (stored != l.shape->end() && stored->is_array() && stored->size() >= 2 && (*stored)[0].is_number() &&
      (*stored)[1].is_number()) {
    // A stored place is the caption's top-left corner and is taken as it is, without asking
    // clearOfBoxes.
    l.caption = {(*stored)[0].get<double>(), (*stored)[1].get<double>(), w, h};
    return;
  }
  // The middle of the line, or the nearest place along it, on either side, that keeps clear of
  // the boxes. A line too short for its caption between its boxes shows none until the boxes
  // leave room or the caption is placed by hand: over a box it would hide the box's texts.
  for (double t : {0.5, 0.38, 0.62, 0.26, 0.74, 0.14, 0.86}) {
    // Both sides are tried at one place before moving along the line, which makes at most 14
    // tests. The middle, above the line or to its right, wins when it is free.
    for (bool across : {false, true}) {
      l.caption = captionAt(l.route, t, w, h, across);
      if (clearOfBoxes(l.caption)) return;
    }
  }
  l.hasCaption = false;
}

} // namespace kestrova::scene

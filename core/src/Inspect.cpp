/*
 * Builds the inspector's JSON answer for one element and one shape. inspectAnswer resolves the
 * optional ids to rows of the model, then elementRecord and shapeRecord turn each row into a
 * record, taking the property lists from elementProps and shapeProps. Everything is read from the
 * model anew on each call, and no results are kept between calls. Times are worked out by integer
 * arithmetic in UTC, so they do not depend on the machine's locale or zone.
 */
#include "Inspect.h"

#include "ElementText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace kestrova::browse {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian), without the C library's time zone.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  // Moves day 0 to 0000-03-01: with years starting in March, the leap day comes last and shifts no
  // other month.
  z += 719468;
  // An era is 400 years, 146097 days. Division truncates toward zero, so negative days are lowered
  // first to round down, which keeps doe within 0..146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives a year of the era from 0
  // to 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. For 1970-01-01, doy is 306, so mp is 10, d is 1 and m is 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year.
  y = static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

// Diagrams by their place in the model's order, for listing appearances as the diagram list does.
std::map<std::string, size_t> diagramPlaces(const Model& model) {
  std::map<std::string, size_t> places;
  for (const Json* d : model.diagrams.ordered()) places.emplace(text(*d, "id"), places.size());
  return places;
}

Json appearancesOf(const Model& model, const std::string& elementId) {
  const auto places = diagramPlaces(model);
  std::vector<std::tuple<size_t, double, const Json*>> found;
  for (const std::string& shapeId : model.shapes.with("element", elementId)) {
    const Json& shape = *model.shapes.find(shapeId);
    const auto place = places.find(text(shape, "diagram"));
    // Shapes whose diagram is not in the list are dropped, which also lets the loop below
    // dereference the diagram it looks up.
    if (place != places.end()) found.emplace_back(place->second, number(shape, "ord"), &shape);
  }
  // Compares place and ord only. Including the pointer would make the order of ties depend on
  // memory addresses.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  Json list = Json::array();
  for (const auto& [place, ord, shape] : found) {
    const Json& diagram = *model.diagrams.find(text(*shape, "diagram"));
    list.push_back({{"diagramId", text(diagram, "id")},
                    {"name", text(diagram, "name")},
                    {"type", text(diagram, "type")},
                    {"shapeId", text(*shape, "id")}});
  }
  return list;
}

Json elementRecord(const Model& model, const Json& e) {
  const std::string id = text(e, "id");
  std::set<std::string> childIds = model.elements.with("parent", id);
  // An element stored as its own parent must not appear among its children or in childCount.
  childIds.erase(id);
  Json children = Json::array();
  for (const Json* child : orderedRecords(model.elements, childIds)) {
    // Only the list is cut here; childCount comes from childIds and stays the full number.
    if (children.size() == kInspectChildLimit) break;
    children.push_back(
        {{"id", text(*child, "id")},
         {"label", elementLabel(model, *child)},
         {"type", text(*child, "type")},
         {"kindName", kindName(text(*child, "type"))}});
  }
  Json record = {{"id", id},
                 {"title", elementName(model, e)},
                 {"type", text(e, "type")},
                 {"stored", storedText(e)},
                 {"path", ownerPath(model, e)},
                 {"appearances", appearancesOf(model, id)},
                 {"children", std::move(children)},
                 {"childCount", childIds.size()},
                 {"props", elementProps(model, e)},
                 {"doc", text(e, "doc")},
                 {"renamable", hasOwnName(e)}};
  // Only records that carry them (from imports, or stamped in ms since 1970) show these lines.
  if (!textRef(e, "author").empty()) record["author"] = textRef(e, "author");
  // A text value wins over a number; only a number is read as milliseconds.
  if (!textRef(e, "modified").empty())
    record["modified"] = textRef(e, "modified");
  else if (e.contains("modified") && e["modified"].is_number())
    record["modified"] = timeText(e["modified"].get<double>());
  if (hasOwnName(e)) record["name"] = text(e, "name");
  return record;
}

Json shapeRecord(const Model& model, const Json& shape) {
  const std::string type = shapeTypeOf(model, shape);
  return {{"id", text(shape, "id")}, {"shapeType", type}, {"kindName", kindName(type)}, {"props", shapeProps(model, shape)}};
}

} // namespace

std::string shapeTypeOf(const Model& model, const Json& shape) {
  const std::string own = text(shape, "type");
  if (!own.empty()) return own;
  if (const Json* e = model.elements.find(text(shape, "element"))) return text(*e, "type");
  return "Shape";
}

std::string timeText(double ms) {
  // Converting NaN or infinity to an integer is undefined, so these give an empty text.
  if (!std::isfinite(ms)) return "";
  // Rounds down, also before 1970: -1 ms is minute -1, which becomes day -1 and minute 1439, shown
  // as 1969-12-31 23:59.
  const auto minutes = static_cast<long long>(std::floor(ms / 60000.0));
  const long long days = (minutes >= 0 ? minutes : minutes - 1439) / 1440;
  const long long inDay = minutes - days * 1440;
  long long y = 0;
  unsigned m = 0, d = 0;
  civilFromDays(days, y, m, d);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld UTC", y, m, d, inDay / 60, inDay % 60);
  return buffer;
}

Json inspectAnswer(const Model& model, const std::optional<std::string>& node,
                   const std::optional<std::string>& diagram, const std::optional<std::string>& shape) {
  const Json* shapeRow = shape ? model.shapes.find(*shape) : nullptr;
  // A shape on another diagram counts as not found, so the element is not taken from it either.
  if (shapeRow && diagram && text(*shapeRow, "diagram") != *diagram) shapeRow = nullptr;
  const Json* element = nullptr;
  // A given node that is not found leaves the element null; there is no fallback to the shape's
  // element.
  if (node)
    element = model.elements.find(*node);
  else if (shapeRow)
    element = model.elements.find(text(*shapeRow, "element"));
  return {{"element", element ? elementRecord(model, *element) : Json(nullptr)},
          {"shape", shapeRow ? shapeRecord(model, *shapeRow) : Json(nullptr)}};
}

} // namespace kestrova::browse

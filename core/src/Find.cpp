/*
 * Ranks diagrams and elements against the words of a query and builds the JSON answer. The diagram
 * pass comes first because the places it records later decide which appearance of an element is
 * its first. Elements are matched on their folded names, and only those that fit the limit get the
 * costlier label, owner path and appearance count.
 */
#include "Find.h"

#include "ElementText.h"
#include "SearchText.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

namespace kestrova::browse {
namespace {

// The pointers refer into the model's rows, so a hit is usable only while the model stays
// unchanged. Diagram hits leave `folded` empty and `id` null.
struct Hit {
  int rank;
  std::u32string folded; // the name, folded, for ordering
  double ord;
  const std::string* id;
  const Json* record;
};

// The id comes last so that equal names still sort the same way each time. It is dereferenced, so
// diagram hits must not come here.
bool before(const Hit& a, const Hit& b) {
  return std::tie(a.rank, a.folded, a.ord, *a.id) < std::tie(b.rank, b.folded, b.ord, *b.id);
}

} // namespace

Json findByName(const Model& model, const std::string& query, size_t limit) {
  Json answer = {{"elements", Json::array()}, {"diagrams", Json::array()}, {"more", false}};
  const auto terms = searchTerms(query);
  if (terms.empty()) return answer;

  std::map<std::string, size_t> places; // diagram id -> place in the model's order
  std::vector<Hit> diagrams;
  for (const Json* d : model.diagrams.ordered()) {
    places.emplace(text(*d, "id"), places.size());
    const std::string name = text(*d, "name");
    const int rank = matchRank(name, terms);
    // Diagrams keep the model's order among equal ranks: the list is short and that order is the user's.
    if (rank >= 0) diagrams.push_back({rank, {}, 0, nullptr, d});
  }
  // Only a stable sort keeps the model's order within a rank.
  std::stable_sort(diagrams.begin(), diagrams.end(), [](const Hit& a, const Hit& b) { return a.rank < b.rank; });
  for (const Hit& h : diagrams)
    answer["diagrams"].push_back(
        {{"id", text(*h.record, "id")}, {"name", text(*h.record, "name")}, {"type", text(*h.record, "type")}});

  std::vector<Hit> hits;
  for (const auto& [id, e] : model.elements.rows()) {
    std::u32string folded = searchFold(elementName(model, e));
    const int rank = matchRank(folded, terms);
    if (rank >= 0) hits.push_back({rank, std::move(folded), number(e, "ord"), &id, &e});
  }
  // With 500 hits and a limit of 200, only the first 200 places are put in order, and `more`
  // becomes true.
  const size_t shown = std::min(hits.size(), limit);
  std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(shown), hits.end(), before);
  answer["more"] = hits.size() > shown;

  for (size_t i = 0; i < shown; ++i) {
    const Json& e = *hits[i].record;
    const std::string id = text(e, "id");
    Json found = {{"id", id},
                  {"label", elementLabel(model, e)},
                  {"type", text(e, "type")},
                  {"kindName", kindName(text(e, "type"))},
                  {"path", ownerPath(model, e)},
                  {"appearances", 0}};
    // The first appearance in the order of the diagram list, then in painting order.
    std::tuple<size_t, double, std::string> best{SIZE_MAX, 0, ""};
    size_t count = 0;
    for (const std::string& shapeId : model.shapes.with("element", id)) {
      const Json& shape = *model.shapes.find(shapeId);
      const auto place = places.find(text(shape, "diagram"));
      // Shapes on a diagram outside the ordered list are not counted.
      if (place == places.end()) continue;
      ++count;
      // Place outweighs painting order: (0, 7) comes before (1, 2).
      const std::tuple<size_t, double, std::string> at{place->second, number(shape, "ord"), shapeId};
      if (at < best) best = at;
    }
    found["appearances"] = count;
    if (count > 0)
      found["first"] = {{"diagramId", text(*model.shapes.find(std::get<2>(best)), "diagram")},
                        {"shapeId", std::get<2>(best)}};
    answer["elements"].push_back(std::move(found));
  }
  return answer;
}

} // namespace kestrova::browse

// The space group: what the three-dimensional view shows.
#include "CoreError.h"
#include "Queries.h"
#include "Space.h"
#include "Words.h"

namespace kestrova {
namespace {

// [diagram?, hint?]
Json startQuery(const Session& s, const Json& a) {
  return space::start(s.model(), queryOptionalText(a, 0, "space.start"), queryOptionalText(a, 1, "space.start"));
}

// []
Json tablesQuery(const Session& s, const Json&) { return space::tables(s.model()); }

// [focus, depth]
Json carouselQuery(const Session& s, const Json& a) {
  const int depth = a.size() > 1 && a[1].is_number() && a[1].get<double>() == 1 ? 1 : 2;
  return space::carousel(s.model(), queryText(a, 0, "space.carousel"), depth);
}

// [diagram?, scope]: the JSON text as one string, handed on as bytes.
Json layersQuery(const Session& s, const Json& a) {
  return space::layers(s.model(), queryOptionalText(a, 0, "space.layers"), queryText(a, 1, "space.layers"));
}

// [ids as JSON array text, comments]: the JSON text as one string, handed on as bytes.
Json cardsQuery(const Session& s, const Json& a) {
  const Json ids = Json::parse(queryText(a, 0, "space.cards"), nullptr, false);
  if (!ids.is_array()) throw CoreError(L("'{0}' 의 {1}번째 값은 JSON 목록이어야 합니다", {"space.cards", "1"}));
  return space::cards(s.model(), ids, a.size() > 1 && a[1].is_boolean() && a[1].get<bool>()).dump();
}

// [diagram?, table]
Json shapeOfQuery(const Session& s, const Json& a) {
  return space::shapeOf(s.model(), queryOptionalText(a, 0, "space.shapeOf"), queryText(a, 1, "space.shapeOf"));
}

} // namespace

void addSpaceQueries(QueryTable& q) {
  q["space.start"] = startQuery;
  q["space.tables"] = tablesQuery;
  q["space.carousel"] = carouselQuery;
  q["space.layers"] = layersQuery;
  q["space.cards"] = cardsQuery;
  q["space.shapeOf"] = shapeOfQuery;
}

} // namespace kestrova

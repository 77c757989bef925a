#include "Restore.h"

#include "Executor.h"
#include "Rows.h"
#include "Words.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

// How many steps a record stands from the records it hangs on within its own table: elements by
// "parent", shapes by the line ends "from" and "to". Deletes go deepest first and inserts
// shallowest first, so that no row names a record that is not there at that moment. A chain that
// loops (a damaged file) is cut off; the order then merely stays stable.
int depth(const Table& table, TableId id, const Json& record) {
  const char* links[2] = {nullptr, nullptr};
  if (id == TableId::Elements) links[0] = "parent";
  else if (id == TableId::Shapes) links[0] = "from", links[1] = "to";
  else return 0;
  int deepest = 0;
  for (const char* link : links) {
    if (!link) continue;
    const Json* at = &record;
    int d = 0;
    for (; d < 64; ++d) {
      const auto it = at->find(link);
      if (it == at->end() || !it->is_string()) break;
      const Json* up = table.find(it->get_ref<const std::string&>());
      if (!up) break;
      at = up;
    }
    deepest = std::max(deepest, d);
  }
  return deepest;
}

// The fields of `to` that differ from `from`, and the fields `from` has that `to` lacks.
std::pair<Json, Json> difference(const Json& from, const Json& to) {
  Json set = Json::object(), unset = Json::array();
  for (auto it = to.begin(); it != to.end(); ++it) {
    if (it.key() == "id") continue;
    const auto old = from.find(it.key());
    if (old == from.end() || *old != *it) set[it.key()] = *it;
  }
  for (auto it = from.begin(); it != from.end(); ++it)
    if (it.key() != "id" && !to.contains(it.key())) unset.push_back(it.key());
  return {std::move(set), std::move(unset)};
}

struct Ranked {
  int depth;
  const std::string* id;
  const Json* record;
};

void byDepth(std::vector<Ranked>& list, bool deepestFirst) {
  std::stable_sort(list.begin(), list.end(), [deepestFirst](const Ranked& a, const Ranked& b) {
    return deepestFirst ? a.depth > b.depth : a.depth < b.depth;
  });
}

} // namespace

Json rowsToMatch(const Model& current, const Model& target) {
  constexpr size_t kTables = std::size(kAllTables);
  std::vector<Ranked> gone[kTables], added[kTables];
  Json updates = Json::array();

  if (current.meta != target.meta) {
    const auto [set, unset] = difference(current.meta, target.meta);
    updates.push_back(row::update("meta", "", set, unset));
  }
  for (size_t t = 0; t < kTables; ++t) {
    const TableId id = kAllTables[t];
    const Table& now = current.table(id);
    const Table& then = target.table(id);
    const char* name = tableName(id);
    // Both maps are ordered by id: one walk pairs them up.
    auto a = now.rows().begin(), b = then.rows().begin();
    const auto aEnd = now.rows().end(), bEnd = then.rows().end();
    while (a != aEnd || b != bEnd) {
      if (b == bEnd || (a != aEnd && a->first < b->first)) {
        gone[t].push_back({depth(now, id, a->second), &a->first, &a->second});
        ++a;
      } else if (a == aEnd || b->first < a->first) {
        added[t].push_back({depth(then, id, b->second), &b->first, &b->second});
        ++b;
      } else {
        if (a->second != b->second) {
          const auto [set, unset] = difference(a->second, b->second);
          updates.push_back(row::update(name, a->first, set, unset));
        }
        ++a, ++b;
      }
    }
  }

  Json rows = Json::array();
  // What hangs on others goes first: pictures and documents, shapes, diagrams, then elements.
  for (size_t t = kTables; t-- > 0;) {
    byDepth(gone[t], true);
    for (const Ranked& r : gone[t]) rows.push_back(row::remove(tableName(kAllTables[t]), *r.id));
  }
  for (size_t t = 0; t < kTables; ++t) {
    byDepth(added[t], false);
    for (const Ranked& r : added[t]) rows.push_back(row::insert(tableName(kAllTables[t]), *r.record));
  }
  for (Json& r : updates) rows.push_back(std::move(r));
  return rows;
}

Json restoreChange(const Model& current, const Model& target, const Json& body, long long revision) {
  Json rows = rowsToMatch(current, target);
  checkWrittenRows(current, body, rows);
  Json change = {{"rows", std::move(rows)}, {"label", L("r{0} 판으로 되돌리기", {std::to_string(revision)})}};
  if (body.contains("client")) change["client"] = body["client"];
  if (body.contains("seq")) change["seq"] = body["seq"];
  return change;
}

} // namespace kestrova

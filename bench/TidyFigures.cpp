// The automatic arrangement natively, as the server runs it: 500 tables with 700 foreign keys
// arranged with their lines, then the lines alone, and the geometry of the result.
#include "BenchSupport.h"

#include "Executor.h"
#include "Layout.h"
#include "ModelBuilder.h"
#include "Rows.h"

#include <map>

using Bench::Clock;
using Bench::msSince;
using Bench::print;

namespace {

using kestrova::Json;

kestrova::Model tablesWithKeys(int tables, int keys, std::string& diagram) {
  kestrova::ModelBuilder b("tidy bench");
  const std::string root = b.model("m");
  diagram = b.diagram("ERDiagram", "all", root);
  std::vector<std::string> ids, shapes;
  for (int i = 0; i < tables; ++i) {
    ids.push_back(b.table(root, "t" + std::to_string(i), {{"id", 27, {}, {}, true, false}, {"name", 27}, {"note", 27}}));
    // A grid of 25 tables a row, 240 apart across and 200 down: table 26 starts at (240, 200), and
    // 500 tables fill 20 rows.
    shapes.push_back(b.placeTable(diagram, ids.back(), (i % 25) * 240, (i / 25) * 200));
  }
  // Every table after the first refers to an earlier one; the rest of the keys join tables further apart.
  unsigned s = 7;
  for (int k = 0; k < keys; ++k) {
    // A fixed seed and wrapping unsigned arithmetic give the same keys on every run, so figures
    // can be compared.
    s = s * 1664525u + 1013904223u;
    // With 500 tables, keys 0 to 498 take children 1 to 499 in turn and the remaining 201 pick one
    // of these at random. A child is never 0, which keeps the modulo below from dividing by zero;
    // this needs at least two tables.
    const int child = k < tables - 1 ? k + 1 : 1 + static_cast<int>(s % static_cast<unsigned>(tables - 1));
    // The parent's index is below the child's, so no table refers to itself and the keys form no
    // cycle. For k = 0 the child is 1 and the parent can only be 0.
    const int parent = static_cast<int>((s >> 8) % static_cast<unsigned>(child));
    b.line(diagram, b.foreignKey(ids[parent], ids[child]), shapes[parent], shapes[child]);
  }
  return b.built();
}

Json body(const kestrova::Model& m, const Json& args, int seq) {
  Json out = {{"op", "tidy"}, {"args", args}, {"client", "bench"}, {"seq", seq}, {"ids", "bench-" + std::to_string(seq)}};
  // The preparation happens here, before the caller starts its clock, so the two timed figures
  // hold execute alone.
  out["prepared"] = kestrova::operations().at("tidy").prepare(m, args, kestrova::approximateWidth);
  return out;
}

} // namespace

void tidyFigures() {
  std::string diagram;
  kestrova::Model m = tablesWithKeys(500, 700, diagram);
  const Json tables = body(m, {diagram, "tables"}, 1);
  auto start = Clock::now();
  const Json change = kestrova::execute(m, tables);
  print("tidy.tables500_ms", msSince(start));
  // Applied before the next request is built, so that the lines are prepared and routed for the
  // arranged tables.
  kestrova::applyRows(m, change["rows"]);
  const Json lines = body(m, {diagram, "lines"}, 2);
  start = Clock::now();
  // The returned rows are dropped, so the geometry below is that of the first pass.
  kestrova::execute(m, lines);
  print("tidy.lines500_ms", msSince(start));

  const Json sizes = tables["prepared"]["sizes"];
  std::vector<kestrova::layout::Box> boxes;
  std::vector<kestrova::layout::Link> links;
  std::vector<std::vector<kestrova::layout::Pt>> routes;
  std::map<std::string, size_t> at;
  for (const Json* s : m.shapes.ordered()) {
    if (s->contains("from")) continue;
    const std::string id = kestrova::text(*s, "id");
    // Taken before the push, the size is the index this box is about to get.
    at[id] = boxes.size();
    boxes.push_back({kestrova::number(*s, "x"), kestrova::number(*s, "y"), sizes[id][0].get<double>(), sizes[id][1].get<double>()});
  }
  for (const Json* s : m.shapes.ordered()) {
    if (!s->contains("from")) continue;
    // Needs the finished index map, hence the second pass over the shapes. Links and routes grow
    // together, so entry i of both is the same line.
    links.push_back({at[kestrova::text(*s, "from")], at[kestrova::text(*s, "to")]});
    std::vector<kestrova::layout::Pt> r;
    for (const Json& p : s->value("points", Json::array())) r.push_back({p[0].get<double>(), p[1].get<double>()});
    routes.push_back(r);
  }
  const std::vector<bool> open(boxes.size(), false);
  print("tidy.overlaps", kestrova::layout::overlaps(boxes, open));
  print("tidy.segments_through_boxes", kestrova::layout::segmentsThroughBoxes(boxes, open, links, routes));
  print("tidy.crossings", kestrova::layout::crossings(routes));
  // Arranges the already arranged model once more and counts the rows that this change returns.
  print("tidy.second_run_rows", static_cast<double>(kestrova::execute(m, body(m, {diagram, "tables"}, 3))["rows"].size()));
}

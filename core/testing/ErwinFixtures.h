#pragma once
// ERwin models saved as XML, written by hand for tests and benchmarks. They follow the shape of
// what ERwin Data Modeler saves as we understand it; none was written by ERwin itself.
#include "Json.h"

#include <string>
#include <vector>

namespace kestrova::erwinfixtures {

struct Fixture {
  const char* name;
  std::string xml;
};

// plain, duplicates, hiddenFk, subtypes, udps, noArea, threeAreas
const std::vector<Fixture>& all();
const std::string& xml(const std::string& name);

// A model of `entities` tables of `attributes` columns each, one relationship per table after the
// first, over `areas` subject areas: for benchmarks (10,000 attributes make about 10 MB, most of
// it properties the reader skips).
// `lines` more relationships without carried-over columns join table k to table k + 2.
std::string large(int entities, int attributes, int areas, int lines = 0);

// Our fixtures' XML as the compact tree {n, a, c, t} the script facade makes of it, keeping the
// names of `kept` ({keep, prefixes, attributes}); enough XML for these fixtures only (elements,
// attributes in double quotes, the five predefined entities, comments, the declaration).
Json compactTree(const std::string& xml, const Json& kept);

} // namespace kestrova::erwinfixtures

#pragma once
// Builds projects in code: for tests, benchmarks and the sample tool. Ids are given in order of
// creation ("e1", "d1", "s1", ...) so that built projects are the same every time.
#include "Model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

struct ColumnSpec {
  std::string name;
  int type = 27; // a code of DataTypes.h
  std::optional<long long> length;
  std::optional<long long> scale;
  bool pk = false;
  bool nullable = true;
};

class ModelBuilder {
public:
  explicit ModelBuilder(const std::string& projectName, const std::string& database = "PostgreSQL");

  std::string model(const std::string& name, const std::string& parent = {});
  std::string package(const std::string& name, const std::string& parent);
  std::string diagram(const std::string& type, const std::string& name, const std::string& parent);
  // Any element; `props` adds the kind's own fields.
  std::string element(const std::string& type, const std::string& parent, const std::string& name,
                      const Json& props = Json::object());

  std::string table(const std::string& parent, const std::string& name, const std::vector<ColumnSpec>& columns);
  std::string column(const std::string& table, const ColumnSpec& column);
  std::string view(const std::string& parent, const std::string& name, const std::string& query);
  std::string note(const std::string& parent, const std::string& text);
  // A relationship from `parentTable` (referenced) to `childTable`: a foreign-key column is added to
  // the child for each key column of the parent, named <parent>_<column>.
  std::string foreignKey(const std::string& parentTable, const std::string& childTable, bool identifying = false);

  // Places an element on a diagram; answers the shape id.
  std::string place(const std::string& diagram, const std::string& element, double x, double y, double w, double h);
  // Places a table with a frame sized for its columns.
  std::string placeTable(const std::string& diagram, const std::string& table, double x, double y);
  // A line between two placed shapes, showing `element` (a relationship).
  std::string line(const std::string& diagram, const std::string& element, const std::string& fromShape,
                   const std::string& toShape);

  std::vector<std::string> columnsOf(const std::string& table) const;
  Model& built() { return model_; }
  // The project file's bytes.
  std::vector<uint8_t> bytes() const;

private:
  std::string next(char prefix);
  double nextOrd(const std::string& parent);
  Model model_;
  int counter_ = 0;
  std::vector<std::pair<std::string, double>> ords_;
};

// The project file's bytes of any model.
std::vector<uint8_t> projectBytes(const Model& model);
// The model as one JSON document (meta, then every table's records by id), for comparisons whose
// failures show what differs.
Json modelDocument(const Model& model);

// Lookups the tests name things by; each answers "" when there is no such record.
std::string elementNamed(const Model& m, const std::string& type, const std::string& name);
std::string shapeOf(const Model& m, const std::string& element); // the element's first shape
std::string erDiagram(const Model& m);                           // the first ER diagram

} // namespace kestrova

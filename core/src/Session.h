#pragma once
// One open project in the core: its model, file name and edit state. The script facade and the
// server each hold one per open project.
#include "Model.h"
#include "Sql.h"

#include <string>

namespace kestrova {

class Session {
public:
  // Reads the project from `db`, replacing whatever was open; answers the opened record
  // {name, warnings, ms, database?, models, diagrams}.
  Json open(SqlDb& db, const std::string& fileName);
  // Writes the open model into the empty database `db`.
  void exportTo(SqlDb& db) const;

  Json markSaved();
  Json editState() const;
  // Every diagram as {id, name, type, shapes, parent?, path}, in the model's order.
  Json diagrams() const;
  int modelCount() const;

  const Model& model() const { return model_; }
  Model& model() { return model_; }
  const std::string& name() const { return name_; }

private:
  Model model_;
  std::string name_;
  int edits_ = 0;    // edits recorded for the open model
  int position_ = 0; // where in the history the model stands
  int saved_ = 0;    // the position that was last marked saved
};

} // namespace kestrova

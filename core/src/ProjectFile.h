#pragma once
// The project file (.vpp): a SQLite database whose schema the core owns, versioned with
// PRAGMA user_version and marked as ours with PRAGMA application_id.
#include "Model.h"
#include "Sql.h"

#include <string>

namespace kestrova {

inline constexpr int kSchemaVersion = 1;
inline constexpr int kApplicationId = 0x4B535456; // "KSTV"

struct ReadResult {
  Model model;
  int warnings = 0; // records that were damaged and were mended or left out
};

// Reads a whole project. `fileName` names the file in error messages. Throws CoreError with a
// text for the user when the database is not a project, is damaged or is of a newer version.
ReadResult readProject(SqlDb& db, const std::string& fileName);

// Writes the model into an empty database.
void writeProject(const Model& model, SqlDb& db);

} // namespace kestrova

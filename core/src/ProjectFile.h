#pragma once
// The project file (.vpp): a SQLite database whose schema the core owns, versioned with
// PRAGMA user_version and marked as ours with PRAGMA application_id.
#include "Model.h"
#include "Sql.h"

#include <string>

namespace kestrova {

// 2: line style indices 0 and 1 swapped places (solid is 1).
inline constexpr int kSchemaVersion = 2;
inline constexpr int kApplicationId = 0x4B535456; // "KSTV"

struct ReadResult {
  Model model;
  int warnings = 0; // records that were damaged and were mended or left out
};

// What reading one file may cost. The defaults leave room for projects far larger than any made
// by hand and bound what a crafted file can take of time and memory.
struct ReadLimits {
  long long records = 500'000;     // in all tables together
  long long steps = 10'000'000;    // engine steps, and stepsPerByte more for each byte of the file
  long long stepsPerByte = 20;     // a sound file takes about one
  long long length = 16LL << 20;   // the longest text the engine builds, and lengthPerByte more per byte
  long long lengthPerByte = 3;     // a sound file's longest text is about its size
};

// Reads a whole project from a file that may come from anywhere. `fileName` names the file in
// error messages. Throws CoreError with a text for the user when the database is not a project,
// is damaged or crafted, is of a newer version or costs more than `limits`.
ReadResult readProject(SqlDb& db, const std::string& fileName, const ReadLimits& limits = {});

// Writes the model into an empty database. Throws CoreError, before writing anything, when a text
// breaks the text rule (TextRules.h).
void writeProject(const Model& model, SqlDb& db);

} // namespace kestrova

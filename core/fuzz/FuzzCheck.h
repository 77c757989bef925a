#pragma once
// What the fuzz targets share: a broken promise stops the run loudly, as a crash would.
#include "Json.h"
#include "Model.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "RandomEdits.h"

#include <cstdio>
#include <cstdlib>

namespace kestrova::fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz: %s\n%s\n", what, detail.substr(0, 4000).c_str());
  std::abort();
}

inline void sameModel(const Model& a, const Model& b, const char* what) {
  if (!(a == b)) fail(what, Json::diff(modelDocument(a), modelDocument(b)).dump());
}

// The project the executor target edits: small, so that each input runs fast, with every kind of
// record and texts and numbers of every kind.
inline const Model& fuzzProject() {
  static const Model model = RandomEdits(3).project();
  return model;
}

// The model written to a project file and read back: the same model, without warnings (diagrams of
// kinds this core does not know are kept, and a file it wrote names them as kept).
inline void writesAndReadsBack(const Model& model, const char* what) {
  NativeSqlDb db;
  try {
    writeProject(model, db);
  } catch (const std::exception& e) {
    fail(what, std::string("not written: ") + e.what());
  }
  NativeSqlDb again(db.bytes());
  const ReadResult read = readProject(again, "fuzz.vpp");
  if (read.warnings != 0) fail(what, "read back with warnings");
  sameModel(model, read.model, what);
}

} // namespace kestrova::fuzz

#pragma once
// What the fuzz targets share: a broken promise stops the run loudly, as a crash would.
#include "Json.h"
#include "Kinds.h"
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

// Diagrams of a kind this core does not know are kept as they are, and every read warns of them.
inline int unknownDiagrams(const Model& model) {
  int unknown = 0;
  for (const auto& [id, diagram] : model.diagrams.rows())
    if (!isDiagramType(text(diagram, "type"))) ++unknown;
  return unknown;
}

// The model written to a project file and read back: the same model, with no warnings but those
// its own content raises on every read (diagrams of unknown kinds).
inline void writesAndReadsBack(const Model& model, const char* what) {
  NativeSqlDb db;
  try {
    writeProject(model, db);
  } catch (const std::exception& e) {
    fail(what, std::string("not written: ") + e.what());
  }
  NativeSqlDb again(db.bytes());
  const ReadResult read = readProject(again, "fuzz.vpp");
  if (read.warnings != unknownDiagrams(model)) fail(what, "read back with warnings");
  sameModel(model, read.model, what);
}

} // namespace kestrova::fuzz

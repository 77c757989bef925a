// Writes the seed inputs of the fuzz targets: project files, edit bodies against the fuzz
// project (operations and undo steps), scenes and DDL texts. Usage: fuzz-seeds OUT_DIR
#include "CoreError.h"
#include "DdlDumps.h"
#include "Executor.h"
#include "FuzzCheck.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "RandomEdits.h"
#include "SampleProject.h"
#include "Scene.h"
#include "SqlGenerator.h"
#include "SqlSchema.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

void write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A project file with small pages: mutations then reach every part of it within a short input.
std::string smallFile(const Model& model) {
  NativeSqlDb db;
  db.exec("PRAGMA page_size = 512");
  writeProject(model, db);
  return text(db.bytes());
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz-seeds OUT_DIR\n";
    return 2;
  }
  const fs::path out = argv[1];
  const Model sample = sampleProject();
  for (std::uint32_t seed = 1; seed <= 3; ++seed)
    write(out / "open", "random" + std::to_string(seed) + ".vpp", smallFile(RandomEdits(seed).project()));

  RandomEdits random(7);
  int bodies = 0;
  const Model& small = fuzz::fuzzProject();
  for (int i = 0; i < 400 && bodies < 60; ++i) {
    const auto [op, args] = random.edit(small);
    const Json body = {{"op", op}, {"args", args}, {"ids", "fuzz-1"}};
    try {
      const Json rows = execute(small, body)["rows"];
      write(out / "execute", "op" + std::to_string(++bodies) + ".json", body.dump());
      // The same change as a redo step, so that mutations reach the checks of steps too.
      if (bodies % 4 == 0)
        write(out / "execute", "step" + std::to_string(bodies) + ".json",
              Json{{"op", "$rows"}, {"rows", rows}, {"step", "redo"}, {"ids", "fuzz-2"}}.dump());
    } catch (const CoreError&) {
    }
  }

  for (std::uint32_t seed = 1; seed <= 6; ++seed)
    write(out / "scene", "seed" + std::to_string(seed), std::string(reinterpret_cast<const char*>(&seed), 4));
  write(out / "scene", "sample.json", scene::diagramScene(sample, nullptr, erDiagram(sample), false, Json::object(), approximateWidth));
  // The real tools' dumps, and DDL the core writes of the sample.
  write(out / "ddl", "pg_dump.sql", ddlfixture::kPostgresFull);
  write(out / "ddl", "mariadb-dump.sql", ddlfixture::kMariaDbFull);
  write(out / "ddl", "oracle.sql", ddlfixture::kOracle);
  for (const char* dialect : {"postgresql", "mysql", "oracle"})
    write(out / "ddl", std::string("sample-") + dialect + ".sql",
          sqlDocument(readSchema(sample, SqlScope::project()), dialect, false, false, "colon"));
  std::cout << "seeds in " << out << " (" << bodies << " edit bodies)\n";
  return 0;
}

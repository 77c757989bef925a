/*
 * Builds the starting model of a project from a request, after trimming its names and checking its
 * dialect. The caller can turn a numeric flag into the dialect name first with dialectOfFlag.
 */
#include "NewProject.h"

#include "CoreError.h"
#include "Kinds.h"
#include "Words.h"

namespace kestrova {
namespace {

// For "  a b " the first kept index is 2 and the last is 4, so 3 characters remain: "a b". Inner
// blanks stay.
std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

} // namespace

// The flag is compared as a whole, not bit by bit, so 258 (256 + 2) gives none.
std::optional<std::string> dialectOfFlag(long long flag) {
  switch (flag) {
  case 256: return std::string("PostgreSQL");
  case 16: return std::string("Oracle");
  case 2: return std::string("MySQL");
  default: return std::nullopt;
  }
}

Model newProject(const NewProjectRequest& request) {
  const std::string name = trimmed(request.name);
  if (name.empty()) throw CoreError(L("이름이 비어 있습니다"));
  if (request.database != "PostgreSQL" && request.database != "Oracle" && request.database != "MySQL")
    throw CoreError(L("알 수 없는 데이터베이스입니다: {0}", {request.database}));
  std::string modelName = trimmed(request.model);
  if (modelName.empty()) modelName = "Data Model";
  std::string diagramName = trimmed(request.diagram);
  if (diagramName.empty()) diagramName = name + " ERD";

  // Ids of the form the sample projects use; the ids of later edits carry a client prefix and a
  // dash, so they never meet these.
  Model model;
  model.meta["name"] = name;
  model.meta["database"] = request.database;
  model.elements.put({{"id", "e1"}, {"type", kind::Model}, {"name", modelName}, {"ord", 0}});
  // The parent must equal the id of the element above, or the diagram would hang under nothing.
  model.diagrams.put({{"id", "d1"}, {"type", "ERDiagram"}, {"name", diagramName}, {"ord", 0}, {"parent", "e1"}});
  return model;
}

} // namespace kestrova

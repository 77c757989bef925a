// The choice lists that every form of a project shares: coded choices {code, label} and plain
// lists of words. The codes are the ones the forms send back.
#include "Forms.h"

#include "DataTypes.h"
#include "Kinds.h"
#include "Words.h"

#include <set>

namespace kestrova::forms {
namespace {

struct Choice {
  int code;
  const char* label;
  bool translated; // a Korean source text, not a word of a language
};

Json choices(std::initializer_list<Choice> list) {
  Json out = Json::array();
  for (const Choice& c : list) out.push_back({{"code", c.code}, {"label", c.translated ? L(c.label) : c.label}});
  return out;
}

Json words(std::initializer_list<const char*> list) {
  Json out = Json::array();
  for (const char* w : list) out.push_back(w);
  return out;
}

// Common type names first, then the classes, interfaces and enumerations of the project.
Json typeNames(const Model& model) {
  Json out = words({"String", "int", "long", "double", "float", "boolean", "char", "byte", "short", "Integer",
                    "Long", "Double", "Boolean", "BigDecimal", "Date", "LocalDate", "LocalDateTime", "Instant",
                    "UUID", "Object", "List", "Set", "Map", "void"});
  std::set<std::string> seen(out.begin(), out.end()), own;
  for (const auto& [id, e] : model.elements.rows()) {
    const std::string type = text(e, "type"), name = text(e, "name");
    if ((type == kind::Class || type == "Interface" || type == "Enumeration") && !name.empty() && !seen.count(name))
      own.insert(name);
  }
  for (const std::string& name : own) out.push_back(name);
  return out;
}

// The SQL types of the project's database, in the order the column editor offers them.
Json sqlTypeNames(const Model& model) {
  Json out = Json::array();
  for (int code : dialectTypes(text(model.meta, "database", "PostgreSQL")))
    if (const DataType* t = dataType(code)) out.push_back(t->name);
  return out;
}

} // namespace

Json containerKinds() { return Json::array({L("상자"), L("데이터베이스"), L("메시지 큐"), L("웹 브라우저")}); }

Json lists(const Model& model) {
  const Json visibilities = choices({{0, "+ public", false}, {1, "# protected", false}, {2, "- private", false},
                                     {3, "~ package", false}});
  return {
      {"visibilities", visibilities},
      {"operationVisibilities", visibilities},
      {"directions", choices({{0, params::kDirections[0], false}, {1, params::kDirections[1], false},
                              {2, params::kDirections[2], false}, {3, params::kDirections[3], false}})},
      {"types", typeNames(model)},
      {"sqlTypes", sqlTypeNames(model)},
      {"procedureTypes", choices({{0, "프로시저", true}, {1, "함수", true}})},
      {"parameterKinds", choices({{0, "지정 안 함", true}, {1, "IN", false}, {2, "OUT", false}, {3, "INOUT", false}})},
      {"operators", words({"alt", "assert", "break", "consider", "critical", "ignore", "loop", "neg", "opt", "par",
                           "seq", "strict"})},
      {"methods", words({"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS"})},
      {"containerKinds", containerKinds()},
  };
}

} // namespace kestrova::forms

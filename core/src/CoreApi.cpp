#include "CoreApi.h"

#include "CoreError.h"
#include "Words.h"

#include <functional>
#include <map>

namespace kestrova {

std::string CoreApi::open(SqlDb& db, const std::string& fileName) { return session_.open(db, fileName).dump(); }

void CoreApi::exportTo(SqlDb& db) const { session_.exportTo(db); }

std::string CoreApi::call(const std::string& method, const std::string& argsJson) {
  const Json args = Json::parse(argsJson, nullptr, false);
  if (!args.is_array()) throw CoreError(L("'{0}' 의 인자가 목록이 아닙니다", {method}));
  using Handler = std::function<Json(Session&, const Json&)>;
  static const std::map<std::string, Handler> handlers = {
      {"markSaved", [](Session& s, const Json&) { return s.markSaved(); }},
      {"editState", [](Session& s, const Json&) { return s.editState(); }},
      {"diagrams", [](Session& s, const Json&) { return s.diagrams(); }},
  };
  const auto it = handlers.find(method);
  if (it == handlers.end()) throw CoreError(L("알 수 없는 작업입니다: {0}", {method}));
  return it->second(session_, args).dump();
}

} // namespace kestrova

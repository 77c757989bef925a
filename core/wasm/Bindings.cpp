// The WebAssembly face of the core. Every answer is text that starts with "0" and the JSON answer,
// or "1" and the message the user should see; the facade turns the latter into a script error.
// (C++ exceptions cannot carry their message across to the script by themselves.)
#include "CoreApi.h"
#include "CoreError.h"
#include "JsSqlDb.h"
#include "Words.h"

#include <emscripten/bind.h>

using emscripten::val;
using namespace kestrova;

namespace {

template <typename F> std::string guarded(F&& f) {
  try {
    return "0" + f();
  } catch (const std::exception& e) {
    return std::string("1") + e.what();
  } catch (...) {
    return "1" + L("알 수 없는 오류");
  }
}

class WasmCore {
public:
  std::string setWords(const std::string& tableJson) {
    return guarded([&] {
      setWordTable(Json::parse(tableJson, nullptr, false));
      return std::string("null");
    });
  }
  std::string open(val db, val helper, const std::string& name) {
    return guarded([&] {
      JsSqlDb sql(db, helper);
      return api_.open(sql, name);
    });
  }
  std::string exportTo(val db, val helper) {
    return guarded([&] {
      JsSqlDb sql(db, helper);
      api_.exportTo(sql);
      return std::string("null");
    });
  }
  std::string call(const std::string& method, const std::string& argsJson) {
    return guarded([&] { return api_.call(method, argsJson); });
  }

private:
  CoreApi api_;
};

} // namespace

EMSCRIPTEN_BINDINGS(kestrova_core) {
  emscripten::class_<WasmCore>("Core")
      .constructor<>()
      .function("setWords", &WasmCore::setWords)
      .function("open", &WasmCore::open)
      .function("exportTo", &WasmCore::exportTo)
      .function("call", &WasmCore::call);
}

// The WebAssembly face of the core. Every answer is text that starts with "0" and the JSON answer,
// or "1" and the message the user should see; the facade turns the latter into a script error.
// (C++ exceptions cannot carry their message across to the script by themselves.)
#include "CoreApi.h"
#include "CoreError.h"
#include "JsSqlDb.h"
#include "Words.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

using emscripten::val;
using namespace kestrova;

// Text widths come from the host, measured with the fonts the application draws with.
EM_JS(double, hostMeasure, (const char* font, const char* text), {
  const measure = globalThis.__nativeMeasure;
  if (typeof measure !== 'function') return -1;
  return Number(measure(UTF8ToString(font), UTF8ToString(text)));
});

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
  WasmCore() {
    api_.session().setMeasure([](const std::string& font, const std::string& text) {
      const double width = hostMeasure(font.c_str(), text.c_str());
      return width >= 0 ? width : approximateWidth(font, text);
    });
  }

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
  std::string compare(val db, val helper, const std::string& argsJson) {
    return guarded([&] {
      if (db.isNull() || db.isUndefined()) return api_.compare(nullptr, argsJson);
      JsSqlDb sql(db, helper);
      return api_.compare(&sql, argsJson);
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
      .function("compare", &WasmCore::compare)
      .function("call", &WasmCore::call);
}

// The WebAssembly face of the core. Every answer is text that starts with "0" and the JSON answer,
// or "1" and the message the user should see; the facade turns the latter into a script error.
// (C++ exceptions cannot carry their message across to the script by themselves.)
#include "CoreApi.h"
#include "CoreError.h"
#include "JsSqlDb.h"
#include "Queries.h"
#include "SqlTokens.h"
#include "Words.h"

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using emscripten::val;
using namespace kestrova;

// Text widths come from the host, measured with the fonts the application draws with.
EM_JS(double, hostMeasure, (const char* font, const char* text), {
  const measure = globalThis.__nativeMeasure;
  if (typeof measure !== 'function') return -1;
  return Number(measure(UTF8ToString(font), UTF8ToString(text)));
});

namespace {

constexpr size_t kMeasuredWidths = 200000;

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
    // Every scene measures the texts of the whole diagram; a width asked of the host once is kept
    // (the host's fonts do not change while it runs), so that the next scene costs no crossing.
    api_.session().setMeasure([widths = std::make_shared<std::unordered_map<std::string, double>>()](
                                  const std::string& font, const std::string& text) {
      std::string key = font;
      key += '\0';
      key += text;
      if (const auto hit = widths->find(key); hit != widths->end()) return hit->second;
      const double measured = hostMeasure(font.c_str(), text.c_str());
      const double width = measured >= 0 ? measured : approximateWidth(font, text);
      if (widths->size() >= kMeasuredWidths) widths->clear();
      widths->emplace(std::move(key), width);
      return width;
    });
  }

  std::string setWords(const std::string& tableJson, const std::string& lang) {
    return guarded([&] {
      setWordTable(Json::parse(tableJson, nullptr, false), lang);
      return std::string("null");
    });
  }
  // One of the script facade's own texts through the same table and rules as the core's.
  std::string say(const std::string& text, const std::string& argsJson) {
    std::vector<std::string> args;
    const Json parsed = Json::parse(argsJson, nullptr, false);
    if (parsed.is_array())
      for (const auto& a : parsed) args.push_back(a.is_string() ? a.get<std::string>() : a.dump());
    return L(text, args);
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
  // As call, with argument `at`'s "doc" beside the arguments (CoreApi::callWithDoc).
  std::string callWithDoc(const std::string& method, const std::string& argsJson, int at, std::string doc) {
    return guarded([&] { return api_.callWithDoc(method, argsJson, at < 0 ? SIZE_MAX : std::size_t(at), std::move(doc)); });
  }
  // A query whose answer is a text document (a scene), handed over as its UTF-8 bytes in a new
  // Uint8Array: a large scene then crosses without being written as a JSON string and decoded
  // into a script string on the way. A failure answers "1" and the message, as call does.
  val text(const std::string& method, const std::string& argsJson) {
    std::string out;
    const std::string failed = document(method, argsJson, out);
    if (failed != "0") return val(failed);
    return bytes(out);
  }
  // As text, for SQL shown in a code view: {text: its bytes, tokens: its colouring as sqlTokens
  // makes it}, both made and handed over in one crossing.
  val colouredSql(const std::string& method, const std::string& argsJson) {
    std::string out;
    const std::string failed = document(method, argsJson, out);
    if (failed != "0") return val(failed);
    val answer = val::object();
    answer.set("tokens", int32s(kestrova::sqlTokens(out)));
    answer.set("text", bytes(out));
    return answer;
  }
  // The colouring of SQL text (a string, or its UTF-8 bytes) as an Int32Array, never as JSON.
  val sqlTokens(const std::string& text) { return int32s(kestrova::sqlTokens(text)); }

private:
  // Runs a query whose answer is a text, moving that text into `out`; "0", or "1" and the message.
  std::string document(const std::string& method, const std::string& argsJson, std::string& out) {
    return guarded([&] {
      const Json args = Json::parse(argsJson, nullptr, false);
      const auto query = queries().find(method);
      if (!args.is_array() || query == queries().end()) throw CoreError(L("알 수 없는 작업입니다: {0}", {method}));
      Json answer = query->second(api_.session(), args);
      if (!answer.is_string()) throw CoreError(L("알 수 없는 작업입니다: {0}", {method}));
      out.swap(answer.get_ref<std::string&>());
      return std::string();
    });
  }
  // Copies out of the module's memory, which the next allocation may move.
  static val bytes(const std::string& data) {
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(data.size(), reinterpret_cast<const unsigned char*>(data.data())));
  }
  static val int32s(const std::vector<int32_t>& values) {
    return val::global("Int32Array").new_(emscripten::typed_memory_view(values.size(), values.data()));
  }

  CoreApi api_;
};

} // namespace

EMSCRIPTEN_BINDINGS(kestrova_core) {
  emscripten::class_<WasmCore>("Core")
      .constructor<>()
      .function("setWords", &WasmCore::setWords)
      .function("say", &WasmCore::say)
      .function("open", &WasmCore::open)
      .function("exportTo", &WasmCore::exportTo)
      .function("compare", &WasmCore::compare)
      .function("call", &WasmCore::call)
      .function("callWithDoc", &WasmCore::callWithDoc)
      .function("text", &WasmCore::text)
      .function("colouredSql", &WasmCore::colouredSql)
      .function("sqlTokens", &WasmCore::sqlTokens);
}

#include "ScriptContext.h"

#include <jsc/jsc.h>

#include <mutex>
#include <unordered_map>

// The engine library's own, exported but in no public header.
namespace WTF {
void initializeMainThread();
} // namespace WTF
extern "C" void JSSynchronousEdenCollectForDebugging(JSContextRef ctx);

namespace {
// How the engine runs the core's WebAssembly. Options are read when the first virtual machine
// starts, so this runs before any context.
//
// The optimizing tier runs the core's hot functions, but is never entered in the middle of a
// loop. JavaScriptCore 2.50's entry into optimized code inside a running hot loop builds a frame
// that does not fit when the loop sits inside a try block, which is where the core's C++
// exceptions put most of its loops: the engine aborts (a failed check in its loop entry). A
// function's next call runs its optimized code instead. The tier compiles only functions up to
// a cost of 5,000 and inlines no calls: the core's large functions took over 100 MB and whole
// seconds to compile, and with compiles in place (below) each compile holds up the call that
// asked for it. So limited, an engine's first open pays for the compiles (a tenth to a fifth
// longer), and the opens, exports, SQL and edits after it take an eighth to a third less.
//
// The interpreter is the engine's default in-place one: the older one is the path on which the
// loop entry above went wrong, and this one loses nothing of the core's exceptions now that they
// are the engine's own.
//
// Its signal-guarded ("fast") WebAssembly memories misbehave now and then on this platform when
// several engines come and go in one process: a module starts on memory that does not hold what
// it wrote (a project read as "not a project file", out-of-bounds traps, edits that do not
// land), never once with explicitly bounds-checked memories. So those are used.
//
// Compiles run on the engine's own thread, where the code that asked for them waits. With
// compile threads, a function changes tier whenever its compile happens to finish, so a run
// under load meets the engine's tier changes at points no other run meets, and a call of the
// core failed now and then under load (an out-of-bounds trap in a fresh engine's first query).
// Nor did turning every entry into a running loop off make them safe: calls then ran into
// unreachable code now and then (3 of 58 stressed runs).
// With compiles in place every run changes tier at the same points, so what the tests cover is
// what runs. The cost is the compile time on the worker thread, mostly at an engine's start.
//
// So the script's own code (the facade and its libraries: the YAML and XML readers, the
// markdown) compiles in place too, and its top tier's compile of a large function held a call up
// for tens of milliseconds (80 for the YAML reader's block resolver) while the call it served
// took a few hundred: a new API document's first reads went largely on compiles. That tier is
// kept for functions up to a bytecode cost of 1,000 (the XML reader's text handler and the YAML
// colouring, both hot, are under it); larger ones stay in the tier below, whose compile is several
// times cheaper and whose code runs nearly as fast for the script's short bursts of work. A new
// document's reads take about a third less; later reads and the ERwin read take as long as before.
constexpr guint kMostTopTierCost = 1000; // the engine's own limit is 20,000
constexpr guint kMostOptimizedWasmCost = 5000;

bool given(const char* name) {
  // A JSC_<name> in the environment wins, so that runs can try the engine's other settings.
  return qEnvironmentVariableIsSet(QByteArray("JSC_").append(name).constData());
}

void setUnlessGiven(const char* name, gboolean value) {
  if (!given(name)) jsc_options_set_boolean(name, value);
}

void setUnlessGiven(const char* name, guint value) {
  if (!given(name)) jsc_options_set_uint(name, value);
}

void configureEngineOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    setUnlessGiven("useConcurrentJIT", FALSE);
    setUnlessGiven("useWasmOSR", FALSE);
    setUnlessGiven("useOMGInlining", FALSE);
    setUnlessGiven("maximumOMGCandidateCost", kMostOptimizedWasmCost);
    setUnlessGiven("useWasmIPInt", TRUE);
    setUnlessGiven("useWasmFastMemory", FALSE);
    setUnlessGiven("maximumFTLCandidateBytecodeCost", kMostTopTierCost);
  });
}

// The engine's main run loop: the program's first thread's, as the engine's own ports make it (the
// thread the application object is made on, whose GLib main context Qt's event loop runs). Nothing
// in the engine's C API makes one, and the engines run on workers: the first idle full collection
// of a process, off a worker's timer, made the engine's memory pressure handler, which puts a timer
// of its own on the main run loop and so ended the process. That collection came due only in long
// enough runs, so it struck now and then, mostly under load. Made before main(), on that thread.
const bool engineMainThread = [] {
  WTF::initializeMainThread();
  return true;
}();

// Host data by context. Not private data of a global object class: a global object made from a
// class turns off the engine's caching of global property access (about 25 times slower).
std::mutex registryLock;
std::unordered_map<JSGlobalContextRef, void*>& registry() {
  static std::unordered_map<JSGlobalContextRef, void*> map;
  return map;
}
} // namespace

ScriptContext::ScriptContext(const QString& name, void* hostData) {
  configureEngineOnce();
  group_ = JSContextGroupCreate();
  ctx_ = JSGlobalContextCreateInGroup(group_, nullptr);
  JSGlobalContextSetName(ctx_, Script::String(name));
  std::lock_guard hold(registryLock);
  registry()[ctx_] = hostData;
}

ScriptContext::~ScriptContext() {
  {
    std::lock_guard hold(registryLock);
    registry().erase(ctx_);
  }
  JSGlobalContextRelease(ctx_);
  JSContextGroupRelease(group_);
}

JSObjectRef ScriptContext::global() const { return JSContextGetGlobalObject(ctx_); }

void* ScriptContext::hostData(JSContextRef ctx) {
  std::lock_guard hold(registryLock);
  const auto it = registry().find(JSContextGetGlobalContext(ctx));
  return it == registry().end() ? nullptr : it->second;
}

std::optional<QString> ScriptContext::takeError() { return std::exchange(lastError, std::nullopt); }

void ScriptContext::record(JSValueRef exception) {
  if (!exception) return;
  JSValueRef again = nullptr;
  lastError = Script::stringOf(ctx_, exception, &again);
}

JSValueRef ScriptContext::evaluate(const QString& script, const QString& sourceURL) {
  JSValueRef exception = nullptr;
  JSValueRef result;
  if (sourceURL.isEmpty()) {
    result = JSEvaluateScript(ctx_, Script::String(script), nullptr, nullptr, 1, &exception);
  } else {
    result = JSEvaluateScript(ctx_, Script::String(script), nullptr, Script::String(sourceURL), 1, &exception);
  }
  if (exception) {
    record(exception);
    return nullptr;
  }
  return result;
}

JSValueRef ScriptContext::call(JSObjectRef function, JSObjectRef self, const std::vector<JSValueRef>& args) {
  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectCallAsFunction(ctx_, function, self, args.size(), args.data(), &exception);
  if (exception) {
    record(exception);
    return nullptr;
  }
  return result;
}

JSValueRef ScriptContext::property(JSValueRef object, const QString& name) {
  JSValueRef exception = nullptr;
  JSObjectRef target = JSValueToObject(ctx_, object, &exception);
  if (!exception && target) {
    JSValueRef value = JSObjectGetProperty(ctx_, target, Script::String(name), &exception);
    if (!exception) return value;
  }
  record(exception);
  return nullptr;
}

bool ScriptContext::setProperty(JSObjectRef object, const QString& name, JSValueRef value) {
  JSValueRef exception = nullptr;
  JSObjectSetProperty(ctx_, object, Script::String(name), value, kJSPropertyAttributeNone, &exception);
  record(exception);
  return exception == nullptr;
}

JSValueRef ScriptContext::callMethod(JSValueRef receiver, const QString& name, const std::vector<JSValueRef>& args,
                                     const QString& what) {
  if (!receiver || !JSValueIsObject(ctx_, receiver)) {
    lastError = QStringLiteral("TypeError: %1 is not an object").arg(what.section(u'.', 0, -2));
    return nullptr;
  }
  auto self = JSObjectRef(receiver);
  JSValueRef member = property(receiver, name);
  if (!member) return nullptr;
  if (!JSValueIsObject(ctx_, member) || !JSObjectIsFunction(ctx_, JSObjectRef(member))) {
    lastError = QStringLiteral("TypeError: %1 is not a function").arg(what);
    return nullptr;
  }
  return call(JSObjectRef(member), self, args);
}

std::optional<QString> ScriptContext::string(JSValueRef value) {
  JSValueRef exception = nullptr;
  auto out = Script::stringOf(ctx_, value, &exception);
  record(exception);
  return out;
}

std::optional<QString> ScriptContext::text(JSValueRef value) {
  auto out = string(value);
  if (out && out->contains(QLatin1String("\\u"))) return Script::wellFormed(*out);
  return out;
}

bool ScriptContext::truthy(JSValueRef value) const { return value && JSValueToBoolean(ctx_, value); }

bool ScriptContext::isNullish(JSValueRef value) const {
  return !value || JSValueIsNull(ctx_, value) || JSValueIsUndefined(ctx_, value);
}

JSValueRef ScriptContext::bytes(const QByteArray& data) {
  JSValueRef exception = nullptr;
  JSObjectRef array = Script::bytes(ctx_, data, &exception);
  record(exception);
  return array;
}

std::optional<QByteArray> ScriptContext::bytesOf(JSValueRef value) const { return Script::bytesOf(ctx_, value); }

JSValueRef ScriptContext::string(const QString& text) const { return JSValueMakeString(ctx_, Script::String(text)); }

// The engine's synchronous eden collection; its name says "for debugging" only because the
// engine's own code never needs to ask for one.
void ScriptContext::collectYoung() { JSSynchronousEdenCollectForDebugging(ctx_); }

JSValueRef ScriptContext::parseJSON(const QString& text) { return JSValueMakeFromJSONString(ctx_, Script::String(text)); }

JSValueRef ScriptContext::fromJSON(const nlohmann::json& value) {
  switch (value.type()) {
  case nlohmann::json::value_t::null:
  case nlohmann::json::value_t::discarded:
    return JSValueMakeNull(ctx_);
  case nlohmann::json::value_t::boolean:
    return JSValueMakeBoolean(ctx_, value.get<bool>());
  case nlohmann::json::value_t::number_integer:
  case nlohmann::json::value_t::number_unsigned:
  case nlohmann::json::value_t::number_float:
    return JSValueMakeNumber(ctx_, value.get<double>());
  case nlohmann::json::value_t::string: {
    const auto& s = value.get_ref<const std::string&>();
    return string(QString::fromUtf8(s.data(), qsizetype(s.size())));
  }
  default: {
    // Arrays and objects go through the engine's JSON parser: one crossing for a whole tree.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSValueRef parsed = JSValueMakeFromJSONString(ctx_, Script::String(QString::fromStdString(text)));
    return parsed ? parsed : JSValueMakeNull(ctx_);
  }
  }
}

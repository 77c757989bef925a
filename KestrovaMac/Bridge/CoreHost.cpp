// The native side of the script host: the callbacks that the prelude builds its browser-like
// globals on (logging, timers, text measuring, UTF-8 and code page 949 decoding, secure random
// bytes), and the installation of the two prelude scripts.
#include "CoreWorker.h"

#include <QFile>

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

// The engine that owns the calling context; empty once the engine is gone. Callbacks run inside
// a job, which keeps the engine alive, so this is never the last reference.
std::shared_ptr<CoreEngine> engineOf(JSContextRef ctx) {
  // The context's host data points to a weak reference, so the context does not keep the engine
  // that owns it alive.
  auto* weak = static_cast<std::weak_ptr<CoreEngine>*>(ScriptContext::hostData(ctx));
  return weak ? weak->lock() : nullptr;
}

// A script may pass fewer arguments than a callback reads; a missing one counts as undefined, as
// in a script function.
JSValueRef argument(JSContextRef ctx, size_t count, const JSValueRef args[], size_t index) {
  return index < count ? args[index] : JSValueMakeUndefined(ctx);
}

JSValueRef makeString(JSContextRef ctx, const QString& text) { return JSValueMakeString(ctx, Script::String(text)); }

// Raises the message as a script Error by filling in the callback's exception slot; the undefined
// returned beside it only satisfies the signature.
JSValueRef throwError(JSContextRef ctx, const QString& message, JSValueRef* exception) {
  JSValueRef text = makeString(ctx, message);
  *exception = JSObjectMakeError(ctx, 1, &text, nullptr);
  return JSValueMakeUndefined(ctx);
}

QString readScript(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

} // namespace

// Converts the whole buffer in one pass. If the converter is not available, or meets an invalid or
// cut-off character, the entire input is read as UTF-8 instead, so the result never mixes the two
// readings.
QString decodeCp949(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  iconv_t cd = iconv_open("UTF-8", "CP949");
  if (cd == iconv_t(-1)) return QString::fromUtf8(bytes);
  // At most three UTF-8 bytes per input byte (a double-byte character gives three).
  QByteArray out(bytes.size() * 3 + 4, Qt::Uninitialized);
  // iconv's signature wants a non-const input pointer, though it only advances the pointer and
  // does not write through it.
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  char* to = out.data();
  size_t outLeft = size_t(out.size());
  const size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
  // Success needs three things in turn: no conversion error, no input left over, and a final call
  // without input that flushes what the converter still holds. The flush may write to the output,
  // so it comes before the length is taken.
  const bool ok = result != size_t(-1) && inLeft == 0 && iconv(cd, nullptr, nullptr, &to, &outLeft) != size_t(-1);
  iconv_close(cd);
  if (!ok) return QString::fromUtf8(bytes);
  // iconv has moved `to` past the last byte written, so the distance from the start is the real
  // length.
  out.truncate(to - out.data());
  return QString::fromUtf8(out);
}

// Decodes by hand, putting U+FFFD for what is malformed and going on. A bad lead byte or an
// incomplete sequence costs one byte at a time, so E2 82 at the end gives two U+FFFD. A complete
// sequence with a forbidden value is replaced as a whole, so E0 80 80 gives one.
QString decodeUtf8(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  QString out(n, Qt::Uninitialized); // never more units than bytes: four bytes give two
  char16_t* to = reinterpret_cast<char16_t*>(out.data());
  qsizetype k = 0;
  const auto cont = [b](qsizetype at) { return (b[at] & 0xC0) == 0x80; };
  for (qsizetype i = 0; i < n;) {
    const unsigned c = b[i];
    char32_t cp;
    if (c < 0x80) {
      cp = c;
      i += 1;
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && cont(i + 1)) {
      cp = ((c & 31u) << 6) | (b[i + 1] & 63u);
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 15u) << 12) | ((b[i + 1] & 63u) << 6) | (b[i + 2] & 63u);
      // Rejects three-byte forms of values that fit in two bytes, and the surrogate range, which
      // is not valid in UTF-8.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      i += 3;
    } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 7u) << 18) | ((b[i + 1] & 63u) << 12) | ((b[i + 2] & 63u) << 6) | (b[i + 3] & 63u);
      // F4 90 80 80 has the right shape but decodes to 0x110000, just past the last code point, so
      // the range is checked after decoding.
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
      i += 4;
    } else {
      cp = 0xFFFD;
      i += 1;
    }
    if (cp > 0xFFFF) {
      // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600, whose upper ten bits
      // are 0x3D and lower ten 0x200, giving D83D DE00.
      cp -= 0x10000;
      to[k++] = char16_t(0xD800 + (cp >> 10));
      to[k++] = char16_t(0xDC00 + (cp & 1023));
    } else {
      to[k++] = char16_t(cp);
    }
  }
  out.truncate(k);
  return out;
}

// Puts the native functions on the global object first and evaluates the scripts after them,
// because the prelude builds its globals on those functions.
void CoreEngine::install() {
  ScriptContext& s = script();
  const struct {
    const char* name;
    CoreHost::Callback callback;
  } callbacks[] = {
      {"__nativeLog", &CoreHost::log},         {"__nativeTimeout", &CoreHost::timeout},
      {"__nativeClearTimeout", &CoreHost::clearTimeout}, {"__nativeMeasure", &CoreHost::measure},
      {"__cp949", &CoreHost::cp949},           {"__nativeRandom", &CoreHost::random},
      {"__nativeUtf8", &CoreHost::utf8},
  };
  for (const auto& [name, callback] : callbacks) {
    const Script::String key{QString::fromLatin1(name)};
    s.setProperty(s.global(), QString::fromLatin1(name), JSObjectMakeFunctionWithCallback(s.ref(), key, callback));
  }
  s.evaluate(readScript(QStringLiteral(":/Resources/crypto.js")), QStringLiteral("crypto.js"));
  s.evaluate(readScript(QStringLiteral(":/Resources/prelude.js")), QStringLiteral("prelude.js"));
}

JSValueRef CoreHost::log(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                         JSValueRef* exception) {
  // Converting the argument can run script code and throw; then nothing is logged and the
  // exception goes back to the caller.
  if (const auto message = Script::stringOf(ctx, argument(ctx, count, args, 0), exception)) coreLog(*message);
  return JSValueMakeUndefined(ctx);
}

// Keeps the callback in the worker's timer table and posts a job that carries only the id and a
// weak engine reference. `fire` looks the id up again when the job runs, so a timer removed from
// the table in the meantime does nothing.
JSValueRef CoreHost::timeout(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                             JSValueRef* exception) {
  const auto engine = engineOf(ctx);
  if (!engine) return JSValueMakeUndefined(ctx);
  // A call without a delay converts undefined to NaN, which the check below turns into zero.
  double delay = JSValueToNumber(ctx, argument(ctx, count, args, 1), exception);
  if (*exception) return JSValueMakeUndefined(ctx);
  if (!(delay > 0)) delay = 0;   // negative or NaN: as soon as the queue is free
  delay = std::min(delay, 1e12); // keeps the clock arithmetic in range

  CoreEngine::Worker& w = *engine->worker_;
  const std::int64_t id = w.nextTimer++;
  // The table entry holds the callback as a ScriptValue until the timer fires or is cleared; the
  // same id keys the queue's job, which lets `clearTimeout` cancel both.
  w.timers.insert_or_assign(id, ScriptValue(w.script->ref(), argument(ctx, count, args, 0)));
  const auto wait = std::chrono::duration_cast<CoreQueue::Clock::duration>(std::chrono::duration<double, std::milli>(delay));
  engine->queue_.postAfter(wait, id, [weak = w.self, id] {
    // Held for the whole job: if this is the last reference, the engine goes after the callback.
    if (const auto owner = weak.lock()) fire(*owner, id);
  });
  return JSValueMakeNumber(ctx, double(id));
}

void CoreHost::fire(CoreEngine& engine, std::int64_t id) {
  CoreEngine::Worker& w = *engine.worker_;
  const auto it = w.timers.find(id);
  if (it == w.timers.end()) return; // cleared
  // Taken out of the table before the call: a timer fires once, and the callback may itself set or
  // clear timers, which would change the table under the iterator. The local value holds the
  // function while it runs.
  const ScriptValue callback = std::move(it->second);
  w.timers.erase(it);
  ScriptContext& s = *w.script;
  // Deals with an error left by earlier work first, so that it is not reported below as this
  // timer's.
  engine.noteEarlierError();
  if (JSValueIsObject(s.ref(), callback.get()) && JSObjectIsFunction(s.ref(), JSObjectRef(callback.get()))) {
    s.call(JSObjectRef(callback.get()), nullptr, {});
  } else {
    // Recorded like a thrown error, so the one check below logs both cases.
    s.lastError = QStringLiteral("TypeError: a timer's callback is not a function");
  }
  // No caller waits for a timer, so its error ends in the log.
  if (const auto error = s.takeError()) coreLog(QStringLiteral("timer: ") + *error);
}

JSValueRef CoreHost::clearTimeout(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                                  JSValueRef* exception) {
  const auto engine = engineOf(ctx);
  if (!engine) return JSValueMakeUndefined(ctx);
  const double id = JSValueToNumber(ctx, argument(ctx, count, args, 0), exception);
  // A call without an argument arrives as NaN, which has no integer value; it clears nothing.
  if (*exception || !std::isfinite(id)) return JSValueMakeUndefined(ctx);
  const auto key = std::int64_t(id);
  // The queue is asked to cancel only if the table still held the id. A timer that has fired, or
  // is clearing itself from its own callback, is already out of the table.
  if (engine->worker_->timers.erase(key) > 0) engine->queue_.cancel(key);
  return JSValueMakeUndefined(ctx);
}

// Takes the font first and the text second, and answers with the text's width. Each conversion can
// throw, so the function stops at the first failure and leaves that exception for the script.
JSValueRef CoreHost::measure(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                             JSValueRef* exception) {
  const auto engine = engineOf(ctx);
  if (!engine) return JSValueMakeUndefined(ctx);
  const auto font = Script::stringOf(ctx, argument(ctx, count, args, 0), exception);
  if (!font) return JSValueMakeUndefined(ctx);
  const auto text = Script::stringOf(ctx, argument(ctx, count, args, 1), exception);
  if (!text) return JSValueMakeUndefined(ctx);
  return JSValueMakeNumber(ctx, engine->worker_->measure.width(*font, *text));
}

// An argument that holds no bytes gives the empty string, not an exception.
JSValueRef CoreHost::cp949(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[], JSValueRef*) {
  const auto bytes = Script::bytesOf(ctx, argument(ctx, count, args, 0));
  return makeString(ctx, bytes ? decodeCp949(*bytes) : QString());
}

JSValueRef CoreHost::utf8(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[], JSValueRef*) {
  const auto bytes = Script::bytesOf(ctx, argument(ctx, count, args, 0));
  if (!bytes) return makeString(ctx, QString());
  // ASCII without NUL, as most answers and model files are: made from the bytes themselves, the
  // engine keeps the text one byte a character, and so does every piece the script cuts of it.
  const bool ascii = std::all_of(bytes->cbegin(), bytes->cend(), [](char c) { return c > 0; });
  // JSStringCreateWithUTF8CString stops at the first NUL, so bytes containing one must take this
  // path, which goes by length.
  if (!ascii) return makeString(ctx, decodeUtf8(*bytes));
  JSStringRef text = JSStringCreateWithUTF8CString(bytes->constData()); // QByteArray ends in NUL
  JSValueRef value = JSValueMakeString(ctx, text);
  // The value keeps its own hold on the string, so the reference from the create call is given up
  // here.
  JSStringRelease(text);
  return value;
}

// Answers with a plain array of numbers from 0 to 255. A failing random source becomes a script
// exception, so the script never receives the unfilled bytes.
JSValueRef CoreHost::random(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                            JSValueRef* exception) {
  const double asked = JSValueToNumber(ctx, argument(ctx, count, args, 0), exception);
  if (*exception) return JSValueMakeUndefined(ctx);
  // Fractions round down, so 3.9 asks for 3; zero, negatives and NaN fail the comparison and give
  // an empty array. Capping before the cast keeps even infinity in range.
  const size_t n = asked >= 1 ? size_t(std::min(std::floor(asked), 65536.0)) : 0;
  std::vector<unsigned char> bytes(n);
  if (n > 0 && !secureRandom(bytes.data(), n)) return throwError(ctx, QStringLiteral("secure random source failed"), exception);
  std::vector<JSValueRef> values(n);
  for (size_t i = 0; i < n; ++i) values[i] = JSValueMakeNumber(ctx, bytes[i]);
  return JSObjectMakeArray(ctx, n, values.data(), exception);
}

// Marks the worker's initialisation as done; if the engine is already gone there is no state left
// to set.
JSValueRef CoreHost::initFulfilled(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
  if (const auto engine = engineOf(ctx)) engine->worker_->init = CoreEngine::Worker::Init::Done;
  return JSValueMakeUndefined(ctx);
}

JSValueRef CoreHost::initRejected(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t count, const JSValueRef args[],
                                  JSValueRef*) {
  const auto engine = engineOf(ctx);
  if (!engine) return JSValueMakeUndefined(ctx);
  // Turning the reason into text can throw as well. That second exception is dropped here, and the
  // error text falls back to "init".
  JSValueRef ignored = nullptr;
  const auto text = Script::stringOf(ctx, argument(ctx, count, args, 0), &ignored);
  engine->worker_->init = CoreEngine::Worker::Init::Failed;
  engine->worker_->initError = text.value_or(QStringLiteral("init"));
  return JSValueMakeUndefined(ctx);
}

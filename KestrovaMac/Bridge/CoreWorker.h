#pragma once
// The engine's state that lives on its worker thread: the script context and what the native
// callbacks keep. Private to the engine's own sources.
#include "CoreEngine.h"
#include "ScriptContext.h"
#include "TextMeasure.h"

#include <cstddef>
#include <map>
#include <memory>

struct CoreEngine::Worker {
  // The context's host data points here: callbacks and timers reach the engine weakly.
  std::weak_ptr<CoreEngine> self;
  // Declared before the values it protects, so that it is released after them.
  std::unique_ptr<ScriptContext> script;
  std::map<std::int64_t, ScriptValue> timers; // pending script timers by id
  std::int64_t nextTimer = 1;
  TextMeasure measure;

  // The outcome of the core's init promise during boot.
  enum class Init { Pending, Done, Failed };
  Init init = Init::Pending;
  QString initError;
};

// The native callbacks and the other script-facing functions of the engine.
struct CoreHost {
  using Callback = JSValueRef (*)(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef log(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef timeout(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef clearTimeout(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef measure(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef cp949(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef utf8(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef random(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef initFulfilled(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef initRejected(JSContextRef, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  // A timer's job: runs the callback once unless it was cleared, logging what it throws.
  static void fire(CoreEngine& engine, std::int64_t id);
};

// Decodes code page 949 (Korean); bytes that are not valid in it are decoded as UTF-8 with
// U+FFFD for each bad sequence.
QString decodeCp949(const QByteArray& bytes);
// The prelude's TextDecoder: UTF-8 with U+FFFD for each byte that starts no whole, shortest,
// in-range sequence (a byte-order mark is kept).
QString decodeUtf8(const QByteArray& bytes);

// Fills the buffer from the system's secure random source; false when the source fails.
bool secureRandom(void* buffer, std::size_t length);
// Writes "[core] <line>" to the log.
void coreLog(const QString& line);

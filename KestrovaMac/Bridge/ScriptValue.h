#pragma once
// Small helpers over the JavaScriptCore C API: strings, protected values, byte arrays and the
// repair of JSON text. Everything that takes a context must run on that context's thread.
#include <JavaScriptCore/JavaScript.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace Script {

// A JSC string made from a QString (UTF-16, so embedded NULs and lone surrogates survive).
class String {
public:
  explicit String(const QString& text);
  ~String();
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  JSStringRef get() const { return ref_; }
  operator JSStringRef() const { return ref_; }

private:
  JSStringRef ref_;
};

QString toQString(JSStringRef string);

// The script's own string conversion of a value; none when it throws (the exception goes to
// *exception).
std::optional<QString> stringOf(JSContextRef ctx, JSValueRef value, JSValueRef* exception);

// A Uint8Array over a native copy of data (one copy; freed when the script collects the array).
JSObjectRef bytes(JSContextRef ctx, const QByteArray& data, JSValueRef* exception);
// The bytes of a typed array as they lie in memory (any element type, its byte offset and byte
// length); none for anything that is not a view over a buffer.
std::optional<QByteArray> bytesOf(JSContextRef ctx, JSValueRef value);

// JSON text with every lone-surrogate escape ("\ud800" without a low escape behind it, or a low
// one on its own) replaced by "\ufffd", so that a strict JSON parser takes it.
QString wellFormed(const QString& text);

} // namespace Script

// A script value kept alive against the collector for as long as this holder lives. Made,
// copied and destroyed only on the context's thread, while the context lives.
class ScriptValue {
public:
  ScriptValue() = default;
  ScriptValue(JSContextRef ctx, JSValueRef value);
  ScriptValue(const ScriptValue& other);
  ScriptValue(ScriptValue&& other) noexcept;
  ScriptValue& operator=(ScriptValue other) noexcept;
  ~ScriptValue();

  JSValueRef get() const { return value_; }
  JSContextRef context() const { return ctx_; }
  explicit operator bool() const { return value_ != nullptr; }

private:
  JSContextRef ctx_ = nullptr;
  JSValueRef value_ = nullptr;
};

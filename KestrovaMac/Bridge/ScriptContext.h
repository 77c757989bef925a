#pragma once
// The one layer through which the engine evaluates scripts and calls into them. The C API has
// no exception handler, so every evaluation, call and conversion here passes an exception
// out-parameter and records what was thrown in lastError, replacing what was there. Nothing else
// keeps a record of an exception. Used only on the thread that made the context.
#include "ScriptValue.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

class ScriptContext {
public:
  // A context with a virtual machine of its own, named for the script inspector. Native callbacks
  // get hostData back with hostData(ctx) while the context lives.
  ScriptContext(const QString& name, void* hostData);
  ~ScriptContext();
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  JSGlobalContextRef ref() const { return ctx_; }
  JSObjectRef global() const;
  static void* hostData(JSContextRef ctx);

  // The string form of the latest script exception that nobody has claimed yet.
  std::optional<QString> lastError;
  // Claims lastError: answers it and clears it.
  std::optional<QString> takeError();
  // Records a thrown value (its string form; none when it has none).
  void record(JSValueRef exception);

  // Each answers null when the script threw.
  JSValueRef evaluate(const QString& script, const QString& sourceURL = {});
  JSValueRef call(JSObjectRef function, JSObjectRef self, const std::vector<JSValueRef>& args);
  JSValueRef property(JSValueRef object, const QString& name);
  bool setProperty(JSObjectRef object, const QString& name, JSValueRef value);
  // receiver[name](...args) with the receiver as `this`. A receiver that is not an object, or a
  // member that is not a function, raises a TypeError that names them by `what`.
  JSValueRef callMethod(JSValueRef receiver, const QString& name, const std::vector<JSValueRef>& args,
                        const QString& what);

  // The script's own string conversion; none when it throws.
  std::optional<QString> string(JSValueRef value);
  // The string form of an answer, with lone-surrogate escapes of JSON text repaired.
  std::optional<QString> text(JSValueRef value);
  bool truthy(JSValueRef value) const;
  bool isNullish(JSValueRef value) const;

  // A Uint8Array over a native copy of data.
  JSValueRef bytes(const QByteArray& data);
  std::optional<QByteArray> bytesOf(JSValueRef value) const;
  // A JSON value as the script value it stands for (strings, numbers, booleans, null, arrays,
  // plain objects).
  JSValueRef fromJSON(const nlohmann::json& value);
  // Parses JSON text without evaluating it; null when the text is not JSON.
  JSValueRef parseJSON(const QString& text);
  JSValueRef string(const QString& text) const;

  // Collects, at once, the young garbage: what was made since the last collection and is no
  // longer held. Cheap after one large call (only the living young values are marked).
  void collectYoung();

private:
  JSContextGroupRef group_ = nullptr;
  JSGlobalContextRef ctx_ = nullptr;
};

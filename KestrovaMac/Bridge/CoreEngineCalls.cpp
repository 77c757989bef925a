// The call convention: one job per call on the engine's worker, a method of KestrovaCore or of
// one of its groups called with converted arguments, the check for a script exception, and the
// answer taken as text, bytes or truth.
#include "CoreWorker.h"

void CoreEngine::noteEarlierError() {
  if (!worker_->script) return;
  if (const auto error = script().takeError()) coreLog(QStringLiteral("an earlier error, not this call's: ") + *error);
}

void CoreEngine::drop(const QString& label) {
  if (const auto error = script().takeError()) coreLog(label + QStringLiteral(": ") + *error);
}

JSValueRef CoreEngine::callCore(const QString& group, const QString& op, const CoreArgs& args) {
  ScriptContext& s = script();
  // Held protected while the rest are made: a large array may start a collection.
  std::vector<ScriptValue> held;
  held.reserve(args.size());
  for (const CoreArg& arg : args) {
    JSValueRef value = std::visit(
        [&s](const auto& v) -> JSValueRef {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, nlohmann::json>) {
            return s.fromJSON(v);
          } else if constexpr (std::is_same_v<V, QByteArray>) {
            return s.bytes(v);
          } else {
            return v.get();
          }
        },
        arg.value());
    held.emplace_back(s.ref(), value ? value : JSValueMakeUndefined(s.ref()));
  }
  std::vector<JSValueRef> values;
  values.reserve(held.size());
  for (const auto& v : held) values.push_back(v.get());

  const QString coreName = QStringLiteral("KestrovaCore");
  // Looked up afresh on every call: the engine keeps no reference to the core object.
  JSValueRef receiver = s.property(s.global(), coreName);
  QString what = coreName;
  if (!group.isEmpty()) {
    what += QLatin1Char('.') + group;
    if (!receiver || !JSValueIsObject(s.ref(), receiver)) {
      s.lastError = QStringLiteral("TypeError: %1 is not an object").arg(coreName);
      return nullptr;
    }
    receiver = s.property(receiver, group);
    if (!receiver) return nullptr;
  }
  return s.callMethod(receiver, op, values, what + QLatin1Char('.') + op);
}

QByteArray CoreEngine::callForText(const QString& op, const CoreArgs& args) {
  ScriptContext& s = script();
  JSValueRef answer = callCore(QString(), op, args);
  if (auto error = s.takeError()) throw Failure::script(*error);
  if (!answer) throw Failure::script(op);
  // A large answer may come as the UTF-8 bytes the core wrote.
  if (auto bytes = s.bytesOf(answer)) return *std::move(bytes);
  const auto text = s.text(answer);
  if (!text) throw Failure::script(op);
  return text->toUtf8();
}

std::optional<QByteArray> CoreEngine::syncText(const QString& group, const QString& op, const CoreArgs& args) {
  ScriptContext& s = script();
  const QString label = group.isEmpty() ? op : group + QLatin1Char('.') + op;
  JSValueRef answer = callCore(group, op, args);
  if (s.lastError || s.isNullish(answer)) {
    drop(label);
    return std::nullopt;
  }
  const auto text = s.text(answer);
  if (!text) {
    drop(label);
    return std::nullopt;
  }
  return text->toUtf8();
}

std::optional<QByteArray> CoreEngine::groupText(const QString& group, const QString& op, const CoreArgs& args) {
  ScriptContext& s = script();
  JSValueRef answer = callCore(group, op, args);
  if (auto error = s.takeError()) throw Failure::script(*error);
  if (s.isNullish(answer)) return std::nullopt;
  // A large answer may come as the UTF-8 bytes the core wrote.
  if (auto bytes = s.bytesOf(answer)) return bytes;
  const auto text = s.text(answer);
  if (!text) return std::nullopt;
  return text->toUtf8();
}

QCoro::Task<std::optional<QByteArray>> CoreEngine::group(QString group, QString op, CoreArgs args) {
  return onQueue([this, group = std::move(group), op = std::move(op), args = std::move(args)] {
    return groupText(group, op, args);
  });
}

QCoro::Task<std::optional<QByteArray>> CoreEngine::groupOnFile(QString group, QString op, CoreArgs args) {
  return onQueue([this, group = std::move(group), op = std::move(op), args = std::move(args)] {
    // Collected after a failure too: the copies were made all the same.
    struct Collect {
      ScriptContext& s;
      ~Collect() { s.collectYoung(); }
    } collect{script()};
    return groupText(group, op, args);
  });
}

QCoro::Task<bool> CoreEngine::has(QString needs) {
  return onQueue([this, needs = std::move(needs)] {
    ScriptContext& s = script();
    JSValueRef answer = callCore(QString(), QStringLiteral("has"), {needs});
    if (auto error = s.takeError()) throw Failure::script(*error);
    return s.truthy(answer);
  });
}

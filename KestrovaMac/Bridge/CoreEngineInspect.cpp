// Looking at the model without changing it: the inspector, the model tree, find, the forms group's
// synchronous questions, the column editor and the relationship sheet.
#include "CoreWorker.h"

std::optional<QByteArray> CoreEngine::callForNullable(const QString& op, const CoreArgs& args) {
  ScriptContext& s = script();
  JSValueRef answer = callCore(QString(), op, args);
  if (auto error = s.takeError()) throw Failure::script(*error);
  // Only null means "nothing to show"; undefined goes on as its text and fails to decode.
  if (!answer || JSValueIsNull(s.ref(), answer)) return std::nullopt;
  const auto text = s.text(answer);
  if (!text) return std::nullopt;
  return text->toUtf8();
}

QCoro::Task<CoreEngine::Inspected> CoreEngine::inspect(std::optional<QString> node, std::optional<QString> diagram,
                                                       std::optional<QString> shape) {
  return json<Inspected>(QStringLiteral("inspect"), {node, diagram, shape});
}

QCoro::Task<QList<CoreEngine::TreeRow>> CoreEngine::children(std::optional<QString> key) {
  return json<QList<TreeRow>>(QStringLiteral("children"), {key});
}

QCoro::Task<QList<QString>> CoreEngine::expanded() { return json<QList<QString>>(QStringLiteral("expanded")); }

QCoro::Task<CoreEngine::Found> CoreEngine::find(QString query) {
  return json<Found>(QStringLiteral("find"), {std::move(query)});
}

std::optional<JSONValue> CoreEngine::formsNow(const QString& method, const CoreArgs& args,
                                             std::chrono::milliseconds within) {
  const auto text = sync<QByteArray>(QStringLiteral("forms"), method, args, within);
  if (!text) return std::nullopt;
  // Only an object or an array counts; a bare value or text that is not JSON is no answer, and
  // nothing is logged for it.
  const nlohmann::json parsed = nlohmann::json::parse(text->constBegin(), text->constEnd(), nullptr, false);
  if (!parsed.is_object() && !parsed.is_array()) return std::nullopt;
  return JSONValue::decode(parsed);
}

QCoro::Task<std::optional<CoreEngine::Columns>> CoreEngine::columns(QString table) {
  return onQueue([this, table = std::move(table)]() -> std::optional<Columns> {
    const auto text = callForNullable(QStringLiteral("columns"), {table});
    if (!text) return std::nullopt;
    return CoreRecord::decodeText<Columns>(*text);
  });
}

QCoro::Task<std::optional<CoreEngine::FkSpec>> CoreEngine::fkSpec(std::optional<QString> diagram, QString id) {
  auto job = onQueue([this, diagram = std::move(diagram), id = std::move(id)] {
    return callForNullable(QStringLiteral("fkSpec"), {diagram, id});
  });
  const std::optional<QByteArray> text = co_await job;
  // Decoded here, on the caller's thread, not on the engine's worker.
  if (!text) co_return std::nullopt;
  co_return CoreRecord::decodeText<FkSpec>(*text);
}

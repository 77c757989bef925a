// Delete plans, the comparison with a past revision and the model check: the core decides, the
// caller carries the plan out one edit at a time.
#include "CoreWorker.h"
#include "JSONWriter.h"

QCoro::Task<CoreEngine::DeletePlan> CoreEngine::deletePlan(QString diagram, QList<QString> shapes) {
  nlohmann::json ids = nlohmann::json::array();
  for (const QString& id : shapes) ids.push_back(id.toStdString());
  const QString text = QString::fromUtf8(JSONWriter::write(ids));
  auto planned = json<DeletePlan>(QStringLiteral("deletePlan"), {std::move(diagram), text});
  co_return co_await planned;
}

QCoro::Task<CoreEngine::DiagramDeletePlan> CoreEngine::diagramDeletePlan(QString diagram, bool elements) {
  return json<DiagramDeletePlan>(QStringLiteral("diagramDeletePlan"), {std::move(diagram), elements});
}

QCoro::Task<void> CoreEngine::compare(std::optional<QByteArray> revision) {
  return onQueue([this, revision = std::move(revision)] {
    ScriptContext& s = script();
    // Whatever the core answers is of no use here; only an exception fails.
    callCore(QString(), QStringLiteral("compare"), {revision});
    if (auto error = s.takeError()) throw Failure::script(*error);
  });
}

QCoro::Task<std::optional<CoreEngine::CompareCounts>> CoreEngine::compareCounts(QString diagram) {
  return onQueue([this, diagram = std::move(diagram)]() -> std::optional<CompareCounts> {
    ScriptContext& s = script();
    JSValueRef answer = callCore(QString(), QStringLiteral("compareCounts"), {diagram});
    if (auto error = s.takeError()) throw Failure::script(*error);
    if (!answer) return std::nullopt;
    const auto text = s.text(answer);
    if (!text) return std::nullopt;
    return CompareCounts::from(CoreRecord::parse(text->toUtf8()));
  });
}

QCoro::Task<QString> CoreEngine::check() {
  return onQueue([this] { return QString::fromUtf8(callForText(QStringLiteral("check"), {})); });
}

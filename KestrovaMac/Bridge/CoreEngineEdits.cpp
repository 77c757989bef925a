// Edits through the core: the body for the server, the server's answers and other members'
// changes applied in revision order, and undo or redo steps from the core's own history.
#include "CoreWorker.h"
#include "JSONWriter.h"

QCoro::Task<QByteArray> CoreEngine::opBody(QString op, EditArgs args) {
  // Written before any queue work, so that arguments the writer refuses never reach the core.
  const QString text = QString::fromUtf8(JSONWriter::write(nlohmann::json(std::move(args))));
  auto job = onQueue([this, op = std::move(op), text] {
    return callForText(QStringLiteral("opBody"), {op, text, clientId_});
  });
  co_return co_await job;
}

QCoro::Task<CoreEngine::Applied> CoreEngine::applied(QString op, QByteArray bytes) {
  // Bad UTF-8 becomes U+FFFD: the core decides what to make of such an answer.
  return json<Applied>(std::move(op), {QString::fromUtf8(bytes)});
}

QCoro::Task<CoreEngine::Applied> CoreEngine::applyAnswer(QByteArray answer) {
  return applied(QStringLiteral("applyAnswer"), std::move(answer));
}

QCoro::Task<CoreEngine::Applied> CoreEngine::applyRemote(QByteArray change) {
  return applied(QStringLiteral("applyRemote"), std::move(change));
}

QCoro::Task<CoreEngine::Applied> CoreEngine::adopt(QByteArray answer) {
  return applied(QStringLiteral("adopt"), std::move(answer));
}

QCoro::Task<std::optional<CoreEngine::Stepped>> CoreEngine::stepBack(bool forward, std::int64_t revision) {
  return onQueue([this, forward, revision]() -> std::optional<Stepped> {
    const auto text = callForNullable(QStringLiteral("stepBack"), {forward, revision, clientId_});
    if (!text) return std::nullopt;
    return CoreRecord::decodeText<Stepped>(*text);
  });
}

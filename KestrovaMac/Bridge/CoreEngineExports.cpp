// Documents made by the core: SQL and its colouring, OpenAPI, and the exporter's runs.
#include "CoreWorker.h"
#include "JSONWriter.h"

#include "KestrovaServer/Words.h"

#include <QCoro/QCoroTimer>

#include <chrono>

// The answer must come as bytes: a null answer, or one that bytesOf can't read, fails with the op
// name as its message. The script error is taken first, so an exception keeps its own text.
QCoro::Task<QList<qint32>> CoreEngine::sqlTokens(QString text) {
  return onQueue([this, text = std::move(text)] {
    ScriptContext& s = script();
    const QString op = QStringLiteral("sqlTokens");
    JSValueRef answer = callCore(QString(), op, {text});
    if (auto error = s.takeError()) throw Failure::script(*error);
    // One typed array, copied once: the tokens of a long script are never JSON.
    const auto bytes = answer ? s.bytesOf(answer) : std::nullopt;
    if (!bytes) throw Failure::script(op);
    return CoreRecord::int32s(*bytes);
  });
}

QCoro::Task<QString> CoreEngine::sql(std::optional<QString> diagram, QString dialect, bool quoteAll, bool crud,
                                     QString binds) {
  auto job = onQueue([this, diagram = std::move(diagram), dialect = std::move(dialect), quoteAll, crud,
                      binds = std::move(binds)] {
    return callForText(QStringLiteral("sql"), {diagram, dialect, quoteAll, crud, binds});
  });
  // The worker's job yields UTF-8 from either form callForText accepts, bytes or a script string;
  // it becomes a QString only after the job is done.
  const QByteArray text = co_await job;
  co_return QString::fromUtf8(text);
}

QCoro::Task<CoreEngine::ColouredSql> CoreEngine::colouredSql(std::optional<QString> diagram, QString dialect,
                                                              bool quoteAll, bool crud, QString binds) {
  return onQueue([this, diagram = std::move(diagram), dialect = std::move(dialect), quoteAll, crud,
                  binds = std::move(binds)] {
    ScriptContext& s = script();
    const QString op = QStringLiteral("colouredSql");
    JSValueRef answer = callCore(QString(), op, {diagram, dialect, quoteAll, crud, binds});
    if (auto error = s.takeError()) throw Failure::script(*error);
    // Checked before the two lookups below, which need an object to read from. Null, undefined and
    // plain values such as a string all fail here.
    if (s.isNullish(answer) || !JSValueIsObject(s.ref(), answer)) throw Failure::script(op);
    // Two typed arrays, each copied once: neither the text nor its tokens are ever JSON.
    const auto text = s.bytesOf(s.property(answer, QStringLiteral("text")));
    const auto tokens = s.bytesOf(s.property(answer, QStringLiteral("tokens")));
    // Text and tokens stand or fail together, so a caller never gets the SQL without its
    // colouring.
    if (!text || !tokens) throw Failure::script(op);
    return ColouredSql{QString::fromUtf8(*text), CoreRecord::int32s(*tokens)};
  });
}

QCoro::Task<CoreEngine::OpenApi> CoreEngine::openapi(std::optional<QString> diagram, bool json) {
  // The bool parameter hides the member template of the same name, so the call needs this->.
  return this->json<OpenApi>(QStringLiteral("openapi"), {std::move(diagram), json});
}

QCoro::Task<CoreEngine::Exported> CoreEngine::exportDocument(QString kind, std::optional<QString> diagram,
                                                             QMap<QString, QString> docs, QString name,
                                                             ExportPace pace) {
  // Starts as an object, not a null value, so that empty docs are written as {}.
  nlohmann::json described = nlohmann::json::object();
  for (auto it = docs.cbegin(); it != docs.cend(); ++it) described[it.key().toStdString()] = it.value().toStdString();
  const QString docsText = QString::fromUtf8(JSONWriter::write(described));
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double ms = std::chrono::duration<double, std::milli>(now).count();
  const QString exporter = QStringLiteral("exporter");

  // The answer to start is not read, but an exception in it ends the export here. The run's state
  // stays in the core between calls, and next carries no handle to it.
  auto started = group(exporter, QStringLiteral("start"), {kind, diagram, docsText, name, ms});
  co_await started;
  const QString failed = L(QStringLiteral("내보내지 못했습니다: {0}"), kind);
  // Each next is a job of its own, so the worker is free for other calls during the sleep. With
  // pace.polls at 3, next is asked at polls 0, 1 and 2, and the sleep after the third wait answer
  // ends in the failure.
  for (int polls = 0;; ++polls) {
    auto asked = group(exporter, QStringLiteral("next"));
    const std::optional<QByteArray> answer = co_await asked;
    if (!answer) throw Failure::script(failed);
    const nlohmann::json object = CoreRecord::parse(*answer);
    if (!object.is_object()) throw Failure::script(failed);
    // Tested before wait, so an answer with both keys fails at once. An error that is not a string
    // is passed over.
    if (const auto error = object.find("error"); error != object.end() && error->is_string())
      throw Failure::script(CoreRecord::Field::asText(*error, "error"));
    // Only the presence of wait counts, not its value: {"wait":false} still means another round,
    // and an object without the key is the finished document.
    if (!object.contains("wait")) co_return Exported::of(object, kind);
    co_await QCoro::sleepFor(pace.interval);
    if (polls == pace.polls - 1) throw Failure::script(failed);
  }
}

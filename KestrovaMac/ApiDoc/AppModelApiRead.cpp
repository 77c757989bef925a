/*
 * Fetches the YAML, the page model, the line map and the colour tokens from the core, each as a
 * coroutine of the same shape: take the engine, build the arguments, await ask(), decode the
 * bytes. A missing engine, a failed call or an empty answer ends in an empty result and not in an
 * exception. The model is used only before the first co_await, and the shared engine pointer is
 * held across it.
 */
#include "ApiDoc/AppModelApi.h"

#include "ApiDoc/YamlTokens.h"

namespace AppModelApi {

namespace {

// One call of the core's "imports" group: its answer bytes, none without an engine, without an
// answer or when the call failed (the reads never show a core failure).
QCoro::Task<std::optional<QByteArray>> ask(std::shared_ptr<CoreEngine> engine, QString op, CoreArgs args) {
  if (!engine) co_return std::nullopt;
  const QString group = QStringLiteral("imports");
  try {
    auto call = engine->group(group, std::move(op), std::move(args));
    // Awaited inside the try, so that a failure during the call is caught as well as one while
    // starting it.
    co_return co_await call;
  } catch (...) {
  }
  co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> apiDocText(AppModel& model) {
  const auto engine = model.engine();
  const auto diagram = model.diagramId();
  if (!engine || !diagram) co_return std::nullopt;
  CoreArgs args{CoreArg(*diagram)};
  auto call = ask(engine, QStringLiteral("apiDocText"), std::move(args));
  const std::optional<QByteArray> answer = co_await call;
  if (!answer) co_return std::nullopt;
  co_return QString::fromUtf8(*answer);
}

QCoro::Task<ApiDocRead> apiDocRead(AppModel& model, QString text) {
  const auto engine = model.engine();
  if (!engine) co_return ApiDocRead{};
  CoreArgs args{CoreArg(text)};
  auto call = ask(engine, QStringLiteral("apiDocModel"), std::move(args));
  const std::optional<QByteArray> answer = co_await call;
  // The optional is passed on as it is, so the decoder also decides what a missing answer gives.
  co_return ApiDocModel::read(answer);
}

QCoro::Task<QList<ApiDocLine>> apiDocLines(AppModel& model, QString text) {
  const auto engine = model.engine();
  if (!engine) co_return QList<ApiDocLine>{};
  CoreArgs args{CoreArg(text)};
  auto call = ask(engine, QStringLiteral("apiDocLines"), std::move(args));
  const std::optional<QByteArray> answer = co_await call;
  if (!answer) co_return QList<ApiDocLine>{};
  // Bytes that cannot be decoded give the same empty list as no answer.
  co_return ApiDocLine::decode(*answer).value_or(QList<ApiDocLine>{});
}

QCoro::Task<QList<qint32>> yamlTokens(AppModel& model, QString text) {
  const auto engine = model.engine();
  if (!engine) co_return QList<qint32>{};
  CoreArgs args{CoreArg(text), CoreArg("yaml")};
  auto call = ask(engine, QStringLiteral("codeTokens"), std::move(args));
  const std::optional<QByteArray> answer = co_await call;
  co_return YamlTokens::decode(answer);
}

} // namespace AppModelApi

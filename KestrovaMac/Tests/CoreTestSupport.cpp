/*
 * Implements the test helpers that touch shared state: the process-wide Qt message handler with
 * the list it fills, and the bundle root. Engine helpers turn asynchronous calls into blocking
 * ones through wait(), and eval() folds results and failures into one string. stub() and seen()
 * build on it, passing recorded arguments through KestrovaCore.seen.
 */
#include "CoreTestSupport.h"

#include <QMutexLocker>

namespace CoreTest {

namespace {
QMutex logLock;
QStringList logLines;
} // namespace

LogCapture::LogCapture() {
  QMutexLocker hold(&logLock);
  // The list is shared by all captures, so constructing one discards lines an earlier one still
  // holds.
  logLines.clear();
  previous_ = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture() { qInstallMessageHandler(previous_); }

void LogCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtInfoMsg) return;
  QMutexLocker hold(&logLock);
  logLines.push_back(message);
}

QStringList LogCapture::lines() const {
  QMutexLocker hold(&logLock);
  return logLines;
}

QStringList LogCapture::take() {
  QMutexLocker hold(&logLock);
  return std::exchange(logLines, {});
}

Outcome<std::shared_ptr<CoreEngine>> startAt(const QString& root, CoreEngine::Setup setup) {
  ::Bundle::setRoot(root);
  auto out = wait(CoreEngine::start(std::move(setup)));
  ::Bundle::setRoot(QString());
  // The root is global, so it is reset only after wait() has seen the start finish or fail.
  return out;
}

QString eval(CoreEngine& engine, const QString& script) {
  auto out = wait(engine.evaluateForTest(script));
  if (const auto f = out.failure()) return QStringLiteral("threw: ") + f->text();
  return out.value.value_or(QStringLiteral("<no value>"));
}

void stub(CoreEngine& engine, const QString& path, const QString& answer) {
  const QString script = QStringLiteral(R"js(
    KestrovaCore.seen = null;
    %1 = function () {
      KestrovaCore.seen = JSON.stringify(Array.prototype.map.call(arguments, function (v) {
        if (v === undefined) return '<undefined>';
        if (ArrayBuffer.isView(v)) return { bytes: Array.prototype.slice.call(v) };
        return v;
      }));
      return (%2);
    };
    'ok')js");
  // One arg() call fills both places, so a "%1" inside answer stays as written.
  const QString out = eval(engine, script.arg(path, answer));
  if (out != QLatin1String("ok")) qFatal("stub %s: %s", qPrintable(path), qPrintable(out));
}

nlohmann::json seen(CoreEngine& engine) {
  const QString text = eval(engine, QStringLiteral("String(KestrovaCore.seen)"));
  if (text == QLatin1String("null")) return nullptr;
  return nlohmann::json::parse(text.toStdString());
}

} // namespace CoreTest

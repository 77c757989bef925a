#include "CoreTestSupport.h"

#include <QMutexLocker>

namespace CoreTest {

namespace {
QMutex logLock;
QStringList logLines;
} // namespace

LogCapture::LogCapture() {
  QMutexLocker hold(&logLock);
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
  return out;
}

QString eval(CoreEngine& engine, const QString& script) {
  auto out = wait(engine.evaluateForTest(script));
  if (const auto f = out.failure()) return QStringLiteral("threw: ") + f->text();
  return out.value.value_or(QStringLiteral("<no value>"));
}

} // namespace CoreTest

#pragma once
// Helpers shared by the core bridge tests: awaiting tasks that may throw, fixture bundles, and a
// capture of the "[core]" log.
#include "CoreEngine.h"

#include "KestrovaServer/Bundle.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace CoreTest {

// QCoro::waitFor of QCoro 0.8 never returns when the task throws, so the error is caught inside
// the awaited coroutine and handed back as a value.
template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;

  // The failure, or none when the task succeeded or threw something else.
  std::optional<CoreEngine::Failure> failure() const {
    if (!error) return std::nullopt;
    try {
      std::rethrow_exception(error);
    } catch (const CoreEngine::Failure& f) {
      return f;
    } catch (...) {
      return std::nullopt;
    }
  }
  bool threwDecodeError() const {
    if (!error) return false;
    try {
      std::rethrow_exception(error);
    } catch (const CoreEngine::DecodeError&) {
      return true;
    } catch (...) {
      return false;
    }
  }
};

template <class T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
  Outcome<T> out;
  try {
    out.value = co_await task;
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

template <class T>
Outcome<T> wait(QCoro::Task<T>&& task) {
  return QCoro::waitFor(capture(std::move(task)));
}

inline QString fixture(const QString& name) {
  return QStringLiteral(KESTROVA_TEST_SOURCE_DIR "/fixtures/") + name;
}

// A bundle folder written at run time: a core script and the two modules, each optional.
class TempBundle {
public:
  struct Files {
    std::optional<QByteArray> core;
    std::optional<QByteArray> sql = QByteArray("\0asm\1\0\0\0", 8);
    std::optional<QByteArray> module = QByteArray("\0asm\1\0\0\0", 8);
  };
  explicit TempBundle(const Files& files) {
    write(QStringLiteral("kestrova-core.js"), files.core);
    write(QStringLiteral("sql-wasm.wasm"), files.sql);
    write(QStringLiteral("kestrova_core.wasm"), files.module);
  }
  QString path() const { return dir_.path(); }

private:
  void write(const QString& name, const std::optional<QByteArray>& bytes) {
    if (!bytes) return;
    QFile f(QDir(dir_.path()).filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(*bytes);
  }
  QTemporaryDir dir_;
};

// Collects the info lines of the log while it lives.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  QStringList lines() const;
  QStringList take();

private:
  static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
  QtMessageHandler previous_;
};

// Starts an engine on the bundle at root; answers the failure when it does not start.
Outcome<std::shared_ptr<CoreEngine>> startAt(const QString& root, CoreEngine::Setup setup = {QStringLiteral("ko"), std::nullopt});

// Evaluates a script in the engine's context and answers its string form (or "threw: <text>").
QString eval(CoreEngine& engine, const QString& script);

} // namespace CoreTest

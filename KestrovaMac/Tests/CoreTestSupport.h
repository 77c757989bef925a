#pragma once
// Helpers shared by the core bridge tests: awaiting tasks that may throw, fixture bundles, and a
// capture of the "[core]" log.
#include "Bridge/CoreEngine.h"

#include "KestrovaServer/Bundle.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>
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

// Tasks without a result: the value is true when the task finished without an error.
inline QCoro::Task<Outcome<bool>> captureVoid(QCoro::Task<void> task) {
  Outcome<bool> out;
  try {
    co_await task;
    out.value = true;
  } catch (...) {
    out.error = std::current_exception();
  }
  co_return out;
}

inline Outcome<bool> wait(QCoro::Task<void>&& task) { return QCoro::waitFor(captureVoid(std::move(task))); }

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

// Replaces the core method at `path` (such as "KestrovaCore.inspect" or "KestrovaCore.forms.menu")
// with one that records its arguments and answers the script expression `answer`.
void stub(CoreEngine& engine, const QString& path, const QString& answer);
// The arguments that the last stubbed call got, as JSON (typed arrays as {"bytes": [...]},
// undefined as "<undefined>"); null when no stub was called since the last stub().
nlohmann::json seen(CoreEngine& engine);

// An engine started on the fake core of the fixtures, with its log captured.
class FakeCore : public ::testing::Test {
protected:
  void SetUp() override {
    auto out = startAt(fixture(QStringLiteral("fake-core")));
    ASSERT_TRUE(out.value.has_value()) << (out.failure() ? out.failure()->description().toStdString() : "");
    engine_ = *out.value;
  }
  CoreEngine& engine() { return *engine_; }

  std::shared_ptr<CoreEngine> engine_;
  LogCapture log;
};

// A core written by the test: `standInCore(methods, groups)` makes a script whose methods (names,
// or "group.name" for a group's) answer what the test puts in `answers[name]` (a value, or a
// function of the arguments) and log every call with its arguments.
inline QByteArray standInCore(const QStringList& methods, const QString& extra = {}) {
  QString script = QStringLiteral(R"JS(
var log = [];
var answers = {};
function answer(name, args) {
  log.push([name].concat(Array.prototype.slice.call(args)));
  var a = answers[name];
  return typeof a === 'function' ? a.apply(null, args) : a;
}
var KestrovaCore = { init: function () { return Promise.resolve(); } };
%1.forEach(function (name) {
  var at = name.split('.');
  var owner = at.length === 2 ? (KestrovaCore[at[0]] = KestrovaCore[at[0]] || {}) : KestrovaCore;
  owner[at[at.length - 1]] = function () { return answer(name, arguments); };
});
)JS");
  QStringList quoted;
  for (const QString& m : methods) quoted << QLatin1Char('\'') + m + QLatin1Char('\'');
  return (script.arg(QLatin1Char('[') + quoted.join(u',') + QLatin1Char(']')) + extra).toUtf8();
}

// An engine started on a stand-in core, with the helpers that set its answers and read its log.
class StandInCore : public ::testing::Test {
protected:
  explicit StandInCore(QByteArray script) : script_(std::move(script)) {}
  void SetUp() override {
    bundle_ = std::make_unique<TempBundle>(TempBundle::Files{script_});
    auto out = startAt(bundle_->path());
    ASSERT_TRUE(out.value.has_value()) << (out.failure() ? out.failure()->description().toStdString() : "");
    engine_ = *out.value;
  }
  CoreEngine& engine() { return *engine_; }
  // Sets answers[name] to a script expression.
  void answer(const char* name, const QString& expression) {
    EXPECT_EQ(eval(engine(), QStringLiteral("answers['%1'] = %2; 'ok'").arg(QLatin1String(name), expression)),
              QStringLiteral("ok"));
  }
  void answerText(const char* name, const QString& text) {
    answer(name, QString::fromStdString(nlohmann::json(text.toStdString()).dump()));
  }
  // The calls since the last look, each [name, arguments...].
  nlohmann::json calls() {
    const QString text = eval(engine(), QStringLiteral("var l = JSON.stringify(log); log = []; l"));
    return nlohmann::json::parse(text.toStdString());
  }

  std::unique_ptr<TempBundle> bundle_;
  std::shared_ptr<CoreEngine> engine_;
  LogCapture log;

private:
  QByteArray script_;
};

// Whether the outcome's error is of type E.
template <class E, class T>
bool threw(const Outcome<T>& out) {
  if (!out.error) return false;
  try {
    std::rethrow_exception(out.error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

} // namespace CoreTest

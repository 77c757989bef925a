/*
 * Brings an engine up and takes it down. start makes the engine on the caller's thread, then runs
 * boot as a single job on the worker: it creates the script context, sets the globals, evaluates
 * the core's program and calls its init with the two WebAssembly modules. The caller gets the
 * engine only after init has settled; a failure in boot is rethrown to it instead. The destructor
 * sends the context back to the worker thread to be released.
 */
#include "CoreEngine.h"

#include "CoreWorker.h"
#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/Words.h"

#include <QDebug>
#include <QStringDecoder>

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

bool secureRandom(void* buffer, std::size_t length) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, hence the loop.
    // On any other error errno is left as it is for the caller to report.
    const ssize_t got = getrandom(out, length, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    length -= std::size_t(got);
  }
  return true;
}

void coreLog(const QString& line) { qInfo().noquote() << QStringLiteral("[core] ") + line; }

namespace {
// The core throws plain errors whose message is meant for the person; the script's own "Error: "
// in front of it is a programmer's word. Other kinds (TypeError, …) keep their names.
QString shownText(const QString& text) {
  static const QString plain = QStringLiteral("Error: ");
  return text.startsWith(plain) ? text.mid(plain.size()) : text;
}

QString newClientId() {
  std::uint64_t number = 0;
  if (!secureRandom(&number, sizeof number)) {
    throw std::system_error(errno, std::generic_category(), "secure random source failed");
  }
  return CoreEngine::clientIdFor(number);
}
} // namespace

// text_ keeps the script's message as it came, while the description drops a leading "Error: ".
// The UTF-8 copy is a member because what() returns a pointer into it, which must live as long as
// the exception.
CoreEngine::Failure::Failure(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {
  description_ = kind_ == Missing
                     ? L(QStringLiteral("앱 안의 핵심 파일이 없습니다: {0} — kestrova 에서 npm run build:native 뒤 다시 빌드"), text_)
                     : L(QStringLiteral("다이어그램 엔진 오류: {0}"), shownText(text_));
  utf8_ = description_.toUtf8();
}

QString CoreEngine::clientIdFor(std::uint64_t number) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString out;
  // Digits come out lowest first and are put in front. 1295 gives 35 and 35, so "mzz"; 36 gives 0,
  // then 1, so "m10". The test stands at the end so that 0 still yields a digit, "m0". A 64-bit
  // number needs at most 13 digits.
  do {
    out.prepend(QLatin1Char(digits[number % 36]));
    number /= 36;
  } while (number > 0);
  return QLatin1Char('m') + out;
}

CoreEngine::CoreEngine() : clientId_(newClientId()), worker_(std::make_unique<Worker>()) {}

CoreEngine::~CoreEngine() {
  // The context goes on its own thread, after the running job (if any) and before the worker
  // ends; pending jobs and timers are dropped.
  Worker* worker = worker_.release();
  // release() has taken the worker out of its unique_ptr, so destroying the members on this thread
  // does not delete it as well.
  queue_.finish([worker] { delete worker; });
}

QCoro::Task<std::shared_ptr<CoreEngine>> CoreEngine::start() {
  auto started = start(Setup{Words::lang(), Words::tableText()});
  co_return co_await started;
}

QCoro::Task<std::shared_ptr<CoreEngine>> CoreEngine::start(Setup setup) {
  // The constructor is private, so make_shared cannot be used. The engine must be in a shared_ptr
  // before onQueue, which calls shared_from_this.
  std::shared_ptr<CoreEngine> engine(new CoreEngine());
  // Set before the job is posted, because boot hands the address of this member to the script
  // context.
  engine->worker_->self = engine;
  auto booted = engine->onQueue([raw = engine.get(), setup = std::move(setup)] { raw->boot(setup); });
  co_await booted;
  co_return engine;
}

// Worker only, and only once boot has made the context: the pointer is not checked.
ScriptContext& CoreEngine::script() const { return *worker_->script; }

QByteArray CoreEngine::resource(const QString& name, const QString& ext) const {
  auto bytes = Bundle::read(name, ext);
  if (!bytes) throw Failure::missing(name + QLatin1Char('.') + ext);
  return *std::move(bytes);
}

void CoreEngine::boot(const Setup& setup) {
  Worker& w = *worker_;
  w.script = std::make_unique<ScriptContext>(QStringLiteral("Kestrova core"), &w.self);
  ScriptContext& s = *w.script;

  // The globals below are set before the program is evaluated, so its top-level code can already
  // read them.
  install();
  s.setProperty(s.global(), QStringLiteral("__kestrovaLang"), s.string(setup.lang));
  if (setup.words) {
    // Parsed as JSON, never evaluated: the table is data from a file.
    if (JSValueRef table = s.parseJSON(*setup.words)) {
      s.setProperty(s.global(), QStringLiteral("__kestrovaWords"), table);
    } else {
      s.lastError = QStringLiteral("SyntaxError: the word table for \"%1\" is not valid JSON").arg(setup.lang);
    }
  }

  const QString coreFile = QStringLiteral("kestrova-core.js");
  const QByteArray source = resource(QStringLiteral("kestrova-core"), QStringLiteral("js"));
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder works lazily: the conversion to QString is what decodes, so hasError means
  // something only after this line. Stateless makes a sequence cut off at the end of the file an
  // error too. A damaged program is reported under the same kind as an absent one.
  const QString program = strict.decode(source);
  if (strict.hasError()) throw Failure::missing(coreFile);
  s.evaluate(program, coreFile);
  if (auto error = s.takeError()) throw Failure::script(*error);

  JSValueRef core = s.property(s.global(), QStringLiteral("KestrovaCore"));
  const QByteArray sqlModule = resource(QStringLiteral("sql-wasm"), QStringLiteral("wasm"));
  const QByteArray coreModule = resource(QStringLiteral("kestrova_core"), QStringLiteral("wasm"));
  const ScriptValue sqlArray(s.ref(), s.bytes(sqlModule));
  const ScriptValue coreArray(s.ref(), s.bytes(coreModule));
  const ScriptValue answer(
      s.ref(), s.callMethod(core, QStringLiteral("init"), {sqlArray.get(), coreArray.get()}, QStringLiteral("KestrovaCore.init")));
  if (auto error = s.takeError()) throw Failure::script(*error);

  // Set before the callbacks are attached, so that it cannot overwrite the outcome they report.
  w.init = Worker::Init::Pending;
  // An answer without a callable "then" attaches nothing, so init stays Pending and boot fails
  // below.
  JSValueRef then = answer && JSValueIsObject(s.ref(), answer.get()) ? s.property(answer.get(), QStringLiteral("then")) : nullptr;
  if (then && JSValueIsObject(s.ref(), then) && JSObjectIsFunction(s.ref(), JSObjectRef(then))) {
    JSObjectRef fulfilled = JSObjectMakeFunctionWithCallback(s.ref(), nullptr, &CoreHost::initFulfilled);
    JSObjectRef rejected = JSObjectMakeFunctionWithCallback(s.ref(), nullptr, &CoreHost::initRejected);
    s.call(JSObjectRef(then), JSObjectRef(answer.get()), {fulfilled, rejected});
  }
  // Promise jobs run when the evaluation hands the engine back; there is no further wait.
  s.evaluate(QStringLiteral("0"));
  switch (w.init) {
  case Worker::Init::Pending:
    // Also reached when the promise waits for something other than promise jobs. Failing here
    // keeps a half-initialised core from being handed out.
    throw Failure::script(QStringLiteral("init did not settle"));
  case Worker::Init::Failed:
    throw Failure::script(w.initError);
  case Worker::Init::Done:
    break;
  }
}

QCoro::Task<QString> CoreEngine::evaluateForTest(QString source) {
  return onQueue([this, source = std::move(source)] {
    ScriptContext& s = script();
    JSValueRef value = s.evaluate(source, QStringLiteral("test.js"));
    // Taken before the value is used, since a script that threw has no result to convert. The text
    // is made inside the job because script values may be touched only on the worker.
    if (auto error = s.takeError()) throw Failure::script(*error);
    return s.string(value).value_or(QString());
  });
}

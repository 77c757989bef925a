#pragma once
// The application's one door into the modelling core: kestrova-core.js and its two WebAssembly
// modules, run in a JavaScriptCore context of their own. Each engine owns one worker thread
// (CoreQueue); the context is made, used and released only there. Asynchronous calls are QCoro
// tasks that run one job on the worker and resume the caller on the caller's own thread, which
// must run a Qt event loop. Engines share nothing.
#include "CoreColumns.h"
#include "CoreDeletePlan.h"
#include "CoreExports.h"
#include "CoreInspected.h"
#include "CoreQueue.h"
#include "CoreRecords.h"
#include "CoreScene.h"
#include "Gzip.h"
#include "JSONValue.h"
#include "ScriptValue.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// One argument of a core call: a JSON value (strings, numbers, booleans, null, arrays, objects),
// bytes (they cross as a Uint8Array over a native copy) or, on the worker only, a script value.
class CoreArg {
public:
  CoreArg(nlohmann::json value) : value_(std::move(value)) {}
  CoreArg(const char* text) : value_(nlohmann::json(text)) {}
  CoreArg(const QString& text) : value_(nlohmann::json(text.toStdString())) {}
  CoreArg(const JSONValue& value) : value_(value.any()) {}
  CoreArg(std::nullopt_t) : value_(nlohmann::json(nullptr)) {}
  template <class T>
    requires std::is_arithmetic_v<T>
  CoreArg(T number) : value_(nlohmann::json(number)) {}
  template <class T>
  CoreArg(const std::optional<T>& value) : CoreArg(value ? CoreArg(*value) : CoreArg(std::nullopt)) {}
  CoreArg(QByteArray bytes) : value_(std::move(bytes)) {}
  CoreArg(ScriptValue value) : value_(std::move(value)) {}

  const std::variant<nlohmann::json, QByteArray, ScriptValue>& value() const { return value_; }

private:
  std::variant<nlohmann::json, QByteArray, ScriptValue> value_;
};
using CoreArgs = std::vector<CoreArg>;

class ScriptContext;
class PreparedScene;

class CoreEngine : public std::enable_shared_from_this<CoreEngine> {
public:
  using DecodeError = CoreRecord::DecodeError;
  using DiagramInfo = CoreRecord::DiagramInfo;
  using EditState = CoreRecord::EditState;
  using Focus = CoreRecord::Focus;
  using Opened = CoreRecord::Opened;
  using Applied = CoreRecord::Applied;
  using Stepped = CoreRecord::Stepped;
  using DeletePlan = CoreRecord::DeletePlan;
  using DiagramDeletePlan = CoreRecord::DiagramDeletePlan;
  using CompareCounts = CoreRecord::CompareCounts;
  using Inspected = CoreRecord::Inspected;
  using TreeRow = CoreRecord::TreeRow;
  using Found = CoreRecord::Found;
  using Columns = CoreRecord::Columns;
  using FkSpec = CoreRecord::FkSpec;
  // The positional arguments of an edit: JSON values only, written as JSON text for the core.
  using EditArgs = std::vector<nlohmann::json>;

  // The bridge's error. Its description is the translated message with the payload as {0}.
  class Failure : public std::exception {
  public:
    enum Kind { Missing, Script };
    Failure(Kind kind, QString text);
    static Failure missing(const QString& file) { return Failure(Missing, file); }
    static Failure script(const QString& text) { return Failure(Script, text); }

    Kind kind() const { return kind_; }
    // The payload: a file name for Missing, the script's text for Script.
    const QString& text() const { return text_; }
    QString description() const { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

  private:
    Kind kind_;
    QString text_;
    QString description_;
    QByteArray utf8_;
  };

  // What boot hands the core: the interface language and its word table (JSON text).
  struct Setup {
    QString lang;
    std::optional<QString> words;
  };

  // A ready engine whose core has finished initialising, for Words::lang() and its table.
  // Throws Failure; a failed start leaves nothing behind.
  static QCoro::Task<std::shared_ptr<CoreEngine>> start();
  static QCoro::Task<std::shared_ptr<CoreEngine>> start(Setup setup);
  ~CoreEngine();
  CoreEngine(const CoreEngine&) = delete;
  CoreEngine& operator=(const CoreEngine&) = delete;

  // "m" and a random 64-bit number in base 36: this engine's name towards the core and server.
  const QString& clientId() const { return clientId_; }
  static QString clientIdFor(std::uint64_t number);

  // Runs body as one job on the worker and resumes the caller on its own thread with the result
  // or the rethrown exception. A script exception left pending by an earlier job is logged first.
  template <class F>
  auto onQueue(F body) -> QCoro::Task<std::invoke_result_t<F&>>;

  // KestrovaCore[op](...args), its answer's JSON text decoded as T (a record, JSONValue,
  // nlohmann::json, or std::optional of one for answers that may be null).
  // Throws Failure (script exception: its text; no answer or no text: op) or DecodeError.
  template <class T>
  QCoro::Task<T> json(QString op, CoreArgs args = {});
  // KestrovaCore[group][op](...args): the answer's text as UTF-8, none for null or undefined.
  // A missing group or method is a script Failure.
  QCoro::Task<std::optional<QByteArray>> group(QString group, QString op, CoreArgs args = {});
  // As group, for a call handed a whole large file (an import's read): the engine's young garbage
  // is collected before the answer comes back. The script makes several copies of such a file
  // (its bytes, its text, its parse, the tree sent to the module) that the engine would collect
  // only much later, so that reads in a row each added the whole of that to the process's memory.
  QCoro::Task<std::optional<QByteArray>> groupOnFile(QString group, QString op, CoreArgs args);
  // The truthiness of KestrovaCore.has(needs).
  QCoro::Task<bool> has(QString needs);

  // The synchronous, never-failing form for menus that must answer at once: blocks the calling
  // thread until the worker ran the call, or at most `within` when given (a core busy with a long
  // job then gives none, and the late answer is dropped). Anything unusable gives none; a script
  // exception is logged under the label (op, or group.op). An empty group calls KestrovaCore[op]
  // itself. Never call it from the engine's own worker (it would wait for itself).
  template <class T>
  std::optional<T> sync(const QString& group, const QString& op, const CoreArgs& args = {},
                        std::optional<std::chrono::milliseconds> within = std::nullopt);
  // How long a context menu waits for the core before it opens without the core's items.
  static constexpr std::chrono::milliseconds menuWait{400};

  // Project operations.
  QCoro::Task<Opened> open(QByteArray data, QString name);
  QCoro::Task<QByteArray> exportVpp();
  QCoro::Task<EditState> markSaved();
  QCoro::Task<EditState> editState();

  // Edits. The body goes to the server unchanged; its answers come back one at a time, in
  // revision order. The arguments are written as JSON before any queue work: a value the writer
  // refuses throws JSONWriter::Error and nothing reaches the core.
  QCoro::Task<QByteArray> opBody(QString op, EditArgs args);
  // The server's answer to this window's edit, another member's change, and the answer to an
  // undo or redo step. Bytes that are not UTF-8 cross with U+FFFD in their place.
  QCoro::Task<Applied> applyAnswer(QByteArray answer);
  QCoro::Task<Applied> applyRemote(QByteArray change);
  QCoro::Task<Applied> adopt(QByteArray answer);
  // The undo (forward false) or redo step to post; none when there is nothing to step.
  QCoro::Task<std::optional<Stepped>> stepBack(bool forward, std::int64_t revision);

  // Delete plans, the comparison with a past revision, and the model check.
  QCoro::Task<DeletePlan> deletePlan(QString diagram, QList<QString> shapes);
  QCoro::Task<DiagramDeletePlan> diagramDeletePlan(QString diagram, bool elements);
  // Holds the past revision's project file beside the model; none lets it go.
  QCoro::Task<void> compare(std::optional<QByteArray> revision);
  QCoro::Task<std::optional<CompareCounts>> compareCounts(QString diagram);
  QCoro::Task<QString> check();

  // Looking at the model.
  QCoro::Task<Inspected> inspect(std::optional<QString> node, std::optional<QString> diagram,
                                 std::optional<QString> shape);
  // The rows under a tree key; none for the top level.
  QCoro::Task<QList<TreeRow>> children(std::optional<QString> key);
  QCoro::Task<QList<QString>> expanded();
  QCoro::Task<Found> find(QString query);
  // KestrovaCore.forms[method](...args) in the synchronous, never-failing form: the answer when
  // it is a JSON object or array, else none. Main thread only, never on the engine's worker.
  // Waits at most `within` (menuWait unless given) for a busy core.
  std::optional<JSONValue> formsNow(const QString& method, const CoreArgs& args,
                                    std::chrono::milliseconds within = menuWait);
  QCoro::Task<std::optional<Columns>> columns(QString table);
  // The relationship sheet's data for a relationship's shape or element; none for anything else.
  QCoro::Task<std::optional<FkSpec>> fkSpec(std::optional<QString> diagram, QString id);

  // One gzip member unpacked, with an output cap and the trailer checked; none when unsound.
  static std::optional<QByteArray> gunzip(const QByteArray& data, qsizetype cap = Gzip::defaultCap) {
    return Gzip::gunzip(data, cap);
  }
  static QString wellFormed(const QString& text) { return Script::wellFormed(text); }

  // Test hook: evaluates a script in the engine's context and answers its result's string form;
  // a script exception is thrown as Failure.
  QCoro::Task<QString> evaluateForTest(QString script);

private:
  struct Worker;
  friend struct CoreHost;
  template <class R>
  class Job;

  CoreEngine();

  // Worker-only.
  void boot(const Setup& setup);
  QByteArray resource(const QString& name, const QString& ext) const;
  void install();
  ScriptContext& script() const;
  void noteEarlierError();
  void drop(const QString& label);
  JSValueRef callCore(const QString& group, const QString& op, const CoreArgs& args);
  QByteArray callForText(const QString& op, const CoreArgs& args);
  std::optional<QByteArray> syncText(const QString& group, const QString& op, const CoreArgs& args);
  // group's job: the answer's text as UTF-8, none for null or undefined; throws Failure.
  std::optional<QByteArray> groupText(const QString& group, const QString& op, const CoreArgs& args);
  QCoro::Task<Applied> applied(QString op, QByteArray bytes);
  // KestrovaCore[op](...args) for answers that may be null: a script exception is thrown as
  // Failure; no answer, null or no text give none; anything else (undefined too) gives its text.
  std::optional<QByteArray> callForNullable(const QString& op, const CoreArgs& args);

  const QString clientId_;
  std::unique_ptr<Worker> worker_;
  CoreQueue queue_;

  // ---- Scenes, previews, pictures, lines and palette tools (CoreEngineScenes.cpp) ----
public:
  using Line = CoreScene::Line;
  using LineMenu = CoreScene::LineMenu;
  using Tool = CoreScene::Tool;

  // The diagram drawn by the core, prepared, with the pictures it shows already set. `view` holds
  // the window's drawing options and reaches the core unchanged, key by key. Throws Failure, or
  // the scene decoder's error when the core's answer is no scene.
  // Given the scene drawn before (`base`), the core writes only what changed since and the answer
  // is merged into base (PreparedScene::merged); the drawing is the same as a whole scene's.
  QCoro::Task<std::shared_ptr<const PreparedScene>> scene(QString diagram, bool dark, JSONValue::Object view,
                                                          std::shared_ptr<const PreparedScene> base = nullptr);
  // The same scene document as the core writes it (UTF-8 JSON), neither prepared nor with its
  // pictures: the core's own part of a scene, as the render figures measure it.
  QCoro::Task<QByteArray> sceneDocument(QString diagram, bool dark, JSONValue::Object view);
  // An edit being dragged, as it would look. The arguments are written as JSON text before any
  // queue work: a value the writer refuses throws JSONWriter::Error and nothing reaches the core.
  QCoro::Task<std::shared_ptr<const PreparedScene>> preview(QString diagram, QString op, EditArgs args, bool dark,
                                                            JSONValue::Object view);
  // The geometry of every connector of the diagram, by shape id; with the generation of the scene
  // just drawn, taken from that scene's layout instead of a new one.
  QCoro::Task<QMap<QString, Line>> lines(QString diagram, std::optional<QString> generation = std::nullopt);
  // The line menu's proposals in the synchronous, never-failing form; `bend` is the index of the
  // point the pointer was on. Main thread only, never on the engine's worker. Waits at most
  // `within` (menuWait unless given) for a busy core.
  std::optional<LineMenu> lineMenuNow(const QString& diagram, const QString& shape, std::optional<std::int64_t> bend,
                                      std::chrono::milliseconds within = menuWait);
  QCoro::Task<QList<Tool>> tools(QString diagram);
  // Never fail: every fault gives none.
  QCoro::Task<std::optional<QString>> toolHint(QString diagram, QString tool, std::optional<QString> first);
  QCoro::Task<std::optional<QString>> pickToolEnd(QString diagram, QString tool, std::optional<QString> first,
                                                  QString shape);
  // The edit that makes what a tool reported: the operation's name, then its arguments; none when
  // the tool makes nothing. `request` is written as JSON text as preview's arguments are.
  QCoro::Task<std::optional<EditArgs>> createRequest(QString diagram, nlohmann::json request);

private:
  // Worker-only.
  std::shared_ptr<const PreparedScene> preparedWithPictures(const QByteArray& json);
  std::shared_ptr<const PreparedScene> withPictures(std::shared_ptr<PreparedScene> prepared);
  std::optional<QImage> picture(const QString& reference);
  QByteArray sceneText(const QString& op, const QString& label, const CoreArgs& args);
  std::optional<QString> optionalText(const QString& op, const CoreArgs& args);

  // Decoded pictures by key (the reference without its scheme), kept for the engine's life.
  QHash<QString, QImage> pictures_;

  // ---- Element forms, quick editors, table specifications and parameter texts (CoreEngineForms.cpp) ----
public:
  // A form dictionary of the core, read by the forms key by key.
  using Form = JSONValue::Object;

  // The property form of an element; none for an id that names no element.
  QCoro::Task<std::optional<Form>> formOf(QString node);
  // The quick editor of the shape at a point (diagram coordinates), or of one member row of it;
  // none when the shape shows nothing to edit in place. `view` holds the window's drawing options.
  QCoro::Task<std::optional<Form>> inlineForm(QString diagram, QString shape, double x, double y, JSONValue::Object view);
  QCoro::Task<std::optional<Form>> inlineRow(QString diagram, QString shape, QString row, JSONValue::Object view);
  // The table specification of a table or view, by element or shape id; none for anything else.
  QCoro::Task<std::optional<Form>> tableSpec(std::optional<QString> diagram, QString id);
  // The choice lists the forms share.
  QCoro::Task<Form> formLists();
  // The rows of a parameter text: `op` is "operationParameters" or "procedureParameters". A text
  // that does not read throws Failure with the core's message.
  QCoro::Task<JSONValue::Array> parameterRows(QString op, QString node, QString text);

private:
  QCoro::Task<std::optional<Form>> formsObject(QString op, CoreArgs args);

  // ---- SQL, OpenAPI and document exports (CoreEngineExports.cpp) ----
public:
  using OpenApi = CoreRecord::OpenApi;
  using ColouredSql = CoreRecord::ColouredSql;
  using Exported = CoreRecord::Exported;

  // Colouring triples of SQL text: start and length in UTF-16 units of the text, then a kind.
  QCoro::Task<QList<qint32>> sqlTokens(QString text);
  // The SQL of a diagram, or of the whole project (none): DDL, or CRUD statements when `crud`.
  // `dialect` is "postgresql", "oracle" or "mysql"; `binds` "colon", "mybatis" or "question".
  QCoro::Task<QString> sql(std::optional<QString> diagram, QString dialect, bool quoteAll, bool crud, QString binds);
  // The same SQL with its colouring, made in one call to the core: what a code view shows.
  QCoro::Task<ColouredSql> colouredSql(std::optional<QString> diagram, QString dialect, bool quoteAll, bool crud,
                                       QString binds);
  // The OpenAPI document of a diagram or the whole project, as JSON text or YAML.
  QCoro::Task<OpenApi> openapi(std::optional<QString> diagram, bool json);
  // Runs one of the core's exporters to its end ("md" and "html" for a diagram or the whole
  // project, "svg" for one diagram), asking for the result at the given pace; `docs` holds the
  // diagrams' descriptions by id. Between two polls the engine's queue is free for other calls.
  // Throws Failure, the JSON reader's DecodeError, or JSONWriter::Error for unwritable docs.
  QCoro::Task<Exported> exportDocument(QString kind, std::optional<QString> diagram, QMap<QString, QString> docs,
                                       QString name, ExportPace pace = {});
};

// The awaiter of one queue job: posts the job, and when it is done posts the caller's
// resumption to a relay object living in the caller's thread.
template <class R>
class CoreEngine::Job {
public:
  Job(CoreQueue& queue, std::function<R()> body) : queue_(queue), body_(std::move(body)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> caller) {
    auto* relay = new QObject; // created here, so it lives in the caller's thread
    queue_.post([this, caller, relay] {
      try {
        if constexpr (std::is_void_v<R>) {
          body_();
          outcome_.template emplace<1>();
        } else {
          outcome_.template emplace<1>(body_());
        }
      } catch (...) {
        outcome_.template emplace<2>(std::current_exception());
      }
      QMetaObject::invokeMethod(
          relay,
          [relay, caller] {
            relay->deleteLater();
            caller.resume();
          },
          Qt::QueuedConnection);
    });
  }

  R await_resume() {
    if (outcome_.index() == 2) std::rethrow_exception(std::get<2>(outcome_));
    if constexpr (!std::is_void_v<R>) return std::move(std::get<1>(outcome_));
  }

private:
  using Value = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  CoreQueue& queue_;
  std::function<R()> body_;
  std::variant<std::monostate, Value, std::exception_ptr> outcome_;
};

template <class F>
auto CoreEngine::onQueue(F body) -> QCoro::Task<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  const auto keep = shared_from_this(); // the engine outlives the job and the resumption
  auto shared = std::make_shared<F>(std::move(body));
  std::function<R()> run = [this, shared]() -> R {
    noteEarlierError();
    return (*shared)();
  };
  // Named rather than a temporary in the co_await expression: g++ 12 destroys such temporaries
  // twice.
  Job<R> job(queue_, std::move(run));
  if constexpr (std::is_void_v<R>) {
    co_await job;
  } else {
    co_return co_await job;
  }
}

template <class T>
QCoro::Task<T> CoreEngine::json(QString op, CoreArgs args) {
  return onQueue([this, op = std::move(op), args = std::move(args)] {
    return CoreRecord::decodeText<T>(callForText(op, args));
  });
}

template <class T>
std::optional<T> CoreEngine::sync(const QString& group, const QString& op, const CoreArgs& args,
                                  std::optional<std::chrono::milliseconds> within) {
  if (queue_.onWorker()) qFatal("CoreEngine: a synchronous call on the engine's own queue would wait for itself");
  // The job owns what it needs: after a bounded wait gives up, it still runs later, alone.
  auto answer = std::make_shared<std::promise<std::optional<T>>>();
  auto done = answer->get_future();
  queue_.post([this, answer, group, op, args] {
    std::optional<T> value;
    try {
      noteEarlierError();
      if (const auto text = syncText(group, op, args)) {
        if constexpr (std::is_same_v<T, QByteArray>) {
          value = *text;
        } else {
          value = CoreRecord::decodeText<T>(*text);
        }
      }
    } catch (const std::exception&) {
      value.reset();
    }
    answer->set_value(std::move(value));
  });
  if (within && done.wait_for(*within) != std::future_status::ready) return std::nullopt;
  return done.get();
}

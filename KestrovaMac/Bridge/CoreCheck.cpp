/*
 * Runs the core engine over one project file and reports the outcome as one JSON object per line.
 * runIfAsked reads the arguments, run blocks until the coroutines finish, and check starts the
 * engine, opens the project and then goes through the optional dump, the diagrams, the exports and
 * the summary in that order. A failure inside one diagram is counted and the pass continues, while
 * an exception that reaches check's caller ends the run with an error line. guarded turns both
 * cases into status 1.
 */
#include "CoreCheck.h"

#include "CoreEngine.h"
#include "JSONWriter.h"
#include "Bridge/LaunchSwitches.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"
#include "KestrovaServer/Words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextBoundaryFinder>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace CoreCheck {
namespace {

using Clock = std::chrono::steady_clock;
using Print = std::function<void(const QByteArray&)>;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Durations are printed as whole milliseconds, cut towards zero.
qint64 whole(double ms) { return qint64(ms); }

// One report line: compact, its keys in the order they are added.
class Line {
public:
  Line& text(const char* key, const QString& value) { return raw(key, json(value)); }
  Line& number(const char* key, qint64 value) { return raw(key, QByteArray::number(value)); }
  // Key and value go in unescaped, so the value must already be valid JSON and the key must need
  // no escaping. The opening brace comes with the first key, so at least one has to be added
  // before done().
  Line& raw(const char* key, const QByteArray& value) {
    out_ += out_.isEmpty() ? "{\"" : ",\"";
    out_ += key;
    out_ += "\":";
    out_ += value;
    return *this;
  }
  QByteArray done() const { return out_ + '}'; }

private:
  QByteArray out_;
};

// The text a failure shows: the bridge's translated description, else the error's own message.
QString describe(const std::exception_ptr& error) {
  // Rethrowing recovers the type behind the exception_ptr. The last handler keeps a thrown value
  // that is not a std::exception from escaping.
  try {
    std::rethrow_exception(error);
  } catch (const CoreEngine::Failure& failure) {
    return failure.description();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return L(QStringLiteral("알 수 없는 오류"));
  }
}

[[noreturn]] void refuse(const QString& text) { throw std::runtime_error(text.toStdString()); }

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) refuse(L(QStringLiteral("파일을 읽지 못했습니다: {0} — {1}"), path, file.errorString()));
  QByteArray bytes = file.readAll();
  // readAll returns whatever it got before an error, so only error() tells a partial read from a
  // complete one.
  if (file.error() != QFileDevice::NoError)
    refuse(L(QStringLiteral("파일을 읽지 못했습니다: {0} — {1}"), path, file.errorString()));
  return bytes;
}

// Written whole or not at all.
void writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // The chain stops at the first failure, so commit() is reached only after every byte was
  // accepted. Without a commit QSaveFile discards its temporary data and an existing file keeps
  // its contents.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    refuse(L(QStringLiteral("파일을 쓰지 못했습니다: {0} — {1}"), path, file.errorString()));
}

// Counts user-perceived characters rather than UTF-16 units: an "e" followed by a combining accent
// is two units but counts as 1. The finder starts at position 0, so each step closes one
// character, and empty text gives 0.
qint64 graphemes(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qint64 count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

// The drawing options of the main pass: the JSON object after the first "-coreView" argument.
JSONValue::Object drawingOptions(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("-coreView"));
  if (at < 0 || at + 1 >= arguments.size()) return {};
  const QByteArray text = arguments[at + 1].toUtf8();
  // Parsing without exceptions turns a syntax error into a discarded value, which is not an
  // object, so the next test covers both bad syntax and the wrong kind of JSON. An empty object is
  // refused as well; leaving out the switch is the way to draw without options.
  const nlohmann::json parsed = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
  if (!parsed.is_object() || parsed.empty()) refuse(L(QStringLiteral("-coreView: JSON 이 아닙니다")));
  return *JSONValue::decode(parsed).object();
}

// The dump pass's counts, marked as the application's own by their prefix.
struct DumpCounts {
  // levels counts the requests for children and rows counts every row met, repeats included, while
  // nodes holds distinct keys of rows that are not groups. inspected and failedInspections can
  // overlap, because an answer without a shape raises both.
  qint64 levels = 0, rows = 0, inspected = 0, elements = 0, failedInspections = 0, found = 0;
  QSet<QString> nodes;
};

// Walks the model tree depth first, rows in order: folders are walked into, and elements that have
// rows under them. Each key is walked into once, so that a tree which names a key twice still ends.
QCoro::Task<void> walkTree(CoreEngine& engine, DumpCounts& counts) {
  struct Level {
    QList<CoreEngine::TreeRow> rows;
    qsizetype next = 0;
  };
  // An explicit stack takes the place of recursion; each entry remembers the next row to visit, so
  // a parent resumes where it stopped once its children are done.
  std::vector<Level> stack;
  QSet<QString> walked;
  ++counts.levels;
  auto top = engine.children(std::nullopt);
  QList<CoreEngine::TreeRow> first = co_await top;
  stack.push_back({std::move(first), 0});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.rows.size()) {
      stack.pop_back();
      continue;
    }
    // The row is copied and the position advanced before anything is pushed. push_back may move
    // the stack's storage, after which `level` must not be used.
    const CoreEngine::TreeRow row = level.rows[level.next++];
    ++counts.rows;
    if (!row.isGroup()) counts.nodes.insert(row.key);
    // A row that is not a group and has no children is not entered, and neither is a key seen
    // before. A folder listed twice therefore adds two to rows but causes only one request.
    if ((!row.isGroup() && row.count <= 0) || walked.contains(row.key)) continue;
    walked.insert(row.key);
    ++counts.levels;
    auto under = engine.children(row.key);
    QList<CoreEngine::TreeRow> rows = co_await under;
    stack.push_back({std::move(rows), 0});
  }
}

QCoro::Task<void> dumpPass(CoreEngine& engine, const CoreEngine::Opened& opened, QString path, Print print) {
  const auto started = Clock::now();
  auto checking = engine.check();
  const QString report = co_await checking;
  writeFile(path, report.toUtf8());
  // Taken after writeFile, so check_ms includes writing the report as well as the check itself.
  const double checkMs = msSince(started);

  DumpCounts counts;
  auto walking = walkTree(engine, counts);
  co_await walking;

  for (const CoreEngine::DiagramInfo& diagram : opened.diagrams) {
    auto drawing = engine.scene(diagram.id, false, {});
    const std::shared_ptr<const PreparedScene> scene = co_await drawing;
    for (const SceneShape& shape : scene->shapes) {
      std::optional<CoreEngine::Inspected> inspected;
      try {
        auto inspecting = engine.inspect(std::nullopt, diagram.id, shape.id);
        inspected = co_await inspecting;
      } catch (...) {
        // Counted, and the pass goes on.
      }
      // Still empty only when inspect threw, as a successful call always fills it.
      if (!inspected) {
        ++counts.failedInspections;
        continue;
      }
      ++counts.inspected;
      if (inspected->element) ++counts.elements;
      if (!inspected->shape) ++counts.failedInspections;
    }
  }
  for (const char* query : {"JUSO", "고객", "Bank", "REST"}) {
    auto finding = engine.find(QString::fromUtf8(query));
    const CoreEngine::Found found = co_await finding;
    // A sum over the queries: an element that matches two of them counts twice.
    counts.found += found.elements.size();
  }

  print(Line()
            .text("dump", path)
            .number("check_ms", whole(checkMs))
            .number("app_tree_levels", counts.levels)
            .number("app_tree_rows", counts.rows)
            .number("app_tree_nodes", counts.nodes.size())
            .number("app_inspected", counts.inspected)
            .number("app_inspect_elements", counts.elements)
            .number("app_inspect_failed", counts.failedInspections)
            .number("app_found", counts.found)
            .done());
}

QByteArray errorLine(const CoreEngine::DiagramInfo& diagram, const QString& error) {
  return Line().text("id", diagram.id).text("name", diagram.name).text("error", error).done();
}

// The size in bytes of the assistant's context of the diagram; throws when there is none or it is
// not a JSON object or array.
QCoro::Task<qsizetype> aiContextSize(CoreEngine& engine, QString diagram) {
  auto asking = engine.group(QStringLiteral("imports"), QStringLiteral("aiContext"), {diagram});
  const std::optional<QByteArray> answer = co_await asking;
  if (!answer) throw CoreEngine::Failure::script(QStringLiteral("aiContext: nothing"));
  const nlohmann::json parsed = CoreRecord::parse(*answer);
  if (!parsed.is_object() && !parsed.is_array()) throw CoreRecord::DecodeError("aiContext: neither an object nor an array");
  co_return answer->size();
}

// Holds references only, so the engine, request, options and printer must outlive it. check keeps
// them in its own coroutine frame and awaits each draw before starting the next, which also keeps
// the two totals free of overlapping updates.
struct MainPass {
  CoreEngine& engine;
  const Request& request;
  const JSONValue::Object& view;
  const Print& print;
  double scenesMs = 0;
  int failed = 0;

  // The diagram is taken by value so that it stays valid across the awaits. A missing scene ends
  // the diagram with one failure; after that, the context and the picture can each add one, so a
  // single diagram may count twice.
  QCoro::Task<void> draw(CoreEngine::DiagramInfo diagram) {
    const auto started = Clock::now();
    std::shared_ptr<const PreparedScene> scene;
    QString sceneError;
    try {
      auto drawing = engine.scene(diagram.id, request.dark, view);
      scene = co_await drawing;
    } catch (...) {
      sceneError = describe(std::current_exception());
    }
    if (!scene) {
      print(errorLine(diagram, sceneError));
      ++failed;
      co_return;
    }
    // Read before the context request, so ms and scenes_ms cover the scene alone. Diagrams whose
    // scene failed add no time.
    const double ms = msSince(started);
    scenesMs += ms;

    std::optional<qsizetype> contextSize;
    QString contextError;
    try {
      auto asking = aiContextSize(engine, diagram.id);
      contextSize = co_await asking;
    } catch (...) {
      contextError = describe(std::current_exception());
      ++failed;
    }
    Line line;
    line.text("id", diagram.id)
        .text("name", diagram.name)
        .text("type", diagram.type)
        .number("ms", whole(ms))
        .number("items", scene->itemCount())
        .number("shapes", qint64(scene->shapes.size()));
    // A context failure is reported inside the diagram's ordinary line, not as a separate error
    // line.
    if (contextSize) line.number("ai_context", *contextSize);
    else line.text("ai_context_error", contextError);
    print(line.done());

    if (!request.out) co_return;
    const std::optional<QByteArray> png = SceneImage::png(*scene, 1);
    if (!png) co_return; // too large to picture: nothing is written and nothing counts
    try {
      writeFile(QDir(*request.out).filePath(pictureName(diagram.id)), *png);
    } catch (...) {
      print(errorLine(diagram, describe(std::current_exception())));
      ++failed;
    }
  }
};

// Reduces the result to an exit status: three failures give 1, just as an exception does, and only
// a run without either gives 0. Lines printed before an exception stay, and the error line follows
// them.
QCoro::Task<int> guarded(Request request, Print print) {
  int failed = 0;
  std::optional<QString> error;
  try {
    auto checking = check(std::move(request), print);
    failed = co_await checking;
  } catch (...) {
    error = describe(std::current_exception());
  }
  if (error) print(Line().text("error", *error).done());
  co_return error || failed != 0 ? 1 : 0;
}

} // namespace

QByteArray json(const QString& text) { return JSONWriter::write(nlohmann::json(text.toStdString())); }

QString pictureName(const QString& diagramId) {
  // Encoding keeps a separator in an id from pointing into another folder, and "~", which is
  // normally left alone, is encoded too: "a/b~" becomes "a%2Fb%7E.png".
  return QString::fromLatin1(diagramId.toUtf8().toPercentEncoding(QByteArray(), QByteArrayLiteral("~"))) +
         QStringLiteral(".png");
}

std::optional<Request> asked(const QStringList& arguments) {
  const LaunchSwitches switches(arguments);
  // This switch alone decides whether a check was asked for; the others have no effect without it.
  const auto project = switches.value(QStringLiteral("coreCheck"));
  if (!project) return std::nullopt;
  // A path switch given without a value names nothing.
  const auto path = [&switches](const char* name) -> std::optional<QString> {
    auto value = switches.value(QString::fromLatin1(name));
    if (!value || value->isEmpty()) return std::nullopt;
    return value;
  };
  return Request{*project, path("coreOut"), path("coreDump"), switches.isSet(QStringLiteral("coreDark")), arguments};
}

// No value means that no check was asked for and nothing ran; otherwise the result is the status
// of a finished run.
std::optional<int> runIfAsked(const QStringList& arguments) {
  const auto request = asked(arguments);
  if (!request) return std::nullopt;
  const int status = run(*request, [](const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
  });
  // stdout is usually block-buffered when it goes to a pipe or a file, so the flush hands the
  // lines over before the caller acts on the status.
  std::fflush(stdout);
  return status;
}

int run(const Request& request, const std::function<void(const QByteArray&)>& print) {
  // The task catches everything itself: waitFor does not hand on a task's exception.
  return QCoro::waitFor(guarded(request, print));
}

// Both parameters are taken by value because the coroutine uses them after suspending. An
// exception from any step here skips the rest, so the summary line appears only when every stage
// was reached.
QCoro::Task<int> check(Request request, std::function<void(const QByteArray&)> print) {
  auto started = Clock::now();
  auto starting = CoreEngine::start();
  const std::shared_ptr<CoreEngine> engine = co_await starting;
  const double startMs = msSince(started);

  const QByteArray bytes = readFile(request.project);
  const QString name = QFileInfo(request.project).completeBaseName();
  // Restarted after the file was read, so open_ms leaves out the disk access.
  started = Clock::now();
  auto opening = engine->open(bytes, name);
  const CoreEngine::Opened opened = co_await opening;
  const double openMs = msSince(started);

  if (request.dump) {
    auto dumping = dumpPass(*engine, opened, *request.dump, print);
    co_await dumping;
  }
  if (request.out && !QDir().mkpath(*request.out))
    refuse(L(QStringLiteral("폴더를 만들지 못했습니다: {0}"), *request.out));
  // Parsed only now, so malformed drawing options stop the run after the engine has started and a
  // requested dump is complete.
  const JSONValue::Object view = drawingOptions(request.arguments);

  MainPass pass{*engine, request, view, print};
  for (const CoreEngine::DiagramInfo& diagram : opened.diagrams) {
    auto drawing = pass.draw(diagram);
    co_await drawing;
  }

  // The exports are made with or without an output folder; only the writing depends on it, so
  // their counts are always part of a completed run.
  auto ddlTask = engine->sql(std::nullopt, QStringLiteral("oracle"), false, false, QStringLiteral("colon"));
  const QString ddl = co_await ddlTask;
  auto crudTask = engine->sql(std::nullopt, QStringLiteral("postgresql"), false, true, QStringLiteral("colon"));
  const QString crud = co_await crudTask;
  auto apiTask = engine->openapi(std::nullopt, false);
  const CoreEngine::OpenApi api = co_await apiTask;
  if (request.out) {
    const QDir out(*request.out);
    writeFile(out.filePath(QStringLiteral("project-ddl-oracle.sql")), ddl.toUtf8());
    writeFile(out.filePath(QStringLiteral("project-crud-postgresql.sql")), crud.toUtf8());
    writeFile(out.filePath(QStringLiteral("project-openapi.yaml")), api.text.toUtf8());
  }

  print(Line()
            .raw("exports", "true")
            .number("ddl_chars", graphemes(ddl))
            .number("create_table", ddl.count(QStringLiteral("CREATE TABLE")))
            .number("crud_chars", graphemes(crud))
            .number("openapi_resources", api.resources)
            .number("openapi_operations", api.operations)
            .done());

  QByteArray parts = "{"; // the map keeps its keys sorted
  if (opened.ms) {
    for (auto it = opened.ms->cbegin(); it != opened.ms->cend(); ++it) {
      // A size above 1 means that an entry already follows the brace, so a comma is due. Entries a
      // = 3 and b = 5 give {"a":3,"b":5}, and without timings the result is {}.
      if (parts.size() > 1) parts += ',';
      parts += json(it.key()) + ':' + QByteArray::number(it.value());
    }
  }
  parts += '}';
  print(Line()
            .raw("summary", "true")
            .number("start_ms", whole(startMs))
            .number("open_ms", whole(openMs))
            .raw("open_parts", parts)
            .number("diagrams", opened.diagrams.size())
            .number("warnings", opened.warnings)
            .number("scenes_ms", whole(pass.scenesMs))
            .number("failed", pass.failed)
            .done());
  co_return pass.failed;
}

} // namespace CoreCheck

// The headless self-test: its rules against a stand-in core written here (every line and count,
// each way a run fails), its switches, and the built application run on the real sample project.
#include "Bridge/CoreCheck.h"
#include "CoreTestSupport.h"
#include "RealCoreSupport.h"

#include "KestrovaServer/Bundle.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

using namespace CoreTest;

namespace {

// A core that answers from `config` (JSON written into the script): the project's diagrams, the
// model tree by parent key, diagrams whose scene fails, and aiContext answers by diagram.
// Scenes carry the drawing options in their colours: dark paper, and the "tables" option as the
// fill of their one box.
const char* kStandIn = R"JS(
var config = __CONFIG__;
var element = { id: 'e', title: 't', type: 'Table', stored: '', path: '', appearances: [], children: [],
                childCount: 0, props: [], doc: '', renamable: true };
var KestrovaCore = {
  init: function () { return Promise.resolve(); },
  open: function (bytes, name) {
    if (config.openError) throw new Error(config.openError);
    return JSON.stringify({ name: name, warnings: 2, ms: { sql: 3, read: 1 }, models: 1,
      diagrams: config.diagrams.map(function (d) { return { id: d[0], name: d[1], type: 'ERDiagram', shapes: 3, path: '' }; }) });
  },
  check: function () { return 'check: 0 problems'; },
  children: function (key) { return JSON.stringify(config.tree[key === null ? '' : key] || []); },
  scene: function (id, dark, view) {
    if (config.failScene.indexOf(id) >= 0) throw new Error('cannot draw ' + id);
    var shape = function (sid) { return { id: sid, type: 'Table', label: id, x: 0, y: 0, width: 40, height: 20 }; };
    return JSON.stringify({ name: id, viewBox: [0, 0, 40, 20], font: 'x', gradients: {}, clips: [],
      paper: dark ? '#000000' : '#FFFFFF',
      items: [{ t: 'rect', x: 10, y: 5, width: 20, height: 10, f: (view && view.tables) || '#FF0000', o: 0 },
              { t: 'text', x: 2, y: 10, text: id, size: 8, f: '#808080', o: 0 }],
      shapes: [shape('s-' + id), shape('bad-' + id), shape('bare-' + id)] });
  },
  inspect: function (node, diagram, shape) {
    if (shape.indexOf('bad-') === 0) throw new Error('no such shape');
    var shapePart = { id: shape, shapeType: 'Table', props: [] };
    return JSON.stringify(shape.indexOf('bare-') === 0 ? { element: element } : { element: element, shape: shapePart });
  },
  find: function (query) {
    var found = { '고객': 1, 'REST': 2 }[query] || 0;
    var elements = [];
    for (var i = 0; i < found; i++) elements.push({ id: 'e' + i, label: 'x', type: 'Table', path: '', appearances: 0 });
    return JSON.stringify({ elements: elements, diagrams: [], more: false });
  },
  imports: { aiContext: function (id) { var a = config.ai[id]; return a === undefined ? '{"ok":1}' : a; } },
  sql: function (diagram, dialect, quoteAll, crud) {
    return crud ? 'SELECT 1;' : 'CREATE TABLE a (x INT);\nCREATE TABLE "한글" (y INT);';
  },
  openapi: function () { return JSON.stringify({ text: 'openapi: 3.0.3\n', resources: 1, operations: 4 }); }
};
)JS";

// What the scripted core answers, turned into JSON and written into the script by run(). The
// defaults give two diagrams and a small tree, and a test changes just the part it is about.
struct Config {
  // Pairs of id and name. The explicit array() matters: a plain braced list of string pairs would
  // become a JSON object, and the script's map over the diagrams would fail. The second id tries
  // to climb out of the output folder.
  nlohmann::json diagrams = nlohmann::json::array({{"d1", "주문"}, {"../evil/x", "밖으로"}});
  // Rows by parent key, with "" for the top level. e1 is listed both at the top and inside g1, so
  // the rows and the distinct elements give different counts.
  nlohmann::json tree = nlohmann::json::parse(R"({
    "": [{"kind": "group", "key": "g1", "label": "테이블", "count": 2},
         {"kind": "element", "key": "e1", "label": "a", "count": 0}],
    "g1": [{"kind": "element", "key": "e2", "label": "b", "count": 1},
           {"kind": "element", "key": "e1", "label": "a", "count": 0}],
    "e2": [{"kind": "element", "key": "e3", "label": "c", "count": 0}]})");
  nlohmann::json failScene = nlohmann::json::array();
  // Answers of aiContext by diagram id. A diagram without an entry gets the script's default,
  // while an entry of null is passed on as null.
  nlohmann::json ai = nlohmann::json::object();
  std::optional<std::string> openError;
};

// The outcome of one run, filled both by the runs inside this process and by those of the built
// application. The status stays -1 when the application did not finish.
struct Report {
  int status = -1;
  QList<QByteArray> lines;
};

// Durations differ from run to run: every "…ms" number is read as 0.
QByteArray timeless(QByteArray line) {
  // Matches "ms" alone or behind one lowercase word, so "check_ms":12 becomes "check_ms":0. The
  // "read" and "sql" parts of the opening time do not match; they can be compared exactly because
  // the script fixes them at 1 and 3.
  static const QRegularExpression ms(QStringLiteral("\"((?:[a-z]+_)?ms)\":\\d+"));
  return QString::fromUtf8(line).replace(ms, QStringLiteral("\"\\1\":0")).toUtf8();
}

// Runs the self-test inside the test process against the scripted core. Each run gets a bundle of
// its own holding the script with that run's answers, so one test can go through many
// configurations.
class StandInCheck : public ::testing::Test {
protected:
  Report run(const Config& config, CoreCheck::Request request) {
    nlohmann::json c = {{"diagrams", config.diagrams}, {"tree", config.tree}, {"failScene", config.failScene},
                        {"ai", config.ai}};
    // The key is added only when an error is wanted, since the script refuses to open as soon as
    // it finds a non-empty text there.
    if (config.openError) c["openError"] = *config.openError;
    // The bundle has to outlive the run, because the root set below points into it until it is
    // replaced after the run.
    TempBundle bundle(TempBundle::Files{QByteArray(kStandIn).replace("__CONFIG__", QByteArray::fromStdString(c.dump()))});
    Bundle::setRoot(bundle.path());
    Report out;
    // Lines are gathered in the order they are printed, with their durations already set to 0.
    out.status = CoreCheck::run(request, [&out](const QByteArray& line) { out.lines.push_back(timeless(line)); });
    Bundle::setRoot(QString());
    return out;
  }
  CoreCheck::Request request(QStringList extra = {}) {
    CoreCheck::Request r;
    r.project = project();
    // The program's name comes first, as in a real argument list, and the extra switches follow
    // it.
    r.arguments = QStringList{QStringLiteral("kestrova")} + extra;
    return r;
  }
  QString project() {
    const QString path = dir_.filePath(QStringLiteral("shop.vpp"));
    QFile f(path);
    // Written on the first call and left alone later. The content does not matter, because the
    // scripted core ignores the bytes it is given, but the file must exist and be readable.
    if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write("stand-in");
    return path;
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
  LogCapture log_;
};

} // namespace

TEST_F(StandInCheck, ReportsEveryPassAndWritesItsFiles) {
  // The script uses the "tables" option as the fill of its box, which lets the picture show
  // whether -coreView reached the drawing.
  CoreCheck::Request r = request({QStringLiteral("-coreView"), QStringLiteral(R"({"tables": "#00FF00"})")});
  // Neither of the two folder levels exists yet, so the run has to make both.
  r.out = path(QStringLiteral("out/nested"));
  r.dump = path(QStringLiteral("dump.txt"));
  r.dark = true;
  const Report out = run(Config(), r);
  EXPECT_EQ(out.status, 0);
  // Where the numbers come from: e1 appears in two rows but counts as one element. The default
  // aiContext answer {"ok":1} has 8 characters. The two searches find 1 and 2 elements, giving 3.
  // The DDL is 23 + 1 + 26 = 50 characters, with each Hangul syllable counted once and not as
  // three bytes. The four failed inspections leave both "failed" and the exit status at 0.
  const QList<QByteArray> expected = {
      // Three levels walked (the top, the folder and e2), five rows, three elements; per diagram two
      // of three inspections answer, both with an element, and one of them lacks its shape.
      "{\"dump\":" + CoreCheck::json(*r.dump) +
          ",\"check_ms\":0,\"app_tree_levels\":3,\"app_tree_rows\":5,\"app_tree_nodes\":3,\"app_inspected\":4,"
          "\"app_inspect_elements\":4,\"app_inspect_failed\":4,\"app_found\":3}",
      R"({"id":"d1","name":"주문","type":"ERDiagram","ms":0,"items":2,"shapes":3,"ai_context":8})",
      R"({"id":"..\/evil\/x","name":"밖으로","type":"ERDiagram","ms":0,"items":2,"shapes":3,"ai_context":8})",
      R"({"exports":true,"ddl_chars":50,"create_table":2,"crud_chars":9,"openapi_resources":1,"openapi_operations":4})",
      R"({"summary":true,"start_ms":0,"open_ms":0,"open_parts":{"read":1,"sql":3},"diagrams":2,"warnings":2,"scenes_ms":0,"failed":0})",
  };
  // Comparing the whole list also fixes the order of the lines and shows that nothing else was
  // printed.
  EXPECT_EQ(out.lines, expected);

  QFile dump(*r.dump);
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  EXPECT_EQ(dump.readAll(), QByteArray("check: 0 problems"));
  const QDir folder(*r.out);
  // Hidden files are listed too, because the encoded name of the second picture starts with a dot
  // and would otherwise be left out.
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("..%2Fevil%2Fx.png"), QStringLiteral("d1.png"),
                         QStringLiteral("project-crud-postgresql.sql"), QStringLiteral("project-ddl-oracle.sql"),
                         QStringLiteral("project-openapi.yaml")}));
  // This is where "../evil/x" would lead from out/nested if the id were used as a path.
  EXPECT_FALSE(QDir(path(QStringLiteral("out/evil"))).exists());
  QFile ddl(folder.filePath(QStringLiteral("project-ddl-oracle.sql")));
  ASSERT_TRUE(ddl.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(ddl.readAll()), QStringLiteral("CREATE TABLE a (x INT);\nCREATE TABLE \"한글\" (y INT);"));

  // The picture at scale 1, drawn dark and with the drawing options of -coreView.
  const QImage picture(folder.filePath(QStringLiteral("d1.png")));
  // The scene's box of 40 by 20 gives as many pixels. Pixel (1, 1) lies on the bare paper, black
  // when dark; (20, 10) lies in the rectangle from (10, 5) to (30, 15), green by the option where
  // the script's default is red.
  ASSERT_EQ(picture.size(), QSize(40, 20));
  EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(20, 10), QColor(Qt::green));
  // 72 dots per inch is about 2834.6 per metre. The image keeps a whole number, hence the
  // tolerance of 1.
  EXPECT_NEAR(picture.dotsPerMeterX(), 72 / 0.0254, 1);
}

TEST_F(StandInCheck, FailuresOfTheMainPassAreCountedAndTheRunGoesOn) {
  Config config;
  config.diagrams = nlohmann::json::array({{"d1", "a"}, {"d2", "b"}, {"d3", "c"}, {"d4", "d"}});
  config.failScene = {"d2"};
  // Three unusable answers: null, text that does not parse, and the number 7, which is valid JSON
  // but not an object. d2 needs no entry, as its scene already fails.
  config.ai = {{"d1", nullptr}, {"d3", "not json"}, {"d4", "7"}};
  CoreCheck::Request r = request();
  r.out = path(QStringLiteral("out"));
  // A folder in the way of d1's picture: it cannot be written.
  ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out/d1.png"))));
  const Report out = run(config, r);
  // A counted failure lets the remaining diagrams, the exports and the summary go on, but the exit
  // status still becomes 1.
  EXPECT_EQ(out.status, 1);
  // d1 takes two lines, its result and then the picture that could not be written; d2, d3 and d4
  // take one each, followed by the exports and the summary.
  ASSERT_EQ(out.lines.size(), 7);
  EXPECT_EQ(out.lines[0],
            R"({"id":"d1","name":"a","type":"ERDiagram","ms":0,"items":2,"shapes":3,"ai_context_error":"다이어그램 엔진 오류: aiContext: nothing"})");
  EXPECT_TRUE(out.lines[1].startsWith(R"({"id":"d1","name":"a","error":"파일을 쓰지 못했습니다: )")) << out.lines[1].toStdString();
  EXPECT_EQ(out.lines[2], R"({"id":"d2","name":"b","error":"다이어그램 엔진 오류: cannot draw d2"})");
  for (const int i : {3, 4}) {
    const nlohmann::json line = nlohmann::json::parse(out.lines[i].toStdString());
    EXPECT_TRUE(line["ai_context_error"].is_string()) << out.lines[i].toStdString();
    EXPECT_FALSE(line.contains("ai_context"));
  }
  EXPECT_TRUE(out.lines[5].startsWith(R"({"exports":true,)"));
  // Failures are counted, not diagrams: d1 has two (its context and its picture), d2 has its
  // scene, and d3 and d4 have their contexts.
  EXPECT_TRUE(out.lines[6].endsWith(R"("failed":5})")) << out.lines[6].toStdString();
  // A failed context does not keep the diagram's picture from being written.
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("out/d3.png"))));
}

TEST_F(StandInCheck, WhatEndsTheRunPrintsOneErrorLine) {
  // One message serves three cases: text that does not parse, an array, and the empty object,
  // which is refused although it is valid JSON.
  const QString notJson = QStringLiteral(R"({"error":"-coreView: JSON 이 아닙니다"})");
  // A plain file, so that no folder can be made below it in the case that asks for file/out.
  QFile inTheWay(path(QStringLiteral("file")));
  ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
  inTheWay.close();
  const struct {
    const char* what;
    QStringList arguments;
    Config config;
    // An empty project keeps the one from request(); an empty out or dump leaves that output
    // switched off.
    std::optional<QString> project, out, dump;
    std::optional<QString> error; // none: the run passes
  } cases[] = {
      {"-coreView {}", {QStringLiteral("-coreView"), QStringLiteral("{}")}, {}, {}, {}, {}, notJson},
      {"-coreView not JSON", {QStringLiteral("-coreView"), QStringLiteral("tables")}, {}, {}, {}, {}, notJson},
      {"-coreView an array", {QStringLiteral("-coreView"), QStringLiteral(R"([{"a": 1}])")}, {}, {}, {}, {}, notJson},
      {"-coreView last", {QStringLiteral("-coreView")}, {}, {}, {}, {}, std::nullopt},
      {"no such project", {}, {}, path(QStringLiteral("missing.vpp")), {}, {}, QStringLiteral("파일을 읽지 못했습니다: ")},
      {"the core refuses the file", {}, [] { Config c; c.openError = "not a project"; return c; }(), {}, {}, {},
       QStringLiteral(R"({"error":"다이어그램 엔진 오류: not a project"})")},
      {"a file where the folder goes", {}, {}, {}, path(QStringLiteral("file/out")), {}, QStringLiteral("폴더를 만들지 못했습니다: ")},
      {"a scene fails in the dump pass", {}, [] { Config c; c.failScene = {"d1"}; return c; }(), {}, {},
       path(QStringLiteral("dump.txt")), QStringLiteral(R"({"error":"다이어그램 엔진 오류: cannot draw d1"})")},
  };
  // The last case is the counterpart of the test above: a scene that fails during the dump pass
  // ends the run, while the same failure in the main pass is only counted.
  for (const auto& c : cases) {
    CoreCheck::Request r = request(c.arguments);
    if (c.project) r.project = *c.project;
    r.out = c.out;
    r.dump = c.dump;
    const Report out = run(c.config, r);
    if (!c.error) {
      EXPECT_EQ(out.status, 0) << c.what;
      // Two diagrams, the exports and the summary; without a dump there is no line for it. A
      // -coreView with no value after it is thus ignored, not refused.
      EXPECT_EQ(out.lines.size(), 4) << c.what;
      continue;
    }
    EXPECT_EQ(out.status, 1) << c.what;
    ASSERT_EQ(out.lines.size(), 1) << c.what;
    const QString line = QString::fromUtf8(out.lines[0]);
    // An expected text starting with a brace is the whole line. Otherwise it is just the beginning
    // of the message, because what follows depends on the temporary path or the system.
    if (c.error->startsWith(u'{')) EXPECT_EQ(line, *c.error) << c.what;
    else EXPECT_TRUE(line.startsWith(QStringLiteral(R"({"error":")") + *c.error)) << c.what << ": " << line.toStdString();
  }
}

TEST_F(StandInCheck, AProjectWithoutDiagramsStillFindsExportsAndSums) {
  Config config;
  config.diagrams = nlohmann::json::array();
  CoreCheck::Request r = request();
  r.dump = path(QStringLiteral("dump.txt"));
  const Report out = run(config, r);
  EXPECT_EQ(out.status, 0);
  // The dump, the exports and the summary. The searches do not depend on diagrams, so they still
  // find 3.
  ASSERT_EQ(out.lines.size(), 3);
  EXPECT_TRUE(out.lines[0].endsWith(R"("app_inspected":0,"app_inspect_elements":0,"app_inspect_failed":0,"app_found":3})"));
  EXPECT_TRUE(out.lines[1].startsWith(R"({"exports":true)"));
  EXPECT_TRUE(out.lines[2].contains(R"("diagrams":0,)"));
}

TEST(CoreCheck, PictureNamesKeepEveryIdInsideTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"d1", "d1.png"},
      {"mabc-12_x.y", "mabc-12_x.y.png"},
      {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd.png"},
      {"..", "...png"},
      {"a b%c~", "a%20b%25c%7E.png"},
      {"주문", "%EC%A3%BC%EB%AC%B8.png"},
      {"a\\b\nc", "a%5Cb%0Ac.png"},
  };
  // Letters, digits, dot, hyphen and underscore stay; other characters are written as their UTF-8
  // bytes, so each syllable of 주문 gives three codes. Encoding both slashes keeps the name a single
  // path component, and encoding the percent sign keeps "a/b" apart from "a%2Fb". The suffix turns
  // ".." into an ordinary file name.
  for (const auto& [id, name] : cases) EXPECT_EQ(CoreCheck::pictureName(QString::fromUtf8(id)), QString::fromUtf8(name)) << id;
}

TEST(CoreCheck, SwitchesComeFromArgumentsOverTheSettingsAndAreNeverStored) {
  // A settings store of this test's own.
  const QString organisation = QCoreApplication::organizationName();
  // A QSettings made without arguments finds its store by the organisation's name, so changing the
  // name leads the calls below away from the usual one. The old name is put back at the end.
  QCoreApplication::setOrganizationName(QStringLiteral("KestrovaCoreCheckTest"));
  // Drops what an earlier run that ended early may have left, since the first checks need an empty
  // store.
  QSettings().clear();

  // Naming a project with -vpp does not ask for the self-test; that takes coreCheck, as a switch
  // or as a setting.
  EXPECT_FALSE(CoreCheck::asked({QStringLiteral("kestrova"), QStringLiteral("-vpp"), QStringLiteral("a.vpp")}));
  const auto given = CoreCheck::asked({QStringLiteral("kestrova"), QStringLiteral("-coreCheck"), QStringLiteral("a.vpp"),
                                       QStringLiteral("-coreOut"), QStringLiteral("/tmp/o"), QStringLiteral("-coreDark"),
                                       QStringLiteral("YES"), QStringLiteral("-coreDump")});
  ASSERT_TRUE(given);
  EXPECT_EQ(given->project, QStringLiteral("a.vpp"));
  EXPECT_EQ(given->out, QStringLiteral("/tmp/o"));
  EXPECT_FALSE(given->dump); // given without a path
  EXPECT_TRUE(given->dark);
  // Reading the switches must leave no trace, or a later ordinary start would run the self-test
  // again.
  EXPECT_TRUE(QSettings().allKeys().isEmpty());

  QSettings().setValue(QStringLiteral("coreCheck"), QStringLiteral("stored.vpp"));
  // The word is interpreted: "NO" gives false although a value is present.
  QSettings().setValue(QStringLiteral("coreDark"), QStringLiteral("NO"));
  const auto stored = CoreCheck::asked({QStringLiteral("kestrova")});
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->project, QStringLiteral("stored.vpp"));
  EXPECT_FALSE(stored->dark);
  // The argument wins for this call, and the next line shows that the stored project is still the
  // old one.
  EXPECT_EQ(CoreCheck::asked({QStringLiteral("kestrova"), QStringLiteral("-coreCheck"), QStringLiteral("b.vpp")})->project,
            QStringLiteral("b.vpp"));
  EXPECT_EQ(QSettings().value(QStringLiteral("coreCheck")).toString(), QStringLiteral("stored.vpp"));

  QSettings().clear();
  QCoreApplication::setOrganizationName(organisation);
}

namespace {

// The built application, as a user runs it, with a settings store of its own.
Report runApplication(const QStringList& arguments, const QString& home) {
  QProcess process;
  // Starts from the current environment, because setting one replaces everything the process would
  // otherwise inherit.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The offscreen platform lets the application start on a machine without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova"), arguments);
  Report out;
  // Waits up to two minutes. A timeout, a failed start or a crash is reported here, and the caller
  // gets status -1 with no lines.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << "kestrova did not finish: " << process.errorString().toStdString();
    return out;
  }
  out.status = process.exitCode();
  // The output ends with a line break, which makes an empty last piece that is dropped. Durations
  // stay as printed, so the test below reads single fields instead of comparing whole lines.
  for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) out.lines.push_back(line);
  return out;
}

} // namespace

TEST(CoreCheckApplication, ChecksTheSampleProjectAndRefusesABrokenFile) {
  QTemporaryDir dir;
  const QString sample = dir.filePath(QStringLiteral("sample.vpp"));
  QFile file(sample);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(RealCore::sampleFile());
  // Closing writes out what is still buffered before the other process opens the file.
  file.close();

  const QString out = dir.filePath(QStringLiteral("out"));
  const Report run = runApplication({QStringLiteral("-coreCheck"), sample, QStringLiteral("-coreOut"), out,
                                  QStringLiteral("-coreDump"), dir.filePath(QStringLiteral("check.txt"))},
                                 dir.path());
  EXPECT_EQ(run.status, 0);
  std::vector<nlohmann::json> lines;
  for (const QByteArray& line : run.lines) {
    // With exceptions off, a line that is not JSON gives a discarded value. That is no object, so
    // the check below fails and shows the line.
    const nlohmann::json parsed = nlohmann::json::parse(line.toStdString(), nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << line.toStdString();
    lines.push_back(parsed);
  }
  const size_t diagrams = 18; // the sample's ER diagrams, its second class diagram and one of every other kind
  ASSERT_EQ(lines.size(), diagrams + 3); // dump, the diagrams, exports, summary
  EXPECT_GT(lines[0]["app_inspected"].get<int>(), 32);
  EXPECT_EQ(lines[0]["app_inspect_failed"], 0);
  QStringList pictures;
  for (size_t i = 1; i <= diagrams; ++i) {
    EXPECT_TRUE(lines[i]["ai_context"].is_number()) << lines[i].dump();
    EXPECT_GT(lines[i]["items"].get<int>(), 0);
    // The file name is worked out from the reported id with the same function the application
    // uses, and looked up in the output folder below.
    pictures << CoreCheck::pictureName(QString::fromStdString(lines[i]["id"].get<std::string>()));
  }
  EXPECT_EQ(lines[diagrams + 1]["create_table"], 32);
  EXPECT_GT(lines[diagrams + 1]["ddl_chars"].get<int>(), 10000);
  EXPECT_EQ(lines[diagrams + 2]["failed"], 0);
  EXPECT_EQ(lines[diagrams + 2]["diagrams"], static_cast<int>(diagrams));
  // An image that cannot be loaded is null, so this checks that each file exists and also decodes.
  for (const QString& picture : pictures) EXPECT_FALSE(QImage(QDir(out).filePath(picture)).isNull()) << picture.toStdString();

  const QString broken = dir.filePath(QStringLiteral("broken.vpp"));
  QFile junk(broken);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. The first 16 bytes are a correct SQLite signature and the other 15 are not a database, so
  // the signature alone must not be enough.
  junk.write("SQLite format 3\0 but not really", 31);
  junk.close();
  const Report refused = runApplication({QStringLiteral("-coreCheck"), broken}, dir.path());
  EXPECT_EQ(refused.status, 1);
  ASSERT_EQ(refused.lines.size(), 1);
  const nlohmann::json error = nlohmann::json::parse(refused.lines[0].toStdString());
  ASSERT_TRUE(error["error"].is_string());
  // The error is the line's only key, so no partial result is mixed in with it.
  EXPECT_EQ(error.size(), 1u);
}

// Scenes, previews, pictures, lines and the palette through the bridge: the bridge's rules against
// a stand-in core written here, and the real core's drawings of the sample project prepared and
// rendered by the real renderer.
#include "Bridge/JSONWriter.h"
#include "RealCoreSupport.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/SceneImage.h"
#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <zlib.h>

#include <cmath>
#include <numeric>

using namespace CoreTest;

namespace {

// Packs the bytes as one complete gzip stream, the form in which the picture test hands its
// picture to the bridge.
QByteArray gzip(const QByteArray& data) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it is asked for after the init. It is large
  // enough for the whole output, which lets a single deflate call finish.
  QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
  // The cast is for zlib's non-const input pointer; deflate only reads from it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  // Cuts off the part of the uninitialized buffer that was not written. The total is read before
  // deflateEnd releases the stream's state.
  out.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

// Encodes in memory. PNG is lossless, so tests can compare the size and exact colours after
// decoding.
QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QImage swatch(int w, int h, QColor color) {
  QImage image(w, h, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so the fill is what makes the content predictable.
  image.fill(color);
  return image;
}

// A script expression for a Uint8Array of the bytes.
QString uint8Array(const QByteArray& bytes) {
  QStringList numbers;
  // Where char is signed, the byte 0x8B would print as -117; going through unsigned char gives
  // 139.
  for (const char b : bytes) numbers << QString::number(static_cast<unsigned char>(b));
  return QStringLiteral("new Uint8Array([%1])").arg(numbers.join(u','));
}

// Builds the text of a small scene with one image item per reference. Repeated references are
// kept, which the test of loading once depends on, and an empty list gives a scene without items.
QString sceneWithImages(const QStringList& refs) {
  nlohmann::json items = nlohmann::json::array();
  for (const QString& ref : refs)
    items.push_back({{"t", "image"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}, {"href", ref.toStdString()}});
  const nlohmann::json scene = {{"name", "d"}, {"viewBox", {0, 0, 100, 100}}, {"font", "x"}, {"gradients", nlohmann::json::object()},
                                {"clips", nlohmann::json::array()}, {"items", items}};
  return QString::fromStdString(scene.dump());
}

// The answer of an operation that never fails.
std::optional<QString> answered(QCoro::Task<std::optional<QString>>&& task) {
  auto out = wait(std::move(task));
  // The outer optional says whether the operation succeeded, the inner one whether it had an
  // answer. Recording a failure here keeps a test that expects nullopt from passing on a failed
  // operation.
  if (!out.value) {
    ADD_FAILURE() << "the operation failed";
    return std::nullopt;
  }
  return *out.value;
}

// Fixture with a scripted core whose functions each test answers for itself. The calls are
// recorded, and calls() hands back those made since it was last read.
class StandInScenes : public StandInCore {
protected:
  // Names the core functions that the tests below answer or look for among the calls. The extra
  // script declares pictures, which the answer for file looks its keys up in.
  StandInScenes()
      : StandInCore(standInCore({QStringLiteral("scene"), QStringLiteral("previewPart"), QStringLiteral("file"),
                                 QStringLiteral("lines"), QStringLiteral("lineMenu"), QStringLiteral("tools"),
                                 QStringLiteral("toolHint"), QStringLiteral("pickToolEnd"), QStringLiteral("createRequest")},
                                QStringLiteral("var pictures = {};\n"))) {}
};

} // namespace

TEST_F(StandInScenes, ASceneCallsTheCoreOnceWithItsArgumentsAndPreparesTheAnswer) {
  answerText("scene", sceneWithImages({}));
  // The view reaches the core as a script object, not as JSON text, as the recorded call below
  // shows.
  const JSONValue::Object view = {{QStringLiteral("areas"), JSONValue(QStringLiteral("hidden"))},
                                  {QStringLiteral("comments"), JSONValue(true)}};
  const auto out = wait(engine().scene(QStringLiteral("d1"), true, view));
  ASSERT_TRUE(out.value.has_value());
  EXPECT_EQ((*out.value)->name, QStringLiteral("d"));
  EXPECT_TRUE((*out.value)->images.isEmpty());
  // The last argument is the scene the window holds (none here): the core answers it whole.
  EXPECT_EQ(calls(), nlohmann::json::parse(R"([["scene", "d1", true, {"areas": "hidden", "comments": true}, null]])"));

  // An exception in the script comes back as the bridge's failure, with the text the script error
  // gives for itself.
  answer("scene", QStringLiteral("function () { throw new Error('no such diagram'); }"));
  const auto failed = wait(engine().scene(QStringLiteral("d1"), false, {}));
  ASSERT_TRUE(failed.failure().has_value());
  EXPECT_EQ(failed.failure()->text(), QStringLiteral("Error: no such diagram"));

  // The text is valid JSON but its name is a number, so the call itself succeeds and preparing the
  // scene is what fails.
  answer("scene", QStringLiteral("'{\"name\": 1}'"));
  const auto bad = wait(engine().scene(QStringLiteral("d1"), false, {}));
  EXPECT_FALSE(bad.value.has_value());
  EXPECT_FALSE(bad.failure().has_value()); // the decoder's error, not the bridge's
  // Failures returned to the caller are not logged as well.
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(StandInScenes, PicturesAreLoadedOncePerKeyAndAFaultyOneIsLeftOut) {
  // The unusual 4 by 3 size lets the check below recognise this picture by its dimensions.
  const QByteArray red = gzip(pngOf(swatch(4, 3, Qt::red)));
  // Only the key bad throws. Other keys return whatever pictures holds, so one function can supply
  // good bytes, wrong types and null.
  answer("file", QStringLiteral("function (key) { if (key === 'bad') throw new Error('lost'); return pictures[key]; }"));
  // The closing 'ok' shows that the script ran to its end, so each entry is set before the scene
  // is asked for.
  EXPECT_EQ(eval(engine(), QStringLiteral("pictures.red = %1; pictures.text = 'png'; pictures.number = 7; pictures.none = null;"
                                          "pictures.junk = new Uint8Array([1, 2, 3]); 'ok'")
                               .arg(uint8Array(red))),
            QStringLiteral("ok"));
  // Eight references come down to six keys to ask for: red appears twice, and the one with another
  // prefix is not a picture of the core's.
  const QStringList refs = {QStringLiteral("kestrova-file:red"),  QStringLiteral("kestrova-file:red"),
                            QStringLiteral("kestrova-file:bad"),  QStringLiteral("kestrova-file:text"),
                            QStringLiteral("kestrova-file:number"), QStringLiteral("kestrova-file:none"),
                            QStringLiteral("kestrova-file:junk"), QStringLiteral("elsewhere:red")};
  answerText("scene", sceneWithImages(refs));

  const auto first = wait(engine().scene(QStringLiteral("d"), false, {}));
  ASSERT_TRUE(first.value.has_value());
  const auto& images = (*first.value)->images;
  // One faulty picture does not fail the scene. Of the six keys only red gives an image, stored
  // under the full reference although the core was asked for the bare key.
  ASSERT_EQ(images.size(), 1);
  EXPECT_EQ(images.value(QStringLiteral("kestrova-file:red")).size(), QSize(4, 3));
  std::set<std::string> asked;
  // The set hides repeated keys, so the calls are counted as well. Six keys and six calls together
  // show that red was asked for once.
  int fileCalls = 0;
  for (const auto& call : calls())
    if (call[0] == "file") {
      asked.insert(call[1].get<std::string>());
      ++fileCalls;
    }
  EXPECT_EQ(asked, (std::set<std::string>{"red", "bad", "text", "number", "none", "junk"}));
  EXPECT_EQ(fileCalls, 6); // one reference, one call
  // Only the exception is logged. The text, the number, the null and the undecodable bytes are
  // left out without a line.
  EXPECT_EQ(log.take(), QStringList{QStringLiteral("[core] picture bad: Error: lost")});

  // The decoded picture is kept; the failures are asked again.
  const auto second = wait(engine().scene(QStringLiteral("d"), false, {}));
  ASSERT_TRUE(second.value.has_value());
  EXPECT_EQ((*second.value)->images.size(), 1);
  // Reading calls() again gives only what the second scene caused, so red must be missing from the
  // set this time.
  asked.clear();
  for (const auto& call : calls())
    if (call[0] == "file") asked.insert(call[1].get<std::string>());
  EXPECT_EQ(asked, (std::set<std::string>{"bad", "text", "number", "none", "junk"}));
  // The picture's exception was put back to what it was (nothing), so no later call reports it.
  log.take();
  // An exception left behind in the script context would show up in the next evaluation or call,
  // so one of each follows and the log must stay empty.
  EXPECT_EQ(eval(engine(), QStringLiteral("1")), QStringLiteral("1"));
  EXPECT_TRUE(wait(engine().toolHint(QStringLiteral("d"), QStringLiteral("t"), std::nullopt)).value.has_value());
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(StandInScenes, APreviewSendsItsArgumentsAsJsonText) {
  answerText("previewPart", sceneWithImages({}));
  // The arguments travel as one JSON text, so the recorded call holds the string [["s1"],[1.5,-2]]
  // and not nested script arrays.
  const auto out = wait(engine().preview(QStringLiteral("d1"), QStringLiteral("move"),
                                         {nlohmann::json::array({"s1"}), nlohmann::json::array({1.5, -2})}, false, {}));
  ASSERT_TRUE(out.value.has_value());
  // No arguments are still sent, as the text "[]".
  const auto empty = wait(engine().preview(QStringLiteral("d1"), QStringLiteral("caption"), {}, true, {}));
  ASSERT_TRUE(empty.value.has_value());
  EXPECT_EQ(calls(), nlohmann::json::parse(R"([["previewPart", "d1", "move", "[[\"s1\"],[1.5,-2]]", false, {}],
                                              ["previewPart", "d1", "caption", "[]", true, {}]])"));

  // Arguments the writer refuses never reach the core.
  const auto refused = wait(engine().preview(QStringLiteral("d1"), QStringLiteral("move"), {std::nan("")}, false, {}));
  // NaN has no JSON form, so the preview fails while its arguments are written, and the empty call
  // list shows that this happens before the core is asked.
  EXPECT_FALSE(refused.value.has_value());
  EXPECT_TRUE(calls().empty());

  // Script null is the text "null": no scene, by the decoder's error rather than the bridge's.
  answer("previewPart", QStringLiteral("null"));
  const auto null = wait(engine().preview(QStringLiteral("d1"), QStringLiteral("move"), {}, false, {}));
  EXPECT_FALSE(null.value.has_value());
  EXPECT_FALSE(null.failure().has_value());
  // In contrast to the null answer, an exception does arrive as the bridge's own failure.
  answer("previewPart", QStringLiteral("function () { throw new Error('refused'); }"));
  const auto thrown = wait(engine().preview(QStringLiteral("d1"), QStringLiteral("move"), {}, false, {}));
  ASSERT_TRUE(thrown.failure().has_value());
  EXPECT_EQ(thrown.failure()->text(), QStringLiteral("Error: refused"));
}

TEST_F(StandInScenes, LinesAreReadLeniently) {
  // The answer is script source, so JSON text has to stand in script quotes inside it. The flag
  // fails is left false except for answers that should give no value at all.
  struct Case {
    const char* name;
    QString answer; // a script expression
    QMap<QString, CoreEngine::Line> lines;
    bool fails = false;
  };
  // Leniency differs by level. An entry that is no object empties the whole result, even beside a
  // good one. Inside a line, a point with too few numbers is dropped alone, while text among the
  // numbers drops all its points. A caption lacking w and h gets 0 for them, but one with text as
  // a number is left out.
  const std::vector<Case> cases = {
      {"empty object", QStringLiteral("'{}'"), {}},
      {"nothing", QStringLiteral("undefined"), {}},
      {"an array", QStringLiteral("'[1, 2]'"), {}},
      {"a value that is no object", QStringLiteral("'{\"a\": {\"points\": [[1, 2]]}, \"b\": 3}'"), {}},
      {"no points", QStringLiteral("'{\"a\": {}}'"), {{QStringLiteral("a"), {}}}},
      {"a third number", QStringLiteral("'{\"a\": {\"points\": [[10, 20, 30], [1, 2]]}}'"),
       {{QStringLiteral("a"), {{QPointF(10, 20), QPointF(1, 2)}, std::nullopt}}}},
      {"a short point", QStringLiteral("'{\"a\": {\"points\": [[10], [1, 2]]}}'"),
       {{QStringLiteral("a"), {{QPointF(1, 2)}, std::nullopt}}}},
      {"points that are not number lists", QStringLiteral("'{\"a\": {\"points\": [[1, \"x\"]]}}'"), {{QStringLiteral("a"), {}}}},
      {"a partial caption", QStringLiteral("'{\"a\": {\"caption\": {\"x\": 5, \"y\": 6}}}'"),
       {{QStringLiteral("a"), {{}, QRectF(5, 6, 0, 0)}}}},
      {"a caption with text", QStringLiteral("'{\"a\": {\"caption\": {\"x\": 5, \"w\": \"wide\"}}}'"), {{QStringLiteral("a"), {}}}},
      {"not JSON", QStringLiteral("'{'"), {}, true},
      {"a bare number", QStringLiteral("'5'"), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer("lines", c.answer);
    const auto out = wait(engine().lines(QStringLiteral("d")));
    // These two answers have no object or array at the top, so they fail instead of reading as no
    // lines.
    if (c.fails) {
      EXPECT_FALSE(out.value.has_value());
      continue;
    }
    ASSERT_TRUE(out.value.has_value());
    // Compares the complete map, so an extra line, a lost caption or a changed point order would
    // also be caught.
    EXPECT_EQ(*out.value, c.lines);
  }
  answer("lines", QStringLiteral("function () { throw new Error('gone'); }"));
  const auto thrown = wait(engine().lines(QStringLiteral("d")));
  ASSERT_TRUE(thrown.failure().has_value());
  EXPECT_EQ(thrown.failure()->text(), QStringLiteral("Error: gone"));
}

// The menu is returned directly, without waiting on a task, and the different bad answers all come
// back as an empty optional.
TEST_F(StandInScenes, TheLineMenuIsAskedAtOnceAndNeverFails) {
  // One field of the wrong type must not spoil the rest: elbow is text and is dropped, while its
  // neighbours are kept.
  answer("lineMenu", QStringLiteral("'{\"bends\": 2, \"squareAll\": [[0, 0], [0, 5]], \"elbow\": \"no\", \"straighten\": [[1]]}'"));
  const auto menu = engine().lineMenuNow(QStringLiteral("d"), QStringLiteral("l1"), 1);
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(menu->bends, 2);
  EXPECT_EQ(menu->squareAll, (CoreScene::PointList{{0, 0}, {0, 5}}));
  EXPECT_FALSE(menu->elbow.has_value());
  // Point lists of the menu are passed on as they came, so even a point with one number stays. The
  // reading of lines would drop it.
  EXPECT_EQ(menu->straighten, (CoreScene::PointList{{1}}));
  EXPECT_FALSE(menu->squareOne.has_value());

  answer("lineMenu", QStringLiteral("'{}'"));
  // An empty object is a valid menu with default values, which differs from the empty optional
  // that bad answers give.
  EXPECT_EQ(engine().lineMenuNow(QStringLiteral("d"), QStringLiteral("l1"), std::nullopt), CoreEngine::LineMenu{});
  // An index that is not given goes to the core as null, so the core always gets three arguments
  // here.
  EXPECT_EQ(calls(), nlohmann::json::parse(R"([["lineMenu", "d", "l1", 1], ["lineMenu", "d", "l1", null]])"));

  for (const char* bad : {"'[1]'", "null", "'{'", "function () { throw new Error('x'); }"}) {
    SCOPED_TRACE(bad);
    answer("lineMenu", QString::fromLatin1(bad));
    EXPECT_FALSE(engine().lineMenuNow(QStringLiteral("d"), QStringLiteral("l1"), std::nullopt).has_value());
  }
  // Of the four bad answers only the exception leaves a log line, which names the core function.
  // The other three are refused quietly.
  EXPECT_EQ(log.take(), QStringList{QStringLiteral("[core] lineMenu: Error: x")});
}

TEST_F(StandInScenes, ToolsTakeTheirDefaultsAndIcons) {
  // A drawable scene 16 units wide and high, which the second tool carries as its icon.
  const QString icon = QStringLiteral(R"({"name": "i", "viewBox": [0, 0, 16, 16], "font": "f", "gradients": {}, "clips": [],
      "items": [{"t": "rect", "x": 2, "y": 2, "width": 12, "height": 12, "f": "#000000"}]})");
  // The icon's JSON is pasted in as a script literal, which works because JSON is also a script
  // expression. The four tools range from complete to entirely empty.
  answer("tools", QStringLiteral("JSON.stringify([{id: 'table'}, {vp: 'Later', label: 'L', mode: 'place', group: 'common', "
                                 "edit: 'name', single: true, area: 1, icon: %1}, {icon: {name: 'broken'}}, {}])")
                      .arg(icon));
  const auto out = wait(engine().tools(QStringLiteral("d")));
  ASSERT_TRUE(out.value.has_value());
  const auto& tools = *out.value;
  // Nothing is dropped: a broken icon or an empty object still gives a tool, so positions match
  // the core's list.
  ASSERT_EQ(tools.size(), 4);
  EXPECT_EQ(tools[0].tool, QStringLiteral("table"));
  // A tool is identified by its id; without one, as for the next tool, the identity is "later:"
  // followed by its vp.
  EXPECT_EQ(tools[0].identity(), QStringLiteral("table"));
  EXPECT_EQ(tools[0].label, QString());
  // Only an id was given, so pick and diagram are the defaults for mode and group.
  EXPECT_EQ(tools[0].mode, QStringLiteral("pick"));
  EXPECT_EQ(tools[0].group, QStringLiteral("diagram"));
  EXPECT_FALSE(tools[0].edit.has_value());
  EXPECT_FALSE(tools[0].single);
  EXPECT_TRUE(tools[0].icon.isNull());
  EXPECT_EQ(tools[1].identity(), QStringLiteral("later:Later"));
  EXPECT_EQ(tools[1].edit, QStringLiteral("name"));
  EXPECT_TRUE(tools[1].single);
  EXPECT_FALSE(tools[1].area); // 1 is no Bool
  // The 16-unit view box is rendered at two pixels per unit, hence 32.
  EXPECT_EQ(tools[1].icon.size(), QSize(32, 32));
  EXPECT_TRUE(tools[2].icon.isNull()); // an icon scene that does not prepare
  // With neither id nor vp the identity is the bare prefix, so two such tools would share it.
  EXPECT_EQ(tools[3].identity(), QStringLiteral("later:"));

  // An empty palette is a success, unlike an answer of the wrong form.
  answer("tools", QStringLiteral("'[]'"));
  const auto none = wait(engine().tools(QStringLiteral("d")));
  ASSERT_TRUE(none.value.has_value());
  EXPECT_TRUE(none.value->isEmpty());
  // Both texts parse as JSON but are not a list of objects. That is reported as the bridge's
  // failure, with the function's name as its text.
  for (const char* bad : {"'{}'", "'[\"x\"]'"}) {
    SCOPED_TRACE(bad);
    answer("tools", QString::fromLatin1(bad));
    const auto failed = wait(engine().tools(QStringLiteral("d")));
    ASSERT_TRUE(failed.failure().has_value());
    EXPECT_EQ(failed.failure()->text(), QStringLiteral("tools"));
  }
  // JSON whose top level is a bare value does not parse as an answer at all.
  answer("tools", QStringLiteral("null"));
  const auto null = wait(engine().tools(QStringLiteral("d")));
  EXPECT_FALSE(null.value.has_value());
  EXPECT_TRUE(null.threwDecodeError());
}

TEST_F(StandInScenes, HintsEndsAndCreateRequests) {
  // The answer depends on whether first is null, which shows that nullopt arrives as script null.
  // A null coming back becomes nullopt again.
  answer("toolHint", QStringLiteral("function (d, tool, first) { return first === null ? 'first' : null; }"));
  EXPECT_EQ(answered(engine().toolHint(QStringLiteral("d"), QStringLiteral("t"), std::nullopt)), QStringLiteral("first"));
  EXPECT_EQ(answered(engine().toolHint(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("s1"))), std::nullopt);
  // Throws for one shape only, so the same function covers an accepted end and a core that fails.
  answer("pickToolEnd", QStringLiteral("function (d, tool, first, shape) { if (shape === 'x') throw new Error('no'); return shape; }"));
  EXPECT_EQ(answered(engine().pickToolEnd(QStringLiteral("d"), QStringLiteral("t"), std::nullopt, QStringLiteral("s2"))),
            QStringLiteral("s2"));
  // Here nullopt comes from the exception and not from the core's answer, yet the operation still
  // counts as successful.
  EXPECT_EQ(answered(engine().pickToolEnd(QStringLiteral("d"), QStringLiteral("t"), QStringLiteral("s1"), QStringLiteral("x"))),
            std::nullopt);
  EXPECT_EQ(calls(), nlohmann::json::parse(R"([["toolHint", "d", "t", null], ["toolHint", "d", "t", "s1"],
      ["pickToolEnd", "d", "t", null, "s2"], ["pickToolEnd", "d", "t", "s1", "x"]])"));
  EXPECT_TRUE(log.lines().isEmpty()); // the exception is dropped quietly, and cleared

  // The core gets the request as JSON text and parses it itself. Its answer is a list with the
  // operation first and the arguments after it.
  answer("createRequest", QStringLiteral("function (d, text) { return JSON.stringify(['addTable', d, JSON.parse(text).at]); }"));
  const auto made = wait(engine().createRequest(QStringLiteral("d"), {{"kind", "table"}, {"at", {10.5, 20}}}));
  ASSERT_TRUE(made.value.has_value());
  EXPECT_EQ(*made.value, (std::optional<CoreEngine::EditArgs>{{"addTable", "d", {10.5, 20}}}));
  // An answer that parses but is no list means there is nothing to create: the call succeeds and
  // the inner optional is empty. Text that is not JSON, tried last, fails the call instead.
  for (const char* nothing : {"'{\"op\": 1}'", "null"}) {
    answer("createRequest", QString::fromLatin1(nothing));
    const auto none = wait(engine().createRequest(QStringLiteral("d"), nlohmann::json::object()));
    ASSERT_TRUE(none.value.has_value()) << nothing;
    EXPECT_FALSE(none.value->has_value()) << nothing;
  }
  answer("createRequest", QStringLiteral("'not json'"));
  EXPECT_FALSE(wait(engine().createRequest(QStringLiteral("d"), nlohmann::json::object())).value.has_value());
}

namespace {

using RealCoreScenes = RealCore::SampleOpen;

// Returns the first shape for which both label and type match, or null. The pointer leads into the
// scene's own list, so the scene must outlive it.
const SceneShape* shapeWithLabel(const PreparedScene& scene, const QString& label, const QString& type) {
  for (const SceneShape& s : scene.shapes)
    if (s.label == label && s.type == type) return &s;
  return nullptr;
}

// Every text of every box lies inside the box, as the renderer sets it in the bundled font.
void expectTextsInsideBoxes(const PreparedScene& scene) {
  // Counts the texts actually checked, since a scene without owned texts would otherwise pass with
  // nothing tested.
  int texts = 0;
  for (const Prepared& item : scene.items()) {
    // Texts without an owner belong to no shape, so there is no frame to hold them against.
    if (!std::holds_alternative<PreparedText>(item.kind) || !item.owner) continue;
    // The owner is an index into the scene's shapes; at() throws if the two ever disagree.
    const SceneShape& shape = scene.shapes.at(size_t(*item.owner));
    // A connector's frame is not a box meant to hold its text, so its captions are left out.
    if (shape.isConnector) continue;
    ++texts;
    // Half a unit of slack on each side allows for rounding in text measurement. A text from x 9.6
    // still passes in a box that starts at 10.
    EXPECT_TRUE(shape.frame.adjusted(-0.5, -0.5, 0.5, 0.5).contains(item.bounds))
        << shape.label.toStdString() << ": " << item.bounds.x() << "," << item.bounds.y() << " " << item.bounds.width()
        << "x" << item.bounds.height() << " in " << shape.frame.x() << "," << shape.frame.y() << " "
        << shape.frame.width() << "x" << shape.frame.height();
  }
  EXPECT_GT(texts, 0);
}

// Pictures are written out for looking at when KESTROVA_SCENE_PICTURES names a folder.
void keep(const QByteArray& png, const QString& name) {
  const QString folder = qEnvironmentVariable("KESTROVA_SCENE_PICTURES");
  if (folder.isEmpty()) return;
  // An existing picture of the same name is overwritten. If the file cannot be opened nothing is
  // written, and the test result does not depend on it.
  QFile f(QDir(folder).filePath(name));
  if (f.open(QIODevice::WriteOnly)) f.write(png);
}

} // namespace

TEST_F(RealCoreScenes, EveryDiagramOfTheSampleIsDrawnPreparedAndRenderedInBothAppearances) {
  // Without diagrams the loop would pass without testing anything.
  ASSERT_FALSE(diagrams_.isEmpty());
  for (const auto& d : diagrams_) {
    for (bool dark : {false, true}) {
      SCOPED_TRACE(d.type.toStdString() + (dark ? " dark" : " light"));
      const JSONValue::Object view = {{QStringLiteral("areas"), JSONValue(QStringLiteral("adapt"))},
                                      {QStringLiteral("tables"), JSONValue(QStringLiteral("adapt"))},
                                      {QStringLiteral("others"), JSONValue(QStringLiteral("adapt"))},
                                      {QStringLiteral("comments"), JSONValue(false)}};
      const auto scene = RealCore::need(wait(engine().scene(d.id, dark, view)), "scene");
      ASSERT_TRUE(scene);
      // The optional holds a pointer to the scene, hence the two dereferences.
      const PreparedScene& s = **scene;
      EXPECT_EQ(s.name, d.name);
      EXPECT_EQ(s.diagramType, d.type);
      // The shape count from the diagram list must match the scene, so a shape lost in drawing is
      // noticed.
      EXPECT_EQ(qint64(s.shapes.size()), d.shapes);
      EXPECT_EQ(s.paper, dark ? QColor(0x1E, 0x1F, 0x22) : QColor(Qt::white));
      EXPECT_EQ(s.itemCount(), std::accumulate(s.counts.begin(), s.counts.end(), qint64(0))); // every item drawable
      expectTextsInsideBoxes(s);
      const auto png = SceneImage::png(s, 1);
      ASSERT_TRUE(png.has_value());
      const QImage image = QImage::fromData(*png);
      // At scale 1 the picture is the scene's box rounded up to whole pixels, so a width of 100.2
      // would give 101.
      EXPECT_EQ(image.size(), QSize(int(std::ceil(s.box.width())), int(std::ceil(s.box.height()))));
      keep(*png, d.type + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
  }
  const auto scene = RealCore::need(wait(engine().scene(er_.id, false, {})), "scene");
  ASSERT_TRUE(scene);
  EXPECT_NE(shapeWithLabel(**scene, QStringLiteral("customer"), QStringLiteral("DBTable")), nullptr);
  EXPECT_NE(shapeWithLabel(**scene, QStringLiteral("fk_customer"), QStringLiteral("DBForeignKey")), nullptr);
  // A kind that does not occur has no entry in counts, and value() then gives 0.
  EXPECT_EQ((*scene)->counts.value(QStringLiteral("image")), 0);
}

TEST_F(RealCoreScenes, APreviewShowsTheMovedTableAndItsLinesAndLeavesTheModel) {
  const auto before = RealCore::need(wait(engine().scene(er_.id, false, {})), "scene");
  ASSERT_TRUE(before);
  // Points into before, which therefore has to stay alive: the shape is compared with the preview
  // and with the later scene.
  const SceneShape* customer = shapeWithLabel(**before, QStringLiteral("customer"), QStringLiteral("DBTable"));
  ASSERT_NE(customer, nullptr);
  // The move takes a list of shape ids and then the offset, 25 across and 40 down.
  const auto preview = RealCore::need(
      wait(engine().preview(er_.id, QStringLiteral("move"), {nlohmann::json::array({customer->id.toStdString()}), {25, 40}}, false, {})),
      "preview");
  ASSERT_TRUE(preview);
  // The ids in hide are the shapes of the full scene that the preview draws in their new place.
  EXPECT_TRUE((*preview)->hide.contains(customer->id));
  EXPECT_GT((*preview)->hide.size(), 1); // its lines follow
  // Looking the hidden ids up in the earlier scene must find each of them. An unknown id would
  // make the result smaller.
  EXPECT_EQ((*before)->owners((*preview)->hide).size(), (*preview)->hide.size());
  const SceneShape* moved = shapeWithLabel(**preview, QStringLiteral("customer"), QStringLiteral("DBTable"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->frame, customer->frame.translated(25, 40));

  const auto after = RealCore::need(wait(engine().scene(er_.id, false, {})), "scene");
  ASSERT_TRUE(after);
  // A scene asked for after the preview still has the table in its old place, so the preview
  // changed nothing in the model.
  EXPECT_EQ(shapeWithLabel(**after, QStringLiteral("customer"), QStringLiteral("DBTable"))->frame, customer->frame);

  // A move without arguments makes the core's script throw, and the failure is marked as coming
  // from the script.
  const auto refused = wait(engine().preview(er_.id, QStringLiteral("move"), {}, false, {}));
  ASSERT_TRUE(refused.failure().has_value());
  EXPECT_EQ(refused.failure()->kind(), CoreEngine::Failure::Script);
}

TEST_F(RealCoreScenes, LinesTheLineMenuAndItsProposalsCommit) {
  // The server starts from the same sample file as the engine. The member joins the two, so an
  // edit made here is committed and the engine can be asked about its result.
  kestrova::EditServer server(RealCore::read(RealCore::sampleFile()));
  RealCore::Member member(engine(), server);
  const auto scene = RealCore::need(wait(engine().scene(er_.id, false, {})), "scene");
  ASSERT_TRUE(scene);
  const auto lines = RealCore::need(wait(engine().lines(er_.id)), "lines");
  ASSERT_TRUE(lines);
  // Counting the connectors allows the size check after the loop: each connector has a line, and
  // no line exists without one.
  int connectors = 0;
  for (const SceneShape& s : (*scene)->shapes) {
    if (!s.isConnector) continue;
    ++connectors;
    ASSERT_TRUE(lines->contains(s.id));
    const auto& points = (*lines)[s.id].points;
    ASSERT_GE(points.size(), 2);
    ASSERT_TRUE(s.ends.has_value());
    // The line's first point must be the connector's own first end, given by the first two numbers
    // of ends. Otherwise handles and drawing would not meet.
    EXPECT_EQ(points.front(), QPointF((*s.ends)[0], (*s.ends)[1]));
  }
  EXPECT_EQ(lines->size(), connectors);

  const SceneShape* fk = shapeWithLabel(**scene, QStringLiteral("fk_customer"), QStringLiteral("DBForeignKey"));
  ASSERT_NE(fk, nullptr);
  const auto menu = engine().lineMenuNow(er_.id, fk->id, std::nullopt);
  ASSERT_TRUE(menu.has_value());
  // The relationship starts out straight, so the bends counted later come from this test's edit
  // alone.
  EXPECT_EQ(menu->bends, 0);
  ASSERT_TRUE(menu->elbow.has_value());
  // The proposed points are rebuilt as JSON pairs, because the edit takes its arguments as JSON.
  nlohmann::json points = nlohmann::json::array();
  for (const auto& p : *menu->elbow) points.push_back({p[0], p[1]});
  ASSERT_TRUE(member.edit(QStringLiteral("bends"), {er_.id.toStdString(), fk->id.toStdString(), points, "elbow"}));
  const auto bent = engine().lineMenuNow(er_.id, fk->id, 1);
  ASSERT_TRUE(bent.has_value());
  // The proposal includes both ends of the line, which are not bends: three points would mean one
  // bend.
  EXPECT_EQ(bent->bends, menu->elbow->size() - 2);
  // Proposals to straighten the line and to delete a bend are expected once it has bends. This
  // menu was asked for with index 1.
  EXPECT_TRUE(bent->straighten.has_value());
  EXPECT_TRUE(bent->deleteBend.has_value());
  // A line the diagram does not have gives no menu at all, not an empty one.
  EXPECT_FALSE(engine().lineMenuNow(er_.id, QStringLiteral("no-such-line"), std::nullopt).has_value());
}

TEST_F(RealCoreScenes, ThePaletteMakesTablesAndRelationships) {
  kestrova::EditServer server(RealCore::read(RealCore::sampleFile()));
  RealCore::Member member(engine(), server);
  const auto tools = RealCore::need(wait(engine().tools(er_.id)), "tools");
  ASSERT_TRUE(tools);
  QStringList ids;
  for (const auto& t : *tools) {
    ids << t.identity();
    // Each tool must bring an icon that renders, since one that does not prepare would be null and
    // have no size.
    EXPECT_EQ(t.icon.size(), QSize(32, 32)) << t.vp.toStdString();
    EXPECT_TRUE(SceneImage::isTemplate(t.icon));
  }
  EXPECT_EQ(tools->front().mode, QStringLiteral("pick")) << "the pointer comes without a mode";
  // The lists are compared in order, so moving a tool in the palette fails this as much as
  // removing one.
  EXPECT_EQ(ids, QStringList({"cursor", "table", "view", "one-many", "one-one", "many-one", "many-many", "sequence", "procedures",
                              "triggers", "result-set", "rest", "decision-table", "constraint", "rule", "area", "uses",
                              "note", "draw-rect", "draw-ellipse", "draw-line", "pencil", "draw-text", "image",
                              "screen-capture"}));

  // Both levels are checked: the call succeeded and there is a hint for the first end.
  const auto hint = wait(engine().toolHint(er_.id, QStringLiteral("one-many"), std::nullopt));
  ASSERT_TRUE(hint.value && *hint.value);
  const auto scene = RealCore::need(wait(engine().scene(er_.id, false, {})), "scene");
  const SceneShape* cart = shapeWithLabel(**scene, QStringLiteral("cart"), QStringLiteral("DBTable"));
  const SceneShape* note = shapeWithLabel(**scene, QStringLiteral("주문과 결제 흐름의 핵심 테이블입니다."), QStringLiteral("NOTE"));
  ASSERT_TRUE(cart && note);
  // With no first end yet, the table is accepted and its own id comes back. The note on the next
  // line is refused as the second end, which is reported as no answer and not as an error.
  EXPECT_EQ(answered(engine().pickToolEnd(er_.id, QStringLiteral("one-many"), std::nullopt, cart->id)), cart->id);
  EXPECT_EQ(answered(engine().pickToolEnd(er_.id, QStringLiteral("one-many"), cart->id, note->id)), std::nullopt);

  const auto table = RealCore::need(wait(engine().createRequest(er_.id, {{"kind", "table"}, {"at", {900.0, 1400.0}}})), "createRequest");
  ASSERT_TRUE(table && *table);
  // The first entry of the request is the operation's name and the rest are its arguments, so the
  // list is split here before it is sent.
  const auto created = member.edit(QString::fromStdString((**table)[0].get<std::string>()),
                                   CoreEngine::EditArgs((**table).begin() + 1, (**table).end()));
  // The focus of the result names the newly made shape. The relationship below needs that id as
  // its second end.
  ASSERT_TRUE(created && created->focus);
  const auto link = RealCore::need(
      wait(engine().createRequest(er_.id, {{"kind", "one-many"}, {"from", cart->id.toStdString()}, {"to", created->focus->shapeId.toStdString()}})),
      "createRequest");
  ASSERT_TRUE(link && *link);
  const auto linked = member.edit(QString::fromStdString((**link)[0].get<std::string>()), CoreEngine::EditArgs((**link).begin() + 1, (**link).end()));
  ASSERT_TRUE(linked && linked->focus);

  const auto redrawn = RealCore::need(wait(engine().scene(er_.id, false, {})), "scene");
  ASSERT_TRUE(redrawn);
  bool table1 = false, line = false;
  for (const SceneShape& s : (*redrawn)->shapes) {
    // The flags collect over the whole loop, since the new shapes may be anywhere in the list. The
    // id has to match as well as the label, so another table called TABLE1 would not do.
    table1 |= s.id == created->focus->shapeId && s.label == QStringLiteral("TABLE1");
    line |= s.id == linked->focus->shapeId && s.isConnector;
  }
  EXPECT_TRUE(table1);
  EXPECT_TRUE(line);
  // Checks the texts again, now with a table that was created and not read from the sample.
  expectTextsInsideBoxes(**redrawn);
}

TEST_F(RealCoreScenes, APictureOnADiagramComesWithTheScene) {
  // Builds a small project of its own with a single diagram.
  kestrova::ModelBuilder b("pictures");
  const std::string d = b.diagram("ERDiagram", "d", b.model("m"));
  const QByteArray png = pngOf(swatch(6, 5, Qt::blue));
  b.built().pictures.put({{"id", "logo"}, {"data", png.toBase64().toStdString()}});
  // The shape refers to the picture by its id and stretches the 6 by 5 image to 60 by 50, starting
  // at the origin.
  b.built().shapes.put({{"id", "p1"}, {"diagram", d}, {"picture", "logo"}, {"x", 0}, {"y", 0}, {"w", 60}, {"h", 50}, {"ord", 0}});
  // Opens the built project in the engine that had the sample open, so the scene below comes from
  // the new one.
  ASSERT_TRUE(wait(engine().open(RealCore::projectFile(b.built()), QStringLiteral("pictures.vpp"))).value);
  const auto scene = RealCore::need(wait(engine().scene(QString::fromStdString(d), false, {})), "scene");
  ASSERT_TRUE(scene);
  // The image is found under the reference used in the scene, which is the prefix followed by the
  // picture's id.
  const QImage logo = (*scene)->images.value(QStringLiteral("kestrova-file:logo"));
  EXPECT_EQ(logo.size(), QSize(6, 5));
  EXPECT_EQ(logo.pixelColor(2, 2), QColor(Qt::blue));
  const auto png2 = SceneImage::png(**scene, 1);
  ASSERT_TRUE(png2);
  // The middle of the 60 by 50 picture is at 30, 25 in scene units. The rendered image starts at
  // the box's corner, so that corner is subtracted: with a box from -10 the column would be 40.
  EXPECT_EQ(QImage::fromData(*png2).pixelColor(30 - int((*scene)->box.x()), 25 - int((*scene)->box.y())), QColor(Qt::blue));
}

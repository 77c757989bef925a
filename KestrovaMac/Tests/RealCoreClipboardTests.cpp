// The element clipboard and shape formats through the real core in JavaScriptCore, each edit run
// by the native executor as the server runs it: clips pasted as views and as copies, a clip of
// another project refused, cut and paste keeping relationships, a fill seen in a rendered pixel,
// a reset, and three format parts undone as one step.
#include "RealCoreSupport.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaRender/Renderer.h"

#include <QImage>
#include <QPainter>

using namespace CoreTest;
using namespace RealCore;

namespace {

// Runs clipboard and format edits on one sample project held twice, in the engine and in an
// EditServer, with Member applying edits to the pair. SetUp looks up two tables and keeps their
// element ids, shape ids and diagram for the tests. Questions go to the engine through ask and
// askJson and change nothing by themselves, save for the grouping of undo steps; edits go through
// Member, and a clip that one edit answers is handed to the next. Results are judged by counting
// shapes, by comparing exported models or by drawing the scene into an image.
std::string s(const QString& text) { return text.toStdString(); }

nlohmann::json ids(std::initializer_list<QString> items) {
  nlohmann::json out = nlohmann::json::array();
  for (const QString& id : items) out.push_back(s(id));
  return out;
}

// Each test gets a fresh engine and server, so edits and undo steps do not carry over from one to
// the next.
class RealCoreClipboard : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = start();
    ASSERT_TRUE(engine_);
    ASSERT_TRUE(wait(engine_->open(sampleFile(), QStringLiteral("shop.vpp"))).value.has_value());
    // Reads the same file the engine has opened; the two models must start out equal for the later
    // comparisons to mean anything.
    server_ = std::make_unique<kestrova::EditServer>(read(sampleFile()));
    member_ = std::make_unique<Member>(*engine_, *server_);
    // The order fixes the indexes: tables_[0] and boxes_[0] are customer, tables_[1] and boxes_[1]
    // are orders.
    for (const char* name : {"customer", "orders"}) {
      const auto table = element(engine(), QString::fromUtf8(name), QStringLiteral("DBTable"));
      // A fatal failure here keeps the test body from running, so the tests may index both lists
      // without checking.
      ASSERT_TRUE(table && table->first);
      tables_.push_back(table->id);
      boxes_.push_back(table->first->shapeId);
      // Ends up as the diagram of orders; the tests use it with both boxes, so the first shapes of
      // the two tables have to be on the same diagram.
      er_ = table->first->diagramId;
    }
  }

  CoreEngine& engine() { return *engine_; }
  Member& member() { return *member_; }

  // The group's answer as text; empty when it answered nothing.
  QString ask(const QString& group, const QString& op, CoreArgs args = {}) {
    // Two levels of optional: the outer one is empty when the call failed, the inner one when the
    // group had no answer. Both end as an empty string.
    const auto answer = need(wait(engine().group(group, op, std::move(args))), "group");
    return answer && *answer ? QString::fromUtf8(**answer) : QString();
  }
  nlohmann::json askJson(const QString& group, const QString& op, CoreArgs args = {}) {
    // Parses without exceptions: an empty or malformed answer becomes a discarded value, and the
    // test fails on its checks.
    return nlohmann::json::parse(ask(group, op, std::move(args)).toStdString(), nullptr, false);
  }

  std::shared_ptr<const PreparedScene> scene(const QString& diagram) {
    auto scene = need(wait(engine().scene(diagram, false, {})), "scene");
    return scene ? *scene : nullptr;
  }
  // Counts the connectors when `lines` is true and the other shapes when it is false; a diagram
  // without a scene counts 0.
  int count(const QString& diagram, bool lines) {
    int n = 0;
    if (const auto sc = scene(diagram))
      for (const SceneShape& shape : sc->shapes) n += shape.isConnector == lines;
    return n;
  }

  std::shared_ptr<CoreEngine> engine_;
  std::unique_ptr<kestrova::EditServer> server_;
  std::unique_ptr<Member> member_;
  QList<QString> tables_, boxes_;
  QString er_;
};

// The colour the scene gives a point of the diagram, drawn on white paper at scale 1.
QColor pixelAt(const PreparedScene& scene, QPointF at) {
  // One pixel more each way, so that a point on the right or bottom edge still falls inside the
  // image.
  QImage image(scene.box.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Moves the corner of the scene's box, which need not be at 0,0, to the image's corner; the
  // point asked for is shifted by the same amount below.
  painter.translate(-scene.box.topLeft());
  Renderer::draw(scene, painter, scene.box, 1);
  painter.end();
  return image.pixelColor((at - scene.box.topLeft()).toPoint());
}

std::optional<QRectF> frameOf(const PreparedScene& scene, const QString& shape) {
  for (const SceneShape& s : scene.shapes)
    if (s.id == shape) return s.frame;
  return std::nullopt;
}

} // namespace

TEST_F(RealCoreClipboard, CopiesPasteAsViewsElsewhereAsCopiesHereAndNeverInAnotherProject) {
  // A second ER diagram beside the first, in the same model.
  const auto made = member().edit(QStringLiteral("addDiagram"),
                                  {{{"name", "둘째"}, {"kind", "ERDiagram"}, {"parent", {{"root", true}}}}});
  ASSERT_TRUE(made && made->rest && made->rest->object());
  const QString other = *made->rest->object()->at(QStringLiteral("diagramId")).string();

  const auto copied = member().edit(QStringLiteral("copyTables"), {s(er_), ids({boxes_[0], boxes_[1]})});
  ASSERT_TRUE(copied && copied->rest);
  EXPECT_EQ(copied->state.undo, QStringLiteral("다이어그램 추가")); // a copy is no step to undo
  const nlohmann::json clip = copied->rest->any();
  ASSERT_EQ(clip["tables"].size(), 2u);
  EXPECT_EQ(clip["project"], s(ask(QStringLiteral("clipboard"), QStringLiteral("projectId"))));
  // Element ids, whereas copyTables takes shape ids: pasteHow asks whether the tables themselves
  // are already on the diagram.
  const std::string clipIds = ids({tables_[0], tables_[1]}).dump();
  // Neither table is on the new diagram yet, so a view of the same table will do; on er_ both are
  // shown already, so pasting there means a copy.
  EXPECT_EQ(ask(QStringLiteral("clipboard"), QStringLiteral("pasteHow"), {other, clipIds.c_str()}), QStringLiteral("view"));
  EXPECT_EQ(ask(QStringLiteral("clipboard"), QStringLiteral("pasteHow"), {er_, clipIds.c_str()}), QStringLiteral("copy"));

  ASSERT_TRUE(member().edit(QStringLiteral("pasteViews"), {s(other), clip, {100, 50}}));
  EXPECT_EQ(count(other, false), 2);
  EXPECT_EQ(count(other, true), 1); // the relationship between the two tables

  // Counted beforehand because the sample diagram holds other shapes too; only the growth by two
  // boxes and one line is checked.
  const int boxes = count(er_, false), lines = count(er_, true);
  ASSERT_TRUE(member().edit(QStringLiteral("pasteCopies"), {s(er_), clip, nullptr}));
  EXPECT_EQ(count(er_, false), boxes + 2);
  EXPECT_EQ(count(er_, true), lines + 1);
  // The copy is a table of its own, and as "customer" is taken it gets the name customer_1.
  EXPECT_TRUE(element(engine(), QStringLiteral("customer_1"), QStringLiteral("DBTable")));
  // The engine and the server must hold the same model after all these edits.
  EXPECT_TRUE(member().exported() == server_->model());

  nlohmann::json foreign = clip;
  foreign["project"] = "another project";
  // Put to the engine directly, not through Member, as the refusal itself is the expected result.
  const auto refused = wait(engine().opBody(QStringLiteral("pasteViews"), {s(other), foreign, nullptr}));
  ASSERT_FALSE(refused.value);
  EXPECT_NE(describe(refused).find("다른 프로젝트에서 복사한 것은 붙여넣을 수 없습니다"), std::string::npos) << describe(refused);
}

TEST_F(RealCoreClipboard, CutAndPasteKeepTheRelationships) {
  const int lines = count(er_, true);
  const auto cut = member().edit(QStringLiteral("cutTables"), {s(er_), ids({boxes_[0]})});
  ASSERT_TRUE(cut && cut->rest && cut->rest->object());
  const nlohmann::json clip = cut->rest->any()["clip"];
  EXPECT_EQ(clip["cut"], true);
  // The lines that ended at the cut table leave the diagram with it; pasting has to bring them
  // back.
  EXPECT_LT(count(er_, true), lines);
  EXPECT_TRUE(element(engine(), QStringLiteral("customer"), QStringLiteral("DBTable"))); // still in the model
  const std::string clipIds = ids({tables_[0]}).dump();
  // The table has no shape here since the cut, so the same diagram that would get a copy before
  // now gets a view.
  EXPECT_EQ(ask(QStringLiteral("clipboard"), QStringLiteral("pasteHow"), {er_, clipIds.c_str()}), QStringLiteral("view"));
  ASSERT_TRUE(member().edit(QStringLiteral("pasteViews"), {s(er_), clip, nullptr}));
  EXPECT_EQ(count(er_, true), lines);
}

TEST_F(RealCoreClipboard, AFillShowsInTheRenderedPixelsAndAResetTakesItAway) {
  const auto before = scene(er_);
  ASSERT_TRUE(before);
  const auto frame = frameOf(*before, boxes_[0]);
  ASSERT_TRUE(frame);
  // Low in the body, left of the columns' text.
  const QPointF body(frame->left() + 4, frame->bottom() - 6);
  EXPECT_EQ(pixelAt(*before, body), QColor(Qt::white));

  ASSERT_TRUE(member().edit(QStringLiteral("fill"), {s(er_), ids({boxes_[0]}), {255, 0, 0}, 30}));
  const auto red = scene(er_);
  ASSERT_TRUE(red);
  const QColor seen = pixelAt(*red, body);
  // 70 % red over white paper.
  EXPECT_EQ(seen.red(), 255);
  // 30 % of the white paper shows through: 255 × 0.3 = 76.5, so about 77 in green and blue. The
  // tolerance of 3 allows for rounding in the drawing.
  EXPECT_NEAR(seen.green(), 77, 3);
  EXPECT_NEAR(seen.blue(), 77, 3);
  EXPECT_EQ(askJson(QStringLiteral("imports"), QStringLiteral("fillOf"), {er_, boxes_[0]}),
            (nlohmann::json{{"rgb", {255, 0, 0}}, {"see", 30}}));

  // Null for both the colour and the transparency means a reset; fillOf then answers white again.
  ASSERT_TRUE(member().edit(QStringLiteral("fill"), {s(er_), ids({boxes_[0]}), nullptr, nullptr}));
  const auto reset = scene(er_);
  ASSERT_TRUE(reset);
  EXPECT_EQ(pixelAt(*reset, body), QColor(Qt::white));
  EXPECT_EQ(askJson(QStringLiteral("imports"), QStringLiteral("fillOf"), {er_, boxes_[0]})["rgb"],
            (nlohmann::json{255, 255, 255}));
}

TEST_F(RealCoreClipboard, ThreeFormatPartsGroupedAreOneUndoStep) {
  const int before = askJson(QStringLiteral("imports"), QStringLiteral("editCount")).get<int>();
  ASSERT_TRUE(member().edit(QStringLiteral("fill"), {s(er_), ids({boxes_[0]}), {255, 0, 0}, 30}));
  ASSERT_TRUE(member().edit(QStringLiteral("line"), {s(er_), ids({boxes_[0]}), {0, 0, 0}, 2, nullptr, false}));
  ASSERT_TRUE(member().edit(QStringLiteral("font"), {s(er_), ids({boxes_[0]}), 16, false, true, nullptr, false}));
  const int after = askJson(QStringLiteral("imports"), QStringLiteral("editCount")).get<int>();
  EXPECT_EQ(after - before, 3);
  // Joins the latest edits, as many as the difference in the count (3), under one label. A count
  // that is too high would pull earlier edits into the step.
  ask(QStringLiteral("imports"), QStringLiteral("group"), {after - before, "형식 바꾸기 1개"});
  const auto state = need(wait(engine().editState()), "editState");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->undo, QStringLiteral("형식 바꾸기 1개"));
  ASSERT_TRUE(member().step(false));
  // A single undo must lead back to the file as opened, which fails if any of the three parts is
  // left outside the group.
  EXPECT_TRUE(member().exported() == read(sampleFile()));
  EXPECT_EQ(askJson(QStringLiteral("imports"), QStringLiteral("fontOf"), {er_, boxes_[0]})["italic"], false);
}

TEST_F(RealCoreClipboard, TheSheetsQuestions) {
  const nlohmann::json colors = askJson(QStringLiteral("imports"), QStringLiteral("formatColors"));
  EXPECT_FALSE(colors["named"].empty());
  EXPECT_FALSE(colors["lineStyles"].empty());
  const nlohmann::json info = askJson(QStringLiteral("imports"), QStringLiteral("newDiagram"), {er_});
  EXPECT_EQ(info["defaultKind"], "ERDiagram");
  EXPECT_FALSE(info["models"].empty());
  EXPECT_NE(std::find(info["names"].begin(), info["names"].end(), "주문 관리"), info["names"].end());
  // With no diagram to start from, the first model in the list is the default.
  const nlohmann::json none = askJson(QStringLiteral("imports"), QStringLiteral("newDiagram"), {std::nullopt});
  EXPECT_EQ(none["defaultModel"], info["models"][0]["id"]);
  const nlohmann::json dbs = askJson(QStringLiteral("imports"), QStringLiteral("databases"));
  EXPECT_EQ(dbs["dialects"].size(), 3u);
  EXPECT_TRUE(askJson(QStringLiteral("docs"), QStringLiteral("list")).is_array());
  // The DDL of the chosen tables, by way of the text "tables" answers.
  const std::string chosen = ids({boxes_[0], boxes_[1]}).dump();
  // Takes shape ids and answers a text that goes to "ddl" unchanged.
  const QString tables = ask(QStringLiteral("clipboard"), QStringLiteral("tables"), {er_, chosen.c_str()});
  ASSERT_FALSE(tables.isEmpty());
  EXPECT_TRUE(ask(QStringLiteral("clipboard"), QStringLiteral("ddl"), {tables}).contains(QStringLiteral("CREATE TABLE")));
  const nlohmann::json picked = askJson(QStringLiteral("clipboard"), QStringLiteral("selection"), {er_, chosen.c_str(), nlohmann::json::object()});
  EXPECT_EQ(picked["shapes"], 2);
  // The selection carries a scene of its own, which must be readable by the same parser that feeds
  // the renderer.
  EXPECT_NO_THROW(PreparedScene::fromJson(QByteArray::fromStdString(picked["scene"].dump())));
}

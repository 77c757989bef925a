// Choosing drawing tools and inserting elements on the real core; the edit itself is the edit
// pipeline's, which the test stands in for by recording what it is asked to run.
#include "WindowTestSupport.h"

#include "Window/WindowRules.h"

#include "KestrovaRender/PreparedScene.h"

#include <QNetworkAccessManager>

using namespace WindowTest;

namespace {

class AppModelTools : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    // Signed in (the rights rule asks), though nothing here reaches a server.
    account->setClient(std::make_shared<KestrovaClient>(Session{QStringLiteral("http://127.0.0.1:9")}, &network));
    m = window();
    run(m->openLocal(sample()));
    ASSERT_TRUE(m->opened());
    m->setEditing(true);
    CoreEngine::Tool pick, line, table;
    pick.tool = QStringLiteral("pointer");
    line.tool = QStringLiteral("one-many");
    line.mode = QStringLiteral("line");
    table.tool = QStringLiteral("table");
    table.mode = QStringLiteral("shape");
    table.single = true;
    m->setPalette({pick, line, table});
  }

  QNetworkAccessManager network;
  std::unique_ptr<AppModel> m;
};

} // namespace

TEST_F(AppModelTools, ChoosingATool) {
  ASSERT_TRUE(m->canEdit());
  m->chooseTool(QStringLiteral("one-many"), false);
  ASSERT_TRUE(m->tool());
  EXPECT_EQ(m->tool()->mode, QStringLiteral("line"));
  EXPECT_FALSE(m->tool()->sticky);
  m->chooseTool(QStringLiteral("one-many"), true);
  ASSERT_TRUE(m->tool());
  EXPECT_EQ(m->tool()->id, QStringLiteral("one-many"));
  EXPECT_TRUE(m->tool()->sticky);

  struct Case {
    const char* id;
    bool editing;
  } clears[] = {{"pointer", true}, {"no such tool", true}, {"table", false}};
  for (const auto& c : clears) {
    m->setEditing(true);
    m->chooseTool(QStringLiteral("table"), false);
    ASSERT_TRUE(m->tool());
    m->setToolHint(QStringLiteral("hint"));
    if (!c.editing) {
      m->setEditing(false);
      m->setEditing(true);
      m->setEditing(false);
    }
    m->chooseTool(QString::fromLatin1(c.id), false);
    EXPECT_EQ(m->tool(), std::nullopt) << c.id;
    EXPECT_EQ(m->toolHint(), std::nullopt) << c.id;
  }
}

TEST_F(AppModelTools, InsertingAtAPointOrTheCentreOfTheView) {
  std::vector<std::pair<QString, nlohmann::json>> ran;
  m->edits.run = [&](QString op, CoreEngine::EditArgs args) -> QCoro::Task<std::optional<CoreEngine::Applied>> {
    ran.emplace_back(op, nlohmann::json(args));
    co_return std::nullopt;
  };
  run(m->insert(QStringLiteral("table"), std::nullopt)); // no canvas attached: nothing
  EXPECT_TRUE(ran.empty());

  run(m->show(*m->diagramId(), false));
  ASSERT_TRUE(m->scene());
  const QRectF box = m->scene()->box;
  m->canvasView = AppModel::CanvasView{QRectF(300, 200, 400, 200), 2, 100, 50};
  run(m->insert(QStringLiteral("table"), std::nullopt));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_FALSE(ran[0].first.isEmpty());
  // The centre of the view: the visible rectangle's centre (500, 300) less the translation,
  // divided by the scale, from the box's corner, stepped clear of the boxes already there. The
  // core places from that point as from any.
  std::vector<QRectF> taken;
  for (const SceneShape& shape : m->scene()->shapes)
    if (!shape.isConnector) taken.push_back(shape.frame.normalized());
  run(m->insert(QStringLiteral("table"),
                WindowRules::freeCentre(box.topLeft() + QPointF(200, 125), QSizeF(160, 60), taken)));
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[1], ran[0]);

  // Points are sent rounded, halves away from zero.
  run(m->insert(QStringLiteral("table"), QPointF(12.5, -7.5)));
  run(m->insert(QStringLiteral("table"), QPointF(13, -8)));
  ASSERT_EQ(ran.size(), 4u);
  EXPECT_EQ(ran[2], ran[3]);
  EXPECT_NE(ran[2], ran[0]);
}

// The 3D views drawn through OpenGL on a real X server (xvfb, llvmpipe): what the framebuffer
// shows where the engine projects its cards, clicks, drags and the wheel through the stage, the
// real core's carousel and floors in the paper, glass and dark looks, and the scene viewer's
// carousel with its 2D/3D switch.
#include "RealCoreSupport.h"
#include "SpaceTestScenes.h"

#include "Canvas/DiagramCanvas.h"
#include "Canvas/SceneViewer.h"
#include "Space/SpaceController.h"
#include "Space/SpaceGlView.h"
#include "Space/SpaceStage.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaSpace/CarouselView.h"
#include "KestrovaSpace/GlSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString shots() {
  const QString dir = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
  QDir().mkpath(dir);
  return dir;
}

// Four cards, one of each role, apart from each other on screen.
void fourRoles(SpaceEngine& e, Space::Cards& cards) {
  Space::Carousel carousel;
  const struct {
    const char* id;
    const char* role;
    double x, y;
  } placed[] = {{"t-focus", "focus", 0, 0}, {"t-parent", "parent", 0, 320}, {"t-child", "child", -480, -160},
                {"t-grand", "grandchild", 480, -160}};
  for (const auto& p : placed) {
    Space::Placed at;
    at.id = QString::fromLatin1(p.id);
    at.x = p.x;
    at.y = p.y;
    at.role = QString::fromLatin1(p.role);
    carousel.placed.push_back(at);
    cards.cards.insert(at.id, SpaceTest::content(0, at.id));
  }
  cards.rows = 8;
  e.showCarousel(carousel, cards, false, true, 0);
}

// The sample opened in the core, and its order-management ER diagram.
std::optional<QString> orderDiagram(CoreEngine& core) {
  const auto opened = RealCore::need(CoreTest::wait(core.open(RealCore::sampleFile(), QStringLiteral("shop.vpp"))), "open");
  if (!opened) return std::nullopt;
  std::optional<QString> erd;
  for (const auto& d : opened->diagrams)
    if (d.type == u"ERDiagram" && (!erd || d.name == u"주문 관리")) erd = d.id;
  return erd;
}

// The scene document the core draws of that diagram.
std::optional<QByteArray> orderScene() {
  const auto core = RealCore::start();
  const auto erd = core ? orderDiagram(*core) : std::nullopt;
  if (!erd) return std::nullopt;
  return RealCore::need(CoreTest::wait(core->sceneDocument(*erd, false, {})), "document");
}

class SpaceGl : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(KestrovaSpace::glAvailable()) << "no OpenGL 3.3 core context on " << QGuiApplication::platformName().toStdString();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
    account_ = std::make_unique<WindowAccount>();
    model_ = std::make_unique<AppModel>(*account_);
    controller_ = std::make_unique<SpaceController>(*model_);
    stage_ = std::make_unique<SpaceStage>(*controller_);
    stage_->resize(900, 600);
    stage_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stage_.get()));
    ASSERT_NE(stage_->glView(), nullptr);
    engine().autoRotate = false;
    engine().onClick = [this](std::optional<SpaceEngine::Hit> hit) { clicks_.push_back(hit); };
    // As the 3D view does: a picture back from the pool draws a frame.
    QObject::connect(controller_.get(), &SpaceController::pictureArrived, stage_.get(), &SpaceStage::wake);
  }
  void TearDown() override {
    stage_.reset();
    controller_.reset();
    model_.reset();
  }

  SpaceEngine& engine() { return *stage_->engine(); }
  // Every card's picture came back from the window's picture pool.
  bool pictured() {
    for (const auto& [key, card] : engine().cards())
      if (card.node && !card.node->texture.isEmpty() && !engine().textures().contains(card.node->texture)) return false;
    return true;
  }
  // The card pictures are in, the GL layer drew frames and stopped: nothing moves any more.
  bool rested() {
    if (!QTest::qWaitFor([&] { return pictured(); }, 30000)) return false;
    stage_->wake();
    const int before = stage_->glView()->frames();
    return QTest::qWaitFor([&] { return stage_->glView()->frames() > before && !stage_->glView()->moving(); }, 30000);
  }
  QImage frame() { return stage_->glView()->grabFramebuffer(); }
  QPointF centreOf(const QString& key) { return *engine().toView(engine().cards().at(key).node->position); }
  void send(QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, stage_->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(stage_.get(), &e);
  }

  QTemporaryDir settings_;
  std::unique_ptr<WindowAccount> account_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<SpaceController> controller_;
  std::unique_ptr<SpaceStage> stage_;
  std::vector<std::optional<SpaceEngine::Hit>> clicks_;
};

} // namespace

TEST_F(SpaceGl, TheFramebufferShowsEachAccentAtItsProjectedCardCentre) {
  // Every card a plain picture of its accent, so that the pixel at its centre is that colour
  // (made at once: the window's picture pool would make them later).
  engine().cardArtLater = nullptr;
  engine().cardArt = [](const Space::Card&, int, const QString& accent, std::optional<QSizeF>, double) -> std::optional<QImage> {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(*Space::cssColor(accent));
    return image;
  };
  Space::Cards cards;
  fourRoles(engine(), cards);
  ASSERT_TRUE(rested());
  const QImage image = frame();
  ASSERT_EQ(image.size(), stage_->size() * stage_->devicePixelRatio());
  for (const char* role : {"focus", "parent", "child", "grandchild"}) {
    SCOPED_TRACE(role);
    const auto it = std::find_if(engine().cards().begin(), engine().cards().end(),
                                 [&](const auto& c) { return c.second.role == QLatin1String(role); });
    ASSERT_NE(it, engine().cards().end());
    const QPoint p = (centreOf(it->first) * stage_->devicePixelRatio()).toPoint();
    const QColor shown = image.pixelColor(p);
    const QColor accent = *Space::accent(QString::fromLatin1(role));
    EXPECT_NEAR(shown.red(), accent.red(), 3) << shown.name().toStdString();
    EXPECT_NEAR(shown.green(), accent.green(), 3) << shown.name().toStdString();
    EXPECT_NEAR(shown.blue(), accent.blue(), 3) << shown.name().toStdString();
  }
  // Away from the cards the stage's background shows.
  EXPECT_EQ(image.pixelColor(2, 2), engine().background());
  image.save(shots() + "/space-gl-accents.png");
}

TEST_F(SpaceGl, ClicksAtProjectedCentresGiveTheCardKeys) {
  Space::Cards cards;
  fourRoles(engine(), cards);
  ASSERT_TRUE(rested());
  std::vector<QString> expected;
  for (const auto& [key, card] : engine().cards()) {
    expected.push_back(key);
    QTest::mouseClick(stage_.get(), Qt::LeftButton, {}, centreOf(key).toPoint());
    QTest::qWait(800); // apart, so that no two clicks make a double click
  }
  ASSERT_EQ(clicks_.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(clicks_[i]);
    EXPECT_EQ(clicks_[i]->id, expected[i]);
  }
  // Empty space gives no card.
  QTest::mouseClick(stage_.get(), Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(clicks_.size(), expected.size() + 1);
  EXPECT_FALSE(clicks_.back());
}

TEST_F(SpaceGl, AFloorLabelBeatsANearerCardWhileNamesShow) {
  SpaceTest::threeFloors(engine());
  engine().applyFloor(std::nullopt);
  // Seen from below, on the line from floor 0's label through floor 0's card: the card is nearer.
  const QVector3D label = engine().floors()[0]->label->position;
  const QVector3D card = engine().cards().at(QStringLiteral("a@0")).node->position;
  engine().poseAt({card + (card - label).normalized() * 2000, card});
  ASSERT_TRUE(rested());
  const QPoint middle(stage_->width() / 2, stage_->height() / 2);
  QTest::mouseClick(stage_.get(), Qt::LeftButton, {}, middle);
  ASSERT_EQ(clicks_.size(), 1u);
  ASSERT_TRUE(clicks_[0]);
  EXPECT_EQ(*clicks_[0], (SpaceEngine::Hit{std::nullopt, QStringLiteral("d0"), 0}));
  frame().save(shots() + "/space-gl-label-over-card.png");
  QTest::qWait(800);
  engine().setNamesShown(false);
  QTest::mouseClick(stage_.get(), Qt::LeftButton, {}, middle);
  ASSERT_EQ(clicks_.size(), 2u);
  ASSERT_TRUE(clicks_[1]);
  EXPECT_TRUE(clicks_[1]->id);
}

TEST_F(SpaceGl, ADragOfFourAndAHalfPointsIsNoClickAndFourIs) {
  Space::Cards cards;
  fourRoles(engine(), cards);
  ASSERT_TRUE(rested());
  const QPointF p = centreOf(QStringLiteral("t-focus"));
  send(QEvent::MouseButtonPress, p);
  send(QEvent::MouseMove, p + QPointF(2, 0));
  send(QEvent::MouseButtonRelease, p + QPointF(4.5, 0));
  EXPECT_TRUE(clicks_.empty());
  ASSERT_TRUE(rested()); // the little drag turned the orbit a little
  const QPointF q = centreOf(QStringLiteral("t-focus"));
  send(QEvent::MouseButtonPress, q);
  send(QEvent::MouseButtonRelease, q + QPointF(4, 0));
  ASSERT_EQ(clicks_.size(), 1u);
  ASSERT_TRUE(clicks_[0]);
  EXPECT_EQ(clicks_[0]->id, "t-focus");
}

TEST_F(SpaceGl, AWheelNotchBringsTheCameraCloserByItsFactorAndThenTheFramesStop) {
  Space::Cards cards;
  fourRoles(engine(), cards);
  ASSERT_TRUE(rested());
  const float before = (engine().position - engine().target).length();
  const int framesBefore = stage_->glView()->frames();
  const QPointF at(450, 300);
  QWheelEvent notch(at, stage_->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(stage_.get(), &notch);
  ASSERT_TRUE(QTest::qWaitFor([&] { return stage_->glView()->frames() > framesBefore && !stage_->glView()->moving(); }, 30000));
  const float after = (engine().position - engine().target).length();
  EXPECT_NEAR(after / before, 0.97969f, 1e-4);
  // A resting scene draws nothing more.
  const int resting = stage_->glView()->frames();
  QTest::qWait(200);
  EXPECT_EQ(stage_->glView()->frames(), resting);
}

// The real core's answers for the sample: a carousel on paper, in glass and in dark glass, and
// all three ER diagrams as floors. The pictures go to build/shots/ for looking at.
TEST_F(SpaceGl, TheSampleLooksRightOnPaperInGlassInTheDarkAndAsFloors) {
  const auto core = RealCore::start();
  ASSERT_TRUE(core);
  const auto erd = orderDiagram(*core);
  ASSERT_TRUE(erd);
  const auto ask = [&core](const QString& op, CoreArgs args) -> std::optional<QByteArray> {
    auto answer = RealCore::need(CoreTest::wait(core->group(QStringLiteral("space"), op, std::move(args))), "space");
    return answer ? *answer : std::nullopt;
  };
  const auto start = Space::decodeAnswer<Space::Start>(ask(QStringLiteral("start"), {*erd, std::nullopt}));
  ASSERT_TRUE(start && start->focus);
  const auto carousel = Space::decodeAnswer<Space::Carousel>(ask(QStringLiteral("carousel"), {*start->focus, 2}));
  ASSERT_TRUE(carousel && !carousel->placed.empty());
  const auto cardsOf = [&](const QList<Space::Placed>& placed) {
    nlohmann::json ids = nlohmann::json::array();
    for (const auto& p : placed) ids.push_back(p.id.toStdString());
    return Space::decodeAnswer<Space::Cards>(ask(QStringLiteral("cards"), {QString::fromStdString(ids.dump()), false}));
  };
  const auto cards = cardsOf(carousel->placed);
  ASSERT_TRUE(cards);
  stage_->resize(1400, 900);
  for (const auto& [look, glass, dark] : {std::tuple{"paper", false, false}, {"glass", true, false}, {"dark", true, true}}) {
    engine().glass = glass;
    engine().setDark(dark);
    engine().showCarousel(*carousel, *cards, false, true, 0);
    ASSERT_TRUE(rested());
    const QImage image = frame();
    image.save(shots() + QStringLiteral("/space-gl-carousel-%1.png").arg(QLatin1String(look)));
    // The focus card's picture shows where the engine puts it: not the background there.
    const QPoint p = (centreOf(*start->focus) * stage_->devicePixelRatio()).toPoint();
    EXPECT_NE(image.pixelColor(p), engine().background()) << look;
  }
  engine().glass = false;
  engine().setDark(false);
  const auto layers = Space::decodeAnswer<Space::Layers>(ask(QStringLiteral("layers"), {*erd, QStringLiteral("all")}));
  ASSERT_TRUE(layers);
  EXPECT_GE(layers->floors.size(), 2); // the ER diagrams that hold tables
  const auto layerCards = cardsOf(layers->placed);
  ASSERT_TRUE(layerCards);
  engine().showLayers(*layers, *layerCards, false, std::nullopt, true, 0);
  engine().applyFloor(std::nullopt);
  ASSERT_TRUE(rested());
  frame().save(shots() + "/space-gl-floors.png");
  engine().applyFloor(1);
  ASSERT_TRUE(rested());
  frame().save(shots() + "/space-gl-floor-1.png");
  // Three floors of real card pictures, one floor focused.
  SpaceTest::threeFloors(engine());
  engine().applyFloor(1);
  ASSERT_TRUE(rested());
  frame().save(shots() + "/space-gl-three-floors.png");
}

TEST(SceneViewerGl, TheCarouselOfTheSampleTurnsAndAltShift3SwitchesTo2D) {
  ASSERT_TRUE(KestrovaSpace::glAvailable());
  const auto document = orderScene();
  ASSERT_TRUE(document);
  auto scene = std::make_shared<const PreparedScene>(PreparedScene::fromJson(*document));
  const auto graph = Carousel::graph(*scene);
  ASSERT_TRUE(graph);

  SceneViewer viewer(scene, SceneViewer::Options{true, 0, std::nullopt});
  viewer.resize(1200, 800);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  viewer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  ASSERT_TRUE(viewer.space());
  CarouselView* carousel = viewer.carousel();
  ASSERT_NE(carousel, nullptr);
  EXPECT_EQ(carousel->cards(), int(graph->children.size() + graph->parents.size()) + 1);
  EXPECT_EQ(viewer.windowTitle(), scene->name + QStringLiteral(" — 3D"));
  // The ring turns: its angle grows frame by frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return carousel->angle() > 0.1f; }, 30000));
  const QImage image = carousel->grabFramebuffer();
  image.save(shots() + "/scene-viewer-carousel.png");
  // The centre card stands at the origin, in front of the camera: the scene's paper there.
  const KestrovaSpace::Camera camera = carousel->camera();
  const QVector4D clip = camera.projection * camera.view * QVector4D(0, 0, 0, 1);
  const QPointF centre((clip.x() / clip.w() + 1) / 2 * image.width(), (1 - clip.y() / clip.w()) / 2 * image.height());
  EXPECT_NE(image.pixelColor(centre.toPoint()), carousel->palette().color(QPalette::Window));

  // A drag turns the camera about the centre; the wheel brings it closer.
  const QVector3D eye = carousel->camera().eye;
  const QPoint from(carousel->width() / 2, carousel->height() / 2);
  QTest::mousePress(carousel, Qt::LeftButton, {}, from);
  QTest::mouseMove(carousel, from + QPoint(120, 0));
  QTest::mouseRelease(carousel, Qt::LeftButton, {}, from + QPoint(120, 0));
  EXPECT_LT(carousel->camera().eye.x(), eye.x() - 0.5f);
  EXPECT_NEAR(carousel->camera().eye.length(), eye.length(), 1e-3);
  const QPointF middle(from);
  QWheelEvent notch(middle, carousel->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(carousel, &notch);
  EXPECT_NEAR(carousel->camera().eye.length(), eye.length() * 0.9f, 1e-3);

  QTest::keyClick(&viewer, Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_FALSE(viewer.space());
  EXPECT_EQ(viewer.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(viewer.canvas()));
  QTest::keyClick(&viewer, Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_TRUE(viewer.space());
  EXPECT_EQ(viewer.findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(carousel));
}

// The application itself: kestrova -scene F -bench3d 2 -shot P measures the carousel, prints one
// results line and quits, having saved the picture.
TEST(SceneViewerGl, ABenchRunPrintsOneOpenGlLineAndSavesItsPicture) {
  const auto document = orderScene();
  ASSERT_TRUE(document);
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("er.json")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*document);
  file.close();
  const QString picture = dir.filePath(QStringLiteral("p.png"));

  QProcess app;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))); // no windows of earlier runs
  app.setProcessEnvironment(env);
  app.start(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova"),
            {QStringLiteral("-scene"), file.fileName(), QStringLiteral("-bench3d"), QStringLiteral("2"), QStringLiteral("-shot"), picture,
             QStringLiteral("-memorySession"), QStringLiteral("YES")});
  ASSERT_TRUE(app.waitForFinished(120000)) << app.readAllStandardError().toStdString();
  EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
  const QStringList lines = QString::fromUtf8(app.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  QStringList results;
  for (const QString& line : lines)
    if (line.startsWith(QStringLiteral("{\"variant\":\"opengl\""))) results << line;
  ASSERT_EQ(results.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(results[0].contains(QStringLiteral("\"frames\":"))) << results[0].toStdString();
  const QImage shot(picture);
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 100);
}

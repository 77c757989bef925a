// What the canvas shows, written to build/shots/ for looking at; the printed PDF of the sample ER
// diagram rendered by poppler; the scene viewer.
#include "CanvasTestSupport.h"

#include "Bridge/LaunchSwitches.h"
#include "Canvas/SceneViewer.h"
#include "Canvas/ScenePrintView.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace CanvasTest;

namespace {

using CanvasPictures = Fixture;

// mkpath also succeeds when the folder already exists, so each test can call this without any
// order between them.
QString shots() {
  const QString dir = QStringLiteral(KESTROVA_BUILD_DIR "/shots");
  QDir().mkpath(dir);
  return dir;
}

// How many distinct colours a picture holds, sampled: a blank picture has one or two.
int colours(const QImage& image) {
  // Every third pixel in both directions is read, about one in nine. A null image has no size and
  // gives 0, so a picture that failed to load also fails the colour checks.
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
  return int(seen.size());
}

} // namespace

TEST_F(CanvasPictures, EachDiagramKindOfTheSampleIsShownFitted) {
  for (const auto& d : diagrams_) {
    SCOPED_TRACE(d.type.toStdString());
    const auto scene = sceneOf(d.id);
    ASSERT_TRUE(scene);
    const auto lines = RealCore::need(CoreTest::wait(engine().lines(d.id)), "lines");
    // Without lines the canvas gets an empty map, so the diagram is still drawn.
    auto canvas = make(scene, lines.value_or(QMap<QString, CoreEngine::Line>{}), QSize(1200, 800));
    // One shape chosen, to show the selection with its handles.
    for (const SceneShape& s : scene->shapes)
      if (!s.isConnector) {
        canvas->select(s.id);
        break;
      }
    // The peer's pointer sits at the centre of the scene, so that it falls inside the fitted
    // picture.
    canvas->setPeers({Peer{"민지", "#E0457Bff", {}, QPointF(scene->box.center())}});
    const QImage shot = canvas->grab().toImage();
    EXPECT_GT(colours(shot), 20);
    // The end of the id keeps two diagrams of the same type from overwriting each other's picture.
    EXPECT_TRUE(shot.save(shots() + "/canvas-" + d.type + "-" + d.id.right(6) + ".png"));
  }
}

TEST_F(CanvasPictures, AZoomShowsTheOldLayerUntilItSettles) {
  canvas_->zoom(2.5, QPointF(500, 400));
  // The quick picture must be taken while the zoom is still settling; afterwards both grabs would
  // show the same state.
  ASSERT_TRUE(canvas_->zoomSettling());
  const QImage quick = canvas_->grab().toImage();
  // Ends the settling at once instead of waiting for it.
  canvas_->settleZoom();
  const QImage sharp = canvas_->grab().toImage();
  EXPECT_EQ(quick.size(), sharp.size());
  EXPECT_GT(colours(sharp), 20);
  sharp.save(shots() + "/canvas-zoomed.png");
}

TEST_F(CanvasPictures, TheSampleErDiagramPrintsToOneLegiblePdfPage) {
  const QByteArray pdf = ScenePrintView::pdf(*scene_);
  ASSERT_FALSE(pdf.isEmpty());
  QTemporaryDir dir;
  QFile file(dir.filePath("er.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(pdf);
  // Closing flushes the bytes to disk before another process reads the file.
  file.close();
  QProcess poppler;
  // A PDF point is 1/72 inch, so 144 dpi gives two pixels per point. With one scene unit to a
  // point, a box 600 wide becomes 1200 pixels, which is why the size checks multiply by 2; their
  // tolerance of 2 pixels takes up rounding.
  poppler.start("pdftoppm", {"-r", "144", "-png", file.fileName(), dir.filePath("page")});
  ASSERT_TRUE(poppler.waitForFinished(60000)) << "pdftoppm (poppler-utils, installed by scripts/setup)";
  ASSERT_EQ(poppler.exitCode(), 0) << poppler.readAllStandardError().toStdString();
  // pdftoppm writes one picture per page, so the number of files is the number of pages.
  const QStringList pages = QDir(dir.path()).entryList({"page*.png"});
  ASSERT_EQ(pages.size(), 1);
  const QImage page(dir.filePath(pages.first()));
  EXPECT_NEAR(page.width(), scene_->box.width() * 2, 2);
  EXPECT_NEAR(page.height(), scene_->box.height() * 2, 2);
  EXPECT_GT(colours(page), 20);
  page.save(shots() + "/print-er.png");

  // A printer gets the same drawing, scaled down to its printable area.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printed.pdf"));
  ASSERT_TRUE(ScenePrintView::print(*scene_, printer));
  QProcess info;
  info.start("pdftoppm", {"-r", "36", "-png", dir.filePath("printed.pdf"), dir.filePath("printed")});
  ASSERT_TRUE(info.waitForFinished(60000));
  // The pattern ends in .png, so printed.pdf in the same folder is not counted.
  const QStringList printed = QDir(dir.path()).entryList({"printed*.png"});
  ASSERT_EQ(printed.size(), 1);
  // The limit is lower than for the other pictures because 36 dpi leaves far fewer pixels to
  // sample.
  EXPECT_GT(colours(QImage(dir.filePath(printed.first()))), 10);

  // A scene larger than a PDF page may be is scaled down to fit, keeping its proportions.
  const auto huge = PreparedScene::fromJson(R"({"name":"wide","viewBox":[0,0,30000,1500],"font":"","gradients":{},"clips":[],"items":[]})");
  // The height falls from 1500 to 720, a factor of 0.48; the same factor takes the width from
  // 30000 to 14400, the largest page side.
  const QSizeF size = ScenePrintView::pageSize(huge);
  EXPECT_DOUBLE_EQ(size.width(), ScenePrintView::maxPagePoints);
  EXPECT_DOUBLE_EQ(size.height(), 720);
  // A scene without items still gives a PDF.
  EXPECT_FALSE(ScenePrintView::pdf(huge).isEmpty());
}

TEST_F(CanvasPictures, TheSceneViewerShowsASceneFileOrWhyItCannot) {
  QTemporaryDir dir;
  const auto document = RealCore::need(CoreTest::wait(engine().sceneDocument(er_.id, false, {})), "document");
  ASSERT_TRUE(document);
  QFile file(dir.filePath("er.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(*document);
  file.close();

  const LaunchSwitches switches({"kestrova", "-scene", file.fileName()});
  ASSERT_EQ(SceneViewer::scenePath(switches), file.fileName());
  // The viewer is fed through the same steps as a launch: switches, then path, then the loaded
  // result.
  SceneViewer viewer(SceneViewer::load(SceneViewer::scenePath(switches)));
  viewer.show();
  ASSERT_NE(viewer.canvas(), nullptr);
  // The fitted state reaches the window on a later turn of the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.state() == viewer.canvas()->state(); }, 10000));
  EXPECT_EQ(viewer.windowTitle(), SceneViewer::title(er_.name, viewer.canvas()->state().scale));
  EXPECT_EQ(viewer.state(), viewer.canvas()->state());
  // 0.125 is 12.5 percent, which is rounded up to 13.
  EXPECT_EQ(SceneViewer::title("x", 0.125), QString::fromUtf8("x — 13%"));
  viewer.grab().save(shots() + "/scene-viewer.png");

  // A file that cannot be read still makes a viewer, with an error label in place of the canvas.
  SceneViewer missing(SceneViewer::load(dir.filePath("nothing.json")));
  EXPECT_EQ(missing.canvas(), nullptr);
  const auto* label = missing.findChild<QLabel*>("scene.error");
  ASSERT_NE(label, nullptr);
  // One line break means the message has exactly two lines.
  EXPECT_EQ(label->text().count('\n'), 1);
}

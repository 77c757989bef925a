// The window's exports on the real core, with the save panel answered by the test: a diagram too
// large for a double-resolution picture is saved at single resolution, a member without the
// "print" right gets the right's error and no file, and a second export asked while the first
// still runs does nothing.
#include "WindowTestSupport.h"

#include "ModelBuilder.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QImage>

namespace {

int dpi(const QByteArray& png) {
  const QImage image = QImage::fromData(png, "PNG");
  return qRound(image.dotsPerMeterX() * 0.0254);
}

class AppModelExport : public WindowTest::Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    // Two diagrams: one of two tables side by side, one whose second table lies 6,000 × 4,000
    // points away (some 25 million pixels at scale 1, four times that at scale 2).
    kestrova::ModelBuilder b("Wide");
    const std::string model = b.model("m");
    const std::string small = b.diagram("ERDiagram", "Small", model);
    const std::string wide = b.diagram("ERDiagram", "Wide", model);
    const std::string a = b.table(model, "a", {{"id", 27, std::nullopt, std::nullopt, true, false}});
    const std::string c = b.table(model, "c", {{"id", 27, std::nullopt, std::nullopt, true, false}});
    b.placeTable(small, a, 0, 0);
    b.placeTable(small, c, 300, 0);
    b.placeTable(wide, a, 0, 0);
    b.placeTable(wide, c, 6000, 4000);
    smallId = QString::fromStdString(small);
    wideId = QString::fromStdString(wide);
    const QString path = files.filePath(QStringLiteral("wide.vpp"));
    ASSERT_TRUE(WindowTest::writeBytes(path, RealCore::projectFile(b.built())));
    m = window();
    WindowTest::run(m->openLocal(path));
    ASSERT_TRUE(m->opened()) << m->error().value_or(QString()).toStdString();
    m->asks.savePanel = [this](const QString& name, const QStringList&, const QString&) -> std::optional<QString> {
      ++panels;
      return files.filePath(QStringLiteral("out-") + name);
    };
  }

  QStringList written() const { return QDir(files.path()).entryList({QStringLiteral("out-*")}, QDir::Files); }

  std::unique_ptr<AppModel> m;
  QString smallId, wideId;
  int panels = 0;
};

} // namespace

TEST_F(AppModelExport, APictureTooLargeAtDoubleResolutionIsSavedAtSingle) {
  const struct {
    const char* name;
    QString diagram;
    int dpi;
  } cases[] = {{"Small", smallId, 144}, {"Wide", wideId, 72}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowTest::run(m->exportAs(QStringLiteral("png"), c.diagram));
    const QString path = files.filePath(QStringLiteral("out-%1.png").arg(QLatin1String(c.name)));
    const QByteArray png = WindowTest::readBytes(path);
    ASSERT_FALSE(png.isEmpty()) << m->error().value_or(QString()).toStdString();
    EXPECT_EQ(dpi(png), c.dpi);
    EXPECT_FALSE(m->exporting());
  }
  // The single-resolution picture holds the whole diagram, point for pixel.
  const QImage wide(files.filePath(QStringLiteral("out-Wide.png")));
  EXPECT_GT(wide.width(), 6000);
  EXPECT_GT(wide.height(), 4000);
  EXPECT_LE(qint64(wide.width()) * wide.height(), 40'000'000);
}

TEST_F(AppModelExport, WithoutThePrintRightNothingIsWritten) {
  // As a project shared without the "print" right opens.
  OpenedProject shared = *m->opened();
  shared.revision = 1;
  shared.access = {QStringLiteral("view"), QStringLiteral("edit")};
  m->setOpened(shared);
  for (const char* format : {"png", "svg", "md", "html"}) {
    SCOPED_TRACE(format);
    m->setError(std::nullopt);
    WindowTest::run(m->exportAs(QString::fromLatin1(format), smallId));
    EXPECT_EQ(m->error(), L(QStringLiteral("내보내기는 「인쇄」 권한이 있어야 합니다 — 공유한 사람에게 「인쇄」 권한을 받으세요.")));
    EXPECT_FALSE(m->exporting());
  }
  WindowTest::run(m->exportAs(QStringLiteral("md"), std::nullopt));
  EXPECT_EQ(panels, 0);
  EXPECT_TRUE(written().isEmpty());
}

TEST_F(AppModelExport, ASecondExportWhileTheFirstRunsIsIgnored) {
  auto first = m->exportAs(QStringLiteral("svg"), smallId);
  ASSERT_TRUE(m->exporting()) << "the first export waits for the core";
  // Chosen again, and another format, before the core answered: both return at once.
  auto second = m->exportAs(QStringLiteral("html"), smallId);
  ASSERT_TRUE(second.isReady());
  auto third = m->exportAs(QStringLiteral("png"), wideId);
  ASSERT_TRUE(third.isReady());
  WindowTest::run(std::move(first));
  EXPECT_FALSE(m->exporting());
  EXPECT_EQ(panels, 1);
  ASSERT_EQ(written().size(), 1);
  EXPECT_TRUE(written().front().endsWith(QStringLiteral(".svg"))) << written().front().toStdString();
  // Once it ended, the next export runs.
  WindowTest::run(m->exportAs(QStringLiteral("html"), smallId));
  EXPECT_EQ(panels, 2);
  EXPECT_EQ(written().size(), 2);
}

TEST_F(AppModelExport, AnAnswerWithoutTextWritesNothingAndSaysSo) {
  // An exporter that ends with a name and no text.
  const auto patched = WindowTest::run(m->engine()->evaluateForTest(QStringLiteral(
      "KestrovaCore.exporter = { start() { return null; }, next() { return JSON.stringify({name: 'Small.md'}); } }; 'ok'")));
  ASSERT_EQ(patched, QStringLiteral("ok"));
  m->setNotice(std::nullopt);
  WindowTest::run(m->exportAs(QStringLiteral("md"), smallId));
  EXPECT_EQ(panels, 0) << "no file is asked for";
  EXPECT_TRUE(written().isEmpty());
  ASSERT_TRUE(m->error());
  EXPECT_TRUE(m->error()->startsWith(L(QStringLiteral("내보내지 못했습니다: {0}"), QString()))) << m->error()->toStdString();
  EXPECT_FALSE(m->notice().value_or(QString()).contains(L(QStringLiteral("저장했습니다 — {0}"), QString())));
}

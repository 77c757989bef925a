// Placing pictures: the size read from the header alone, the caps, the screen capture's failure
// without a portal, and a picture landing on the real core's diagram at its placed size.
#include "CommandTestSupport.h"

#include "Edit/PictureHeader.h"
#include "Edit/PicturePlacement.h"

#include "Bridge/Gzip.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

using namespace CommandTest;

namespace {
QByteArray encoded(const QSize& size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}
// A small PNG whose header claims a size its pixels do not hold.
QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray out = encoded(QSize(4, 4), "PNG");
  qToBigEndian<quint32>(width, out.data() + 16);
  qToBigEndian<quint32>(height, out.data() + 20);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + 12), 17);
  qToBigEndian<quint32>(quint32(crc), out.data() + 29);
  return out;
}
// A 1 × 1 GIF written by hand: Qt reads GIF but does not write it.
QByteArray gif1x1() {
  return QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
}
} // namespace

TEST(PictureHeader, SizesComeFromTheHeaderAndFollowThePlacementRule) {
  EXPECT_EQ(PictureHeader::pixelSize(gif1x1()), QSize(1, 1));
  for (const char* format : {"PNG", "JPEG", "BMP"}) {
    const auto size = PictureHeader::pixelSize(encoded(QSize(37, 21), format));
    ASSERT_TRUE(size) << format;
    EXPECT_EQ(*size, QSize(37, 21)) << format;
  }
  // A header that claims far more pixels than the file holds is read, not decoded.
  EXPECT_EQ(PictureHeader::pixelSize(pngClaiming(20000, 20000)), QSize(20000, 20000));
  EXPECT_TRUE(PictureHeader::tooLarge(100, QSize(20000, 20000)));
  EXPECT_TRUE(PictureHeader::tooLarge(PictureHeader::maxFileBytes + 1, QSize(10, 10)));
  EXPECT_FALSE(PictureHeader::tooLarge(PictureHeader::maxFileBytes, QSize(4000, 4000)));
  for (const QByteArray& junk : {QByteArray(), QByteArray("not a picture at all"), encoded(QSize(4, 4), "PNG").left(12)})
    EXPECT_FALSE(PictureHeader::pixelSize(junk)) << junk.toStdString();

  const std::pair<QSize, QSize> sizes[] = {{{1600, 1200}, {400, 300}}, {{300, 200}, {300, 200}},
                                           {{1000, 100}, {400, 40}},   {{1, 900}, {1, 400}}, {{2, 2000}, {1, 400}},
                                           {{401, 1}, {400, 1}},       {{1, 1}, {1, 1}}};
  for (const auto& [pixels, placed] : sizes) EXPECT_EQ(PictureHeader::placedSize(pixels), placed) << pixels.width();

  // The bytes travel unchanged inside one gzip member.
  const QByteArray png = encoded(QSize(50, 40), "PNG");
  const auto args = PicturePlacement::addImageArgs(QStringLiteral("d1"), {12, 34}, png, QSize(50, 40));
  ASSERT_TRUE(args && args->size() == 5);
  const auto packed = QByteArray::fromBase64(QByteArray::fromStdString((*args)[2]["$bytes"].get<std::string>()));
  EXPECT_EQ(Gzip::gunzip(packed), png);
  EXPECT_EQ((*args)[3], 50);
  EXPECT_EQ((*args)[4], 40);
}

namespace {
class Pictures : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    diagram = showFirst("ERDiagram");
    m->asks.picturePanel = [this] { return chosen; };
  }
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    EXPECT_TRUE(WindowTest::writeBytes(path, bytes));
    return path;
  }
  QString diagram;
  std::optional<QString> chosen;
};
} // namespace

TEST_F(Pictures, AChosenPictureLandsOnTheDiagramAtItsPlacedSize) {
  chosen = file(QStringLiteral("wide.png"), encoded(QSize(1600, 1200), "PNG"));
  const auto shapesBefore = m->scene()->shapes.size();
  WindowTest::run(m->placePicture({120, 80}, false));
  EXPECT_FALSE(m->error()) << m->error()->toStdString();
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("addImage"));
  ASSERT_EQ(m->scene()->shapes.size(), shapesBefore + 1);
  const auto& placed = m->scene()->shapes.back();
  EXPECT_EQ(placed.frame.normalized().size(), QSizeF(400, 300));
  EXPECT_EQ(placed.frame.normalized().topLeft(), QPointF(120, 80));
}

TEST_F(Pictures, PicturesPastTheCapsAndFilesThatAreNoPicturesAreNotSent) {
  // Past the pixel cap: refused with the message, from the header alone.
  chosen = file(QStringLiteral("huge.png"), pngClaiming(20000, 20000));
  WindowTest::run(m->placePicture({0, 0}, false));
  EXPECT_EQ(m->error(), QStringLiteral("그림이 너무 큽니다"));
  // Past the file cap: refused before the file is read.
  m->setError(std::nullopt);
  chosen = file(QStringLiteral("big.png"), QByteArray(PictureHeader::maxFileBytes + 1, 'x'));
  WindowTest::run(m->placePicture({0, 0}, false));
  EXPECT_EQ(m->error(), QStringLiteral("그림이 너무 큽니다"));
  // Not a picture, a missing file, a cancelled panel: silently nothing.
  m->setError(std::nullopt);
  for (const std::optional<QString>& path :
       {std::optional(file(QStringLiteral("fake.png"), "hello")), std::optional(files.filePath(QStringLiteral("none.png"))),
        std::optional<QString>()}) {
    chosen = path;
    WindowTest::run(m->placePicture({0, 0}, false));
  }
  EXPECT_FALSE(m->error());
  EXPECT_TRUE(ran.empty());
}

TEST_F(Pictures, AScreenCaptureWithoutAPortalSaysSo) {
  // A capture that came back places like a file; a cancelled one does nothing.
  m->commandHooks.capture = []() -> QCoro::Task<ScreenCapture::Result> { co_return ScreenCapture::Result{}; };
  WindowTest::run(m->placePicture({0, 0}, true));
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(m->error());
  m->commandHooks.capture = []() -> QCoro::Task<ScreenCapture::Result> {
    co_return ScreenCapture::Result{encoded(QSize(300, 200), "PNG"), std::nullopt};
  };
  WindowTest::run(m->placePicture({10, 10}, true));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].args[3], 300);
  EXPECT_EQ(ran[0].args[4], 200);

  // The portal on a bus that does not answer: a clear message, no edit.
  auto bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kestrova-test-bus"),
                                           QStringLiteral("kestrova-no-bus"));
  m->commandHooks.capture = [bus]() { return ScreenCapture::take(bus); };
  WindowTest::run(m->placePicture({0, 0}, true));
  ASSERT_TRUE(m->error());
  EXPECT_TRUE(m->error()->startsWith(QStringLiteral("화면을 찍을 수 없습니다 — 데스크톱 포털이 응답하지 않습니다")))
      << m->error()->toStdString();
  EXPECT_EQ(ran.size(), 1u);
  QDBusConnection::disconnectFromBus(QStringLiteral("kestrova-no-bus"));
}

// What the window puts on the desktop clipboard: the diagram's PNG from the real core, the
// selection as SVG text and bytes or as PNG, DDL text; and a failed copy leaves the clipboard as
// it was. The core's "clipboard" group is stood in for by a script where it has no answer yet.
#include "CommandTestSupport.h"

#include "Edit/SystemClipboard.h"

#include <QClipboard>
#include <QMimeData>

using namespace CommandTest;

namespace {
class Copies : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    diagram = showFirst("ERDiagram");
    SystemClipboard::putText(QStringLiteral("earlier"));
  }
  // Installs the clipboard group's functions as the given script object.
  void clipboardGroup(const QString& script) {
    const auto out = CoreTest::wait(m->engine()->evaluateForTest(QStringLiteral("KestrovaCore.clipboard = ") + script + QStringLiteral("; 'ok'")));
    ASSERT_TRUE(out.value) << RealCore::describe(out);
  }
  const QMimeData& board() { return *SystemClipboard::board().mimeData(); }
  QString diagram;
};
} // namespace

TEST_F(Copies, TheDiagramPictureGoesOnTheClipboardAsPng) {
  WindowTest::run(m->copyImage());
  EXPECT_EQ(m->notice(), QStringLiteral("그림을 복사했습니다"));
  const QByteArray png = board().data(QString::fromLatin1(SystemClipboard::pngType));
  ASSERT_GT(png.size(), 8);
  EXPECT_TRUE(png.startsWith("\x89PNG"));
  EXPECT_TRUE(QImage::fromData(png, "PNG").width() > 0);
}

TEST_F(Copies, TheSelectionGoesAsSvgOrPngAndAFailedCopyKeepsTheClipboard) {
  // Without the core's answer: the message, and the clipboard keeps what it held.
  clipboardGroup(QStringLiteral("{selection: () => null}"));
  WindowTest::run(m->copyPicture(QStringList{QStringLiteral("s1")}, true));
  EXPECT_EQ(m->error(), QStringLiteral("고른 도형이 없습니다"));
  EXPECT_EQ(board().text(), QStringLiteral("earlier"));

  // An answer with SVG text but no scene: no PNG can be made, and the clipboard is untouched.
  clipboardGroup(QStringLiteral(R"({selection: (d, ids, view) => JSON.stringify({text: '<svg/>', shapes: 2, height: 30})})"));
  m->setError(std::nullopt);
  WindowTest::run(m->copyPicture(QStringList{QStringLiteral("s1")}, false));
  EXPECT_EQ(m->error(), QStringLiteral("그림을 만들지 못했습니다"));
  EXPECT_EQ(board().text(), QStringLiteral("earlier"));

  // SVG: plain text and the SVG type, the same content; a missing width shows as 0.
  WindowTest::run(m->copyPicture(QStringList{QStringLiteral("s1")}, true));
  EXPECT_EQ(board().text(), QStringLiteral("<svg/>"));
  EXPECT_EQ(board().data(QString::fromLatin1(SystemClipboard::svgType)), QByteArray("<svg/>"));
  EXPECT_EQ(m->notice(), QStringLiteral("SVG 으로 복사했습니다 — 도형 2개, 0×30."));

  // PNG from the scene of the chosen shapes, here the core's own scene of the diagram.
  const auto scene = CoreTest::wait(m->engine()->sceneDocument(diagram, false, m->view())).value;
  ASSERT_TRUE(scene);
  clipboardGroup(QStringLiteral("{selection: () => JSON.stringify({text: '<svg/>', scene: %1, width: 5, height: 6, shapes: 1})}")
                     .arg(QString::fromUtf8(*scene)));
  WindowTest::run(m->copyPicture(std::nullopt, false));
  EXPECT_TRUE(board().data(QString::fromLatin1(SystemClipboard::pngType)).startsWith("\x89PNG"));
  EXPECT_EQ(m->notice(), QStringLiteral("그림(PNG) 으로 복사했습니다 — 도형 1개, 5×6."));
}

TEST_F(Copies, DdlGoesAsTextOnlyWhenTheCoreAnswers) {
  clipboardGroup(QStringLiteral("{tables: () => null, ddl: () => 'never'}"));
  WindowTest::run(m->copyDdl(QStringList{QStringLiteral("s1")}));
  EXPECT_EQ(board().text(), QStringLiteral("earlier"));
  EXPECT_FALSE(m->notice());
  clipboardGroup(QStringLiteral("{tables: (d, ids) => 'T:' + ids, ddl: (t) => 'CREATE TABLE x(); -- ' + t}"));
  WindowTest::run(m->copyDdl(QStringList{QStringLiteral("s1")}));
  EXPECT_EQ(board().text(), QStringLiteral(R"(CREATE TABLE x(); -- T:["s1"])"));
  EXPECT_EQ(m->notice(), QStringLiteral("DDL 로 복사했습니다"));
}

TEST(PictureFileName, UnsafeRunsBecomeOneUnderscore) {
  EXPECT_EQ(AppModel::pictureFileName(QStringLiteral("a/b:c??d")), QStringLiteral("a_b_c_d.png"));
  EXPECT_EQ(AppModel::pictureFileName(QStringLiteral("주문 관리")), QStringLiteral("주문 관리.png"));
}

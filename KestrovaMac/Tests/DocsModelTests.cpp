// Descriptions through the window model on the real core: stored as one edit and read back,
// removed by a blank save, refused when too large or for an unknown diagram, parsed into blocks,
// compared line by line; the pane toggle and the diagram links.
#include "CommandTestSupport.h"

#include "Views/MdBlock.h"

#include "Bridge/Gzip.h"

using namespace CommandTest;

namespace {
class Docs : public Window {
protected:
  void SetUp() override {
    Window::SetUp();
    diagram = showFirst("ERDiagram");
  }
  QString diagram;
};

// Incompressible text of `bytes` bytes (letters only, so UTF-8 is one byte each).
QString noise(int bytes, unsigned seed = 3) {
  QString out;
  out.reserve(bytes);
  unsigned x = seed;
  for (int i = 0; i < bytes; ++i) {
    x = x * 1103515245u + 12345u;
    out.append(QChar(u'!' + ((x >> 16) % 90)));
  }
  return out;
}
} // namespace

TEST_F(Docs, ASaveIsOneEditReadBackAsTypedAndABlankSaveRemovesIt) {
  const QString text = QStringLiteral("  # 주문\r\n\r\n흐름\rend  ");
  ASSERT_TRUE(WindowTest::run(m->saveDoc(diagram, text)).value_or(false));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].op, QStringLiteral("setDiagramDoc"));
  EXPECT_EQ(WindowTest::run(m->docText(diagram)).value_or(std::nullopt), QStringLiteral("  # 주문\n\n흐름\rend  "));
  WindowTest::run(m->refreshDocs());
  EXPECT_TRUE(m->docIds().contains(diagram));

  ASSERT_TRUE(WindowTest::run(m->saveDoc(diagram, QStringLiteral(" \n\t\r\n"))).value_or(false));
  EXPECT_EQ(ran[1].args[1], nlohmann::json());
  EXPECT_FALSE(WindowTest::run(m->docText(diagram)).value_or(std::nullopt));
  WindowTest::run(m->refreshDocs());
  EXPECT_FALSE(m->docIds().contains(diagram));
}

TEST_F(Docs, OverOneMebibytePackedGivesTheMessageAndStoresNothing) {
  // Packed size grows with the text; find texts just at and just past the limit.
  int low = 1000000, high = 1600000;
  ASSERT_GT(Gzip::compress(noise(high).toUtf8())->size(), 1048576);
  while (low + 1 < high) {
    const int mid = (low + high) / 2;
    (Gzip::compress(noise(mid).toUtf8())->size() <= 1048576 ? low : high) = mid;
  }
  ASSERT_EQ(Gzip::compress(noise(low).toUtf8())->size() <= 1048576, true);
  EXPECT_FALSE(WindowTest::run(m->saveDoc(diagram, noise(high))).value_or(true));
  EXPECT_EQ(m->error(), QStringLiteral("설명서가 너무 큽니다 — 압축해서 1 MB 까지입니다."));
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(WindowTest::run(m->saveDoc(diagram, noise(low))).value_or(false));
}

TEST_F(Docs, AnUnknownDiagramIsRefusedWithAMessage) {
  EXPECT_FALSE(WindowTest::run(m->saveDoc(QStringLiteral("nowhere"), QStringLiteral("x"))).value_or(true));
  EXPECT_TRUE(m->error().has_value());
}

TEST_F(Docs, TheCoreParsesMarkdownWithoutReadingHtml) {
  const auto blocks = WindowTest::run(m->docBlocks(QStringLiteral(
      "# 제목\n\n<b>x</b> [[Orders]]\n\n| a | b |\n|--:|---|\n| 1 | 2 |\n\n```sql\nselect 1\n```\n")));
  ASSERT_TRUE(blocks);
  ASSERT_EQ(blocks->size(), 4);
  EXPECT_EQ((*blocks)[0].kind, MdBlock::Kind::heading);
  EXPECT_EQ((*blocks)[0].level, 1);
  const auto& runs = (*blocks)[1].runs;
  ASSERT_GE(runs.size(), 2);
  EXPECT_EQ(runs[0].text, QStringLiteral("<b>x</b> "));
  EXPECT_EQ(runs[1].diagram, QStringLiteral("Orders"));
  EXPECT_EQ((*blocks)[2].align, QStringList({QStringLiteral("r"), QString()}));
  EXPECT_EQ((*blocks)[3].lang, QStringLiteral("sql"));
  EXPECT_GE((*blocks)[3].tokens.size(), 3); // "select" is a keyword
}

TEST_F(Docs, TheDiffListsAddedAndRemovedLines) {
  const auto lines = WindowTest::run(m->docDiff(QStringLiteral("a\nb\nc"), QStringLiteral("a\nB\nc\nd")));
  ASSERT_TRUE(lines);
  const QList<std::pair<QString, QString>> expected = {{"same", "a"}, {"del", "b"}, {"add", "B"}, {"same", "c"}, {"add", "d"}};
  EXPECT_EQ(*lines, expected);
  // Nothing compared: no listing of the compared revision.
  EXPECT_FALSE(WindowTest::run(m->comparedDoc(diagram)).value_or(std::nullopt));
}

TEST_F(Docs, UnpackTakesOnlyBase64OfOneMember) {
  const QByteArray good = Gzip::compress(QByteArray("abc"))->toBase64();
  EXPECT_EQ(AppModel::unpack(good), QStringLiteral("abc"));
  EXPECT_FALSE(AppModel::unpack("not base64!"));
  EXPECT_FALSE(AppModel::unpack(QByteArray("plain text").toBase64()));
  EXPECT_EQ(AppModel::unpack(Gzip::compress(QByteArray("a\xff" "b"))->toBase64()), QStringLiteral("a\uFFFDb"));
}

TEST_F(Docs, ToggleShowsMovesAndHides) {
  const auto& diagrams = m->opened()->diagrams;
  ASSERT_GE(diagrams.size(), 2);
  const QString other = diagrams[0].id == diagram ? diagrams[1].id : diagrams[0].id;
  m->toggleDoc(std::nullopt);
  EXPECT_TRUE(m->docShown());
  m->toggleDoc(other); // another diagram: the pane moves with the canvas
  EXPECT_TRUE(m->docShown());
  EXPECT_EQ(m->diagramId(), other);
  m->toggleDoc(other); // the one shown: hidden
  EXPECT_FALSE(m->docShown());
  m->setDiagramId(std::nullopt);
  m->toggleDoc(std::nullopt);
  EXPECT_TRUE(m->docShown());
}

TEST_F(Docs, LinksPreferTheExactNameThenAnyCase) {
  auto opened = *m->opened();
  ASSERT_GE(opened.diagrams.size(), 2);
  opened.diagrams[0].name = QStringLiteral("orders");
  opened.diagrams[1].name = QStringLiteral("Orders");
  m->setOpened(opened);
  EXPECT_TRUE(m->openDiagramNamed(QStringLiteral("  Orders\t")));
  EXPECT_EQ(m->diagramId(), opened.diagrams[1].id);
  EXPECT_TRUE(m->openDiagramNamed(QStringLiteral("ORDERS")));
  EXPECT_EQ(m->diagramId(), opened.diagrams[0].id);
  EXPECT_FALSE(m->openDiagramNamed(QStringLiteral("Nothing")));
  EXPECT_EQ(m->error(), QStringLiteral("이 프로젝트에 「Nothing」 다이어그램이 없습니다"));
}

// The code view: where runs land (UTF-16 units), which are skipped, how updates choose between
// replacing and recolouring, the caret report, reveals and the line-number ruler.
#include "Views/CodeText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::vector<CodeText::Run>>;

// The colour drawn at a document position (the block's layout formats), or none.
std::optional<QColor> colourAt(const CodeText& view, int pos) {
  const QTextBlock block = view.document()->findBlock(pos);
  // Format ranges count from the start of their block, so the document position is made relative
  // to it first.
  const int at = pos - block.position();
  // Runs are drawn as formats on the block's layout, so this list is read rather than the
  // document's character formats. The first range that covers the position and sets a foreground
  // decides.
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (at >= r.start && at < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
      return r.format.foreground().color();
  return std::nullopt;
}

// Matches the DemiBold weight exactly; a range set to another heavy weight would not count.
bool boldAt(const CodeText& view, int pos) {
  const QTextBlock block = view.document()->findBlock(pos);
  const int at = pos - block.position();
  for (const QTextLayout::FormatRange& r : block.layout()->formats())
    if (at >= r.start && at < r.start + r.length && r.format.fontWeight() == QFont::DemiBold) return true;
  return false;
}

// The result is dereferenced unchecked, so pass only a kind that has a colour.
QColor light(int kind) { return *CodeText::color(kind, false); }

} // namespace

// Tokens are flat triples of start, length and kind over the whole text; the expected runs count
// from the start of their own line. In the last case the text is 4 units, a two-unit line end,
// then 4 more, so the run 0 to 10 becomes 0 to 4 on both lines and the line end itself belongs to
// neither.
TEST(CodeText, RunsLandOnUtf16UnitsAndBadTriplesAreSkipped) {
  const struct {
    const char* name;
    QString text;
    QList<qint32> tokens;
    Lines lines;
  } cases[] = {
      {"five values: the leftover two are ignored", QStringLiteral("SELECT x"), {0, 6, 1, 7, 1}, {{{0, 6, 1}}}},
      {"an emoji shifts a token by two units", QStringLiteral("😀 ab"), {3, 2, 2}, {{{3, 2, 2}}}},
      {"(5,10,3) on 12 units is skipped, the rest still colour", QStringLiteral("abcdefghijkl"),
       {5, 10, 3, 0, 2, 5}, {{{0, 2, 5}}}},
      {"kinds 0 and 8 stay plain", QStringLiteral("abcdef"), {0, 2, 0, 2, 2, 8, 4, 2, 7}, {{{4, 2, 7}}}},
      {"negative start or length", QStringLiteral("abcdef"), {-1, 2, 1, 0, -1, 1}, {{}}},
      {"a run over a line end is split by line", QStringLiteral("/* a\r\nb */"), {0, 10, 4}, {{{0, 4, 4}}, {{0, 4, 4}}}},
  };
  // A line without valid runs still has its own empty entry, so an index into the result matches
  // the line number.
  for (const auto& c : cases) EXPECT_EQ(CodeText::runsByLine(c.text, c.tokens), c.lines) << c.name;
}

TEST(CodeText, DrawsRunsInTheirColoursAndFonts) {
  CodeText view(false, false);
  view.resize(400, 200);
  view.show();
  // The emoji takes units 0 and 1 and the space unit 2, so SELECT covers 3 to 8 and the quoted
  // text 10 to 12.
  view.setContent(QStringLiteral("😀 SELECT 'x'"), QList<qint32>{3, 6, 1, 10, 3, 3});
  EXPECT_EQ(colourAt(view, 3), light(1));
  EXPECT_TRUE(boldAt(view, 3));
  EXPECT_EQ(colourAt(view, 2), std::nullopt);
  EXPECT_EQ(colourAt(view, 11), light(3));
  EXPECT_FALSE(boldAt(view, 11));
}

TEST(CodeText, SameTextWithNewRunsRecoloursInPlace) {
  CodeText view(true, false);
  view.resize(300, 120);
  view.show();
  QString text;
  for (int i = 0; i < 60; ++i) text += QStringLiteral("SELECT %1;\n").arg(i);
  view.setContent(text, QList<qint32>{0, 6, 1});
  QTextCursor caret(view.document());
  caret.setPosition(300);
  view.setTextCursor(caret);
  // Set after the caret, so that scrolling caused by the caret move cannot change the value
  // checked below.
  view.verticalScrollBar()->setValue(20);
  // New runs only: caret and scroll stay.
  view.setContent(text, QList<qint32>{0, 6, 2});
  EXPECT_EQ(colourAt(view, 0), light(2));
  EXPECT_EQ(view.textCursor().position(), 300);
  EXPECT_EQ(view.verticalScrollBar()->value(), 20);
  // Absent runs for the same text: the colours stay.
  view.setContent(text, std::nullopt);
  EXPECT_EQ(colourAt(view, 0), light(2));
  // New text without runs: plain, at the top.
  view.setContent(text + QStringLiteral("x"), std::nullopt);
  EXPECT_EQ(colourAt(view, 0), std::nullopt);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

// Composing text lives in the block's layout, not in the document, so the text still compares
// equal while the layout must be left alone.
TEST(CodeText, AComposingUpdateChangesNothingUntilCompositionEnds) {
  CodeText view(true, false);
  view.resize(300, 120);
  view.show();
  view.setFocus();
  const QString text = QStringLiteral("SELECT 1");
  view.setContent(text, QList<qint32>{0, 6, 1});
  QTextCursor end(view.document());
  end.movePosition(QTextCursor::End);
  view.setTextCursor(end);
  QInputMethodEvent composing(QStringLiteral("ㅎ"), {});
  QApplication::sendEvent(&view, &composing);
  // Without preedit text in place the next check would not exercise composition at all.
  ASSERT_FALSE(view.textCursor().block().layout()->preeditAreaText().isEmpty());
  view.setContent(text, QList<qint32>{0, 6, 2});
  EXPECT_EQ(colourAt(view, 0), light(1));
  // An empty event with no commit string ends the composition and leaves the document as it was,
  // so the same text can then be recoloured.
  QInputMethodEvent done(QString(), {});
  QApplication::sendEvent(&view, &done);
  view.setContent(text, QList<qint32>{0, 6, 2});
  EXPECT_EQ(colourAt(view, 0), light(2));
}

TEST(CodeText, EditsAreReportedButReplacementsAreNot) {
  CodeText view(true, false);
  QStringList edits;
  view.onEdit = [&](const QString& t) { edits << t; };
  view.show();
  view.setContent(QStringLiteral("ab"), std::nullopt);
  EXPECT_TRUE(edits.isEmpty());
  view.setFocus();
  QTextCursor end(view.document());
  end.movePosition(QTextCursor::End);
  view.setTextCursor(end);
  QTest::keyClicks(&view, QStringLiteral("c"));
  // The callback receives the whole text after the edit, not just the typed letter.
  EXPECT_EQ(edits, QStringList{QStringLiteral("abc")});
  // A view made without editing stays read-only.
  CodeText reader(false, false);
  EXPECT_TRUE(reader.isReadOnly());
  EXPECT_TRUE(reader.textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(CodeText, ReportsTheCaretLine) {
  CodeText view(true, false);
  std::vector<int> lines;
  view.onCaret = [&](int line) { lines.push_back(line); };
  view.show();
  view.setContent(QStringLiteral("a\nb\n"), std::nullopt);
  for (const int pos : {4, 0}) {
    QTextCursor c(view.document());
    c.setPosition(pos);
    view.setTextCursor(c);
  }
  EXPECT_EQ(lines, (std::vector<int>{2, 0}));
}

TEST(CodeText, RevealSelectsWholeLinesOncePerRequest) {
  CodeText view(false, false);
  int caretReports = 0;
  view.onCaret = [&](int) { ++caretReports; };
  view.resize(300, 200);
  view.show();
  const QString text = QStringLiteral("l0\nl1\nl2\nl3\nl4\n");
  view.setContent(text, std::nullopt, CodeText::Reveal{2, 3, 7});
  // Qt returns line ends in selected text as U+2029, and the last line's own end is included.
  EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("l2\u2029l3\u2029"));
  EXPECT_EQ(caretReports, 0);
  // The same request again does nothing; a new number does it again.
  view.setTextCursor(QTextCursor(view.document()));
  view.setContent(text, std::nullopt, CodeText::Reveal{2, 3, 7});
  EXPECT_FALSE(view.textCursor().hasSelection());
  view.setContent(text, std::nullopt, CodeText::Reveal{2, 3, 8});
  EXPECT_EQ(view.textCursor().selectionStart(), 6);
  EXPECT_EQ(view.textCursor().selectionEnd(), 12);
  // to before from selects nothing; the line after the last puts the caret at the end.
  view.setTextCursor(QTextCursor(view.document()));
  view.setContent(text, std::nullopt, CodeText::Reveal{3, 2, 9});
  EXPECT_FALSE(view.textCursor().hasSelection());
  view.setContent(QStringLiteral("a\nb"), std::nullopt, CodeText::Reveal{2, 2, 10});
  EXPECT_EQ(view.textCursor().position(), 3);
  EXPECT_FALSE(view.textCursor().hasSelection());
}

TEST(CodeText, TheRulerNumbersFromTheFirstVisibleLine) {
  CodeText view(false, true);
  ASSERT_NE(view.ruler(), nullptr);
  view.resize(300, 200);
  view.show();
  view.setContent(QString(), std::nullopt);
  // An empty document still has one block, so numbering starts at 1.
  EXPECT_EQ(view.ruler()->firstNumber(), 1);
  QString text;
  for (int i = 1; i <= 400; ++i) text += QStringLiteral("line %1\n").arg(i);
  view.setContent(text, std::nullopt);
  // The scroll bar counts lines from zero here, so value 119 puts the line numbered 120 at the
  // top.
  view.verticalScrollBar()->setValue(119);
  QApplication::processEvents();
  EXPECT_EQ(view.ruler()->firstNumber(), 120);
  // The width is a fixed constant, even with three-digit numbers showing.
  EXPECT_EQ(view.ruler()->width(), LineNumberRuler::thickness);
}

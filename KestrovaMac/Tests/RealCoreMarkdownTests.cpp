// The assistant's markdown through the real core in JavaScriptCore: a reply read again and again
// as it grows keeps the blocks of its settled beginning, and every reading must equal the blocks
// of the whole text read afresh (the descriptions' reading, which keeps nothing).
#include "RealCoreSupport.h"

using namespace RealCore;

namespace {

// An answer as the model writes them: prose, lists, SQL and a table, in rounds.
QString longReply() {
  QString text = QStringLiteral("## 제안\n\n");
  for (int i = 0; i < 12; ++i) {
    text += QStringLiteral("주문에 **배송 상태** 를 더하고 `orders.status` 를 고칩니다 %1.\n\n- 열 `c%1`\n- 색인\n\n").arg(i);
    if (i % 3 == 0) text += QStringLiteral("```sql\nALTER TABLE orders ADD c%1 int;\n\nselect 1;\n```\n\n").arg(i);
    if (i % 4 == 0) text += QStringLiteral("| 열 | 유형 |\n|---|:-:|\n| c%1 | int |\n\n").arg(i);
  }
  return text;
}

const char* const kTexts[] = {
    // Lists, quotes and indented code go on past blank lines; a paragraph after them is lazy.
    "# T\n\npara one\nline two\n\n- a\n- b\n\n  continued\n\n1. x\n\n1. y\n\n> q\n> r\n\nlazy\n\n    code\n\n    more code\n\nend\n",
    // Fences closed and open, blank lines inside them, setext headings and rules.
    "para\n\n```sql\nselect 1;\n\nselect 2;\n```\n\nT2\n===\n\n---\n\n* * *\n\n~~~\nunclosed\n\nstill code\n",
    // A table that a paragraph leads into, and lines that only become a table with the next one.
    "before\n| a | b |\n|---|---|\n| 1 | 2 |\n\nafter\n\n| x |\n|-\n\n| y |\n|--x\n\n[[Diagram A]] and [link](http://x) *i* ~~s~~\n",
    // Empty items, items after two blank lines, ordered lists that do or do not continue.
    "p\n\n- item\n\n\n- item2\n\n    indented\n\nend\n\n-\n\n- x\n\n2. two\n\n1. one\n\n3. three\n",
    // A reference definition reaches back to earlier text.
    "see [ref] here\n\nmore\n\n[ref]: http://example.com\n\nafter\n",
    // Carriage returns, tabs and markup that stays text.
    "a\r\n\r\nb\r\n\r\n\tc\r\n\r\n<div>\n\nhtml\n\n</div>\n\n> a\n\n> b\n",
};

} // namespace

TEST(RealCoreMarkdown, AGrowingReplyReadsAsItsWholeText) {
  const auto engine = start();
  ASSERT_TRUE(engine);
  std::vector<QString> texts;
  for (const char* t : kTexts) texts.push_back(QString::fromUtf8(t));
  texts.push_back(longReply());
  const auto read = [&](const char* group, const char* op, const QString& text) {
    const auto answer = need(CoreTest::wait(engine->group(QString::fromLatin1(group), QString::fromLatin1(op), {text})), op);
    return answer && *answer ? nlohmann::json::parse((*answer)->toStdString()) : nlohmann::json();
  };
  int readings = 0;
  for (const QString& text : texts) {
    // Cut at every character (every third in the long reply), as a stream cuts anywhere.
    const qsizetype step = text.size() > 400 ? 3 : 1;
    for (qsizetype cut = 0; cut <= text.size(); cut += step) {
      const QString part = text.left(cut);
      SCOPED_TRACE(part.right(40).toStdString());
      const auto growing = read("imports", "markdown", part);
      ASSERT_TRUE(growing.is_array());
      ASSERT_EQ(growing, read("docs", "blocks", part));
      ++readings;
    }
    // Texts that do not begin with the last one: a new head, and edits in the middle that join,
    // open or split blocks around pieces read before.
    const qsizetype middle = text.size() / 2;
    for (const QString& edited : {text.mid(3), QStringLiteral("# 다른 제목\n\n") + text, QString(text).insert(middle, QStringLiteral("- ")),
                                  QString(text).insert(middle, QStringLiteral("\n\n```\n")), QString(text).insert(middle, QStringLiteral("\n\n> ")),
                                  QString(text).remove(middle, 5), QString(text).insert(text.size() / 3, QStringLiteral("    "))}) {
      SCOPED_TRACE(edited.toStdString());
      EXPECT_EQ(read("imports", "markdown", edited), read("docs", "blocks", edited));
    }
  }
  EXPECT_GT(readings, 500);
}

// The markdown view taking new blocks in place: a text flow that keeps the text of its unchanged
// beginning ends with the document a fresh flow writes, and the views of parts that did not change
// stay while the others are made again.
#include "Views/CodeBlockView.h"
#include "Views/MarkdownView.h"

#include <QLayout>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QList<MdBlock> blocks(const char* json) { return MdBlock::of(nlohmann::json::parse(json)); }

// The views of the column, in order.
QList<QWidget*> views(MarkdownView& view) {
  QList<QWidget*> out;
  for (int i = 0; i < view.layout()->count(); ++i)
    if (auto* w = view.layout()->itemAt(i)->widget()) out << w;
  return out;
}

} // namespace

TEST(MdTextFlows, WritingOnFromTheShownBlocksGivesTheFreshDocument) {
  const char* const p = R"({"t":"p","runs":[{"v":"Orders have "},{"v":"many","b":true},{"v":" lines"}]})";
  const char* const h = R"({"t":"h","level":2,"runs":[{"v":"Plan"}]})";
  const char* const list = R"({"t":"list","ordered":true,"start":3,"items":[[{"t":"p","runs":[{"v":"one"}]}],[{"t":"p","runs":[{"v":"two","c":true}]}]]})";
  const char* const quote = R"({"t":"quote","blocks":[{"t":"p","runs":[{"v":"said"}]}]})";
  const char* const table = R"({"t":"table","align":["r",""],"head":[[{"v":"A"}],[{"v":"B"}]],"rows":[[[{"v":"1"}],[{"v":"2"}]]]})";
  const std::string code = R"({"t":"code","lang":"sql","text":"select 1","tokens":[0,6,1]})";
  const auto of = [](std::initializer_list<std::string> parts) {
    std::string json = "[";
    for (const auto& part : parts) json += (json.size() > 1 ? "," : "") + part;
    return blocks((json + "]").c_str());
  };
  const struct {
    QList<MdBlock> before, after;
  } cases[] = {
      {of({h, p}), of({h, p, p})},
      {of({h, R"({"t":"p","runs":[{"v":"Orders ha"}]})"}), of({h, p})},
      {of({p, table}), of({p, table, p})},
      {of({p, table, p}), of({p, table, list})},
      {of({p, list}), of({p, R"({"t":"list","ordered":true,"start":3,"items":[[{"t":"p","runs":[{"v":"one"}]}]]})", quote})},
      {of({quote, p}), of({quote, p, code, R"({"t":"hr"})"})},
      {of({p, table, quote, p}), of({p})},
      {of({p, p}), of({h, p, p})},
      {of({p}), of({p})},
  };
  for (const auto& c : cases) {
    MdTextFlow growing, fresh;
    growing.resize(400, 100);
    fresh.resize(400, 100);
    growing.setBlocks(c.before);
    growing.setBlocks(c.after);
    fresh.setBlocks(c.after);
    EXPECT_EQ(growing.placed(), MdPlaced::of(c.after));
    EXPECT_EQ(growing.document()->toHtml(), fresh.document()->toHtml());
    EXPECT_EQ(growing.height(), fresh.height());
  }
}

TEST(MarkdownViews, UnchangedPartsKeepTheirViews) {
  const char* const first = R"([{"t":"p","runs":[{"v":"a"}]}, {"t":"code","lang":"sql","text":"select 1"},
                               {"t":"p","runs":[{"v":"b"}]}, {"t":"code","lang":"","text":"x"}, {"t":"p","runs":[{"v":"c"}]}])";
  MarkdownView view;
  view.resize(500, 400);
  view.setBlocks(blocks(first));
  const auto shown = views(view);
  ASSERT_EQ(shown.size(), 5);

  // The reply grows: the last flow takes its new text in place, a new code block is added.
  view.setBlocks(blocks(R"([{"t":"p","runs":[{"v":"a"}]}, {"t":"code","lang":"sql","text":"select 1"},
                            {"t":"p","runs":[{"v":"b"}]}, {"t":"code","lang":"","text":"x"}, {"t":"p","runs":[{"v":"c d"}]},
                            {"t":"code","lang":"sql","text":"sel"}])"));
  auto now = views(view);
  ASSERT_EQ(now.size(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(now[i], shown[i]) << i;
  EXPECT_EQ(static_cast<MdTextFlow*>(now[4])->document()->toPlainText(), QStringLiteral("c d"));
  EXPECT_TRUE(qobject_cast<CodeBlockView*>(now[5]));

  // A changed code block gets a new view; the one it replaces leaves the view at once.
  view.setBlocks(blocks(R"([{"t":"p","runs":[{"v":"a"}]}, {"t":"code","lang":"sql","text":"select 2"},
                            {"t":"p","runs":[{"v":"b"}]}])"));
  now = views(view);
  ASSERT_EQ(now.size(), 3);
  EXPECT_EQ(now[0], shown[0]);
  EXPECT_NE(now[1], shown[1]);
  EXPECT_EQ(now[2], shown[2]);
  EXPECT_EQ(view.findChildren<CodeBlockView*>().size(), 1);
  EXPECT_EQ(view.findChildren<MdTextFlow*>().size(), 2);

  // A flow where a code block was, and the other way round.
  view.setBlocks(blocks(R"([{"t":"code","lang":"","text":"y"}, {"t":"p","runs":[{"v":"z"}]}])"));
  now = views(view);
  ASSERT_EQ(now.size(), 2);
  EXPECT_TRUE(qobject_cast<CodeBlockView*>(now[0]));
  EXPECT_TRUE(qobject_cast<MdTextFlow*>(now[1]));
  EXPECT_EQ(view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
}

// The markdown block tree as the views receive it: decoding of the core's JSON with its defaults
// and refusals, run formats and links, the code colours and the code block labels.
#include "Views/CodeBlockView.h"
#include "Views/MdBlock.h"

#include <gtest/gtest.h>

using Json = nlohmann::json;

namespace {
// Json::parse throws on malformed text, so a slip in a literal shows up as an exception and not as
// an empty list.
QList<MdBlock> decode(const char* json) { return MdBlock::of(Json::parse(json)); }
} // namespace

// A row holds the JSON, the number of top-level blocks that must survive, and a check on them. In
// the first row four objects go in and two come out: the one without "t" and the image are
// dropped, so the rule sits at index 1 and not 3.
TEST(MdBlocks, DecodeByKindWithTheirDefaults) {
  const struct {
    const char* json;
    int count;
    // May be null, as in the row that expects no blocks. It runs only after the count has matched,
    // so a check can index b[0] freely.
    std::function<void(const QList<MdBlock>&)> check;
  } cases[] = {
      {R"([{"t":"p","runs":[{"v":"a"}]}, {"x":1}, {"t":"image"}, {"t":"hr"}])", 2,
       [](const auto& b) {
         EXPECT_EQ(b[0].kind, MdBlock::Kind::paragraph);
         EXPECT_EQ(b[1].kind, MdBlock::Kind::rule);
       }},
      {R"([{"t":"H"}, {"t":"P"}])", 0, nullptr},
      {R"([{"t":"h"}])", 1, [](const auto& b) { EXPECT_EQ(b[0].level, 2); EXPECT_TRUE(b[0].runs.isEmpty()); }},
      {R"([{"t":"list"}])", 1,
       [](const auto& b) {
         // A list with no fields of its own is unordered, counts from 1 and has no items.
         EXPECT_FALSE(b[0].ordered);
         EXPECT_EQ(b[0].start, 1);
         EXPECT_TRUE(b[0].items.isEmpty());
       }},
      {R"([{"t":"quote","blocks":[{"t":"odd"}]}])", 1, [](const auto& b) { EXPECT_TRUE(b[0].blocks.isEmpty()); }},
      {R"([{"t":"list","items":[[{"t":"p"}], "x"]}])", 1, [](const auto& b) { EXPECT_TRUE(b[0].items.isEmpty()); }},
      {R"([{"t":"list","items":[[{"t":"odd"}]]}])", 1, [](const auto& b) { EXPECT_EQ(b[0].items.size(), 1); EXPECT_TRUE(b[0].items[0].isEmpty()); }},
      {R"([{"t":"code","lang":"sql","text":"select 1","tokens":[0,"6",1]}])", 1,
       [](const auto& b) {
         EXPECT_EQ(b[0].text, QStringLiteral("select 1"));
         // One entry that is not a number, here the string "6", empties the whole token list. The
         // text is kept, so the code still shows, only without colours.
         EXPECT_TRUE(b[0].tokens.isEmpty());
       }},
      {R"([{"t":"table","align":["r"],"head":[[{"v":"A"}],[{"v":"B"}]],"rows":[[[{"v":"1"}]],[[{"v":"2"}],[{"v":"3"}]]]}])", 1,
       [](const auto& b) {
         EXPECT_EQ(b[0].head.size(), 2);
         EXPECT_EQ(b[0].rows.size(), 2);
         // Rows keep their own lengths: the first has one cell and the second two. The align list
         // may also be shorter than the head, here one entry for two columns.
         EXPECT_EQ(b[0].rows[1].size(), 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto blocks = decode(c.json);
    // Fatal on purpose of the next step: with a wrong count the checks would index past the end of
    // the list.
    ASSERT_EQ(blocks.size(), c.count);
    if (c.check) c.check(blocks);
  }
}

TEST(MdBlocks, NestingPastTheBoundIsCut) {
  Json deep = Json::array({{{"t", "p"}, {"runs", Json::array({{{"v", "x"}}})}}});
  // Each round wraps the previous array in one more quote, so the input ends up 201 lists deep:
  // 200 quotes and the paragraph inside them.
  for (int i = 0; i < 200; ++i) deep = Json::array({{{"t", "quote"}, {"blocks", deep}}});
  const auto blocks = MdBlock::of(deep);
  int depth = 0;
  // Follows the first block of each level and counts the lists that are not empty. An uncut tree
  // would give 201, so the test tells a cut from no cut only while maxNesting stays below that.
  for (const QList<MdBlock>* at = &blocks; !at->isEmpty(); at = &(*at)[0].blocks) ++depth;
  EXPECT_EQ(depth, MdBlock::maxNesting);
}

// A format flag counts by being there: "b":false still makes the run bold. A run without "v" is
// kept with empty text, so runs and pieces can be compared by the same index below.
TEST(MdRuns, FlagsArePresenceAndLinksOnlyForTheWeb) {
  const auto runs = MdRun::of(Json::parse(
      R"j([{"b":false}, {"v":"w","a":"HTTPS://example.com/x"}, {"v":"f","a":"file:///etc/passwd"}, {"v":"j","a":"javascript:alert(1)"},
          {"v":"d","a":"https://x.y","d":"Order flow/main"}, {"v":"<b>x</b>"}])j"));
  ASSERT_EQ(runs.size(), 6);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_TRUE(runs[0].text.isEmpty());
  const auto pieces = MdRun::pieces(runs, Qt::black);
  EXPECT_TRUE(pieces[0].format.fontWeight() == QFont::Bold);
  // The scheme is matched without regard to letter case, so HTTPS makes a link. The file and
  // javascript targets after it keep their piece but get no anchor.
  EXPECT_TRUE(pieces[1].format.isAnchor());
  EXPECT_FALSE(pieces[2].format.isAnchor());
  EXPECT_FALSE(pieces[3].format.isAnchor());
  // The run carries both a web address and a diagram name, and the diagram wins. The slash in the
  // name is written as %2F, so the name stays one path segment.
  EXPECT_EQ(pieces[4].format.anchorHref(), QStringLiteral("kestrova-diagram://open/Order%20flow%2Fmain"));
  EXPECT_EQ(pieces[4].format.underlineStyle(), QTextCharFormat::DotLine);
  // Markup in text stays text.
  EXPECT_EQ(pieces[5].text, QStringLiteral("<b>x</b>"));
  EXPECT_FALSE(pieces[5].format.isAnchor());
}

TEST(MdRuns, DiagramLinksDecodeBackOrNotAtAll) {
  const struct {
    const char* url;
    std::optional<QString> name;
  } cases[] = {
      {"kestrova-diagram://open/Order%20flow%2Fmain", QStringLiteral("Order flow/main")},
      {"kestrova-diagram://open/%EC%A3%BC%EB%AC%B8", QStringLiteral("주문")},
      {"kestrova-diagram://open/%ZZ", std::nullopt},
      {"kestrova-diagram://open/%FF", std::nullopt},
      {"https://example.com/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // StrictMode matters for the %ZZ row: the tolerant mode would turn the stray percent sign into
    // %25, and the URL would then hold a readable name. %FF is a well-formed escape, but its byte
    // is not valid UTF-8, so it gives no name either.
    EXPECT_EQ(MdRun::linkedDiagram(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode)), c.name);
  }
  EXPECT_EQ(MdRun::linkedDiagram(MdRun::diagramLink(QStringLiteral("a b/ㄱ"))), QStringLiteral("a b/ㄱ"));
}

TEST(MdCode, TokensColourWholeCharactersInsideTheText) {
  const QString text = QStringLiteral("select 1");
  // Tokens come in threes: start, length, kind. Here 0, 6, 1 colours "select", and the leftover 7,
  // 1 is an incomplete triple that is passed over.
  const auto first = highlighted(text, {0, 6, 1, 7, 1}, false);
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].start, 0);
  EXPECT_EQ(first[0].length, 6);
  EXPECT_EQ(first[0].format.fontWeight(), QFont::DemiBold);
  // The three lists that follow each break one rule: a range past the 8 characters of the text, a
  // kind that has no colour, and a negative start. Each gives no range at all.
  EXPECT_TRUE(highlighted(text, {0, 20, 3}, false).isEmpty());
  EXPECT_TRUE(highlighted(text, {0, 2, 9}, false).isEmpty());
  EXPECT_TRUE(highlighted(text, {-1, 2, 3}, false).isEmpty());
  // Four UTF-16 units: "a" at 0, the surrogate pair at 1 and 2, "b" at 3. Start 1 with length 2
  // covers exactly the pair and is accepted.
  const QString emoji = QStringLiteral("a😀b");
  EXPECT_TRUE(highlighted(emoji, {0, 2, 3}, false).isEmpty()); // ends inside the pair
  EXPECT_EQ(highlighted(emoji, {1, 2, 4}, true).size(), 1);
}

TEST(MdCode, EachKindTakesItsColourInLightAndDark) {
  const struct {
    int kind;
    QRgb dark, light;
  } cases[] = {{1, 0xFC5FA3, 0x9B2393}, {2, 0x5DD8FF, 0x0B4F79}, {3, 0xFC6A5D, 0xC41A16}, {4, 0x7F8C98, 0x5D6C79},
               {5, 0xD0BF69, 0x1C00CF}, {6, 0xFD8F3F, 0xC45A00}, {7, 0xD0A8FF, 0x3900A0}};
  const QString text = QStringLiteral("select :id");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const bool dark : {false, true}) {
      const auto ranges = highlighted(text, {0, 6, c.kind}, dark);
      ASSERT_EQ(ranges.size(), 1);
      // The mask drops the alpha byte, which rgb() fills in and the table leaves out.
      EXPECT_EQ(ranges[0].format.foreground().color().rgb() & 0xFFFFFF, dark ? c.dark : c.light) << dark;
    }
  }
}

// Known tags are matched with their letter case: "SQL" has a label, while "Sql" is unknown and,
// like "rust", is shown as typed.
TEST(MdCode, LabelsByTag) {
  const std::pair<const char*, const char*> cases[] = {
      {"ddl", "SQL"}, {"SQL", "SQL"}, {"Sql", "Sql"}, {"py", "Python"}, {"bash", "Shell"}, {"rust", "rust"}};
  for (const auto& [tag, label] : cases) EXPECT_EQ(CodeBlockView::label(QString::fromLatin1(tag)), QString::fromLatin1(label)) << tag;
  EXPECT_EQ(CodeBlockView::label({}), QStringLiteral("코드"));
}

// Document exports through the exporter protocol: start, then next until the document is done.
#include "CoreError.h"
#include "DocExport.h"
#include "Exporter.h"
#include "ExporterSvg.h"
#include "MermaidWrite.h"
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"
#include "Scene.h"
#include "SceneFile.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The model is copied into the new session, so a test can erase rows from its session and still
// look up ids in the model it started from.
Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// Polls as the bridge does; answers the last answer and how many polls it took.
std::pair<Json, int> runExport(const Session& s, const Json& startArgs) {
  // The arguments go by position: format, diagram id or null for the whole project, the
  // descriptions as JSON text keyed by diagram id, the file name, the time in milliseconds since
  // 1970, and optionally the descriptions already split into blocks. What start returns is
  // ignored, because a refusal arrives as a thrown CoreError and ends the test.
  queries().at("exporter.start")(s, startArgs);
  // The cap turns an export that never finishes into a failing test instead of a hanging one.
  // After 1000 waits the caller gets a null value, and its first lookup of a field in that const
  // value throws.
  for (int polls = 1; polls <= 1000; ++polls) {
    const Json answer = queries().at("exporter.next")(s, Json::array());
    // An answer holding "wait" asks for another poll. The count includes the finishing call, so an
    // export done in one step reports 1.
    if (!answer.contains("wait")) return {answer, polls};
  }
  return {Json(), 1000};
}

// Counts occurrences that do not overlap, since each search resumes behind the last hit: "aa" is
// found twice in "aaaa". The part must not be empty, or the search would stay at one position
// forever.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string diagramNamed(const Model& m, const std::string& name) {
  // The first row with this name wins, so tests that rely on it need names that are unique among
  // the diagrams.
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  // An unknown name gives an empty id instead of a failure here, so a misspelt name only shows up
  // in the test's later checks.
  return {};
}

TEST(Exporter, MarkdownOfTheWholeProject) {
  // The ids are looked up in this copy and used against the session's copy, which works because
  // copying keeps the ids.
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  const std::string er = diagramNamed(sample, "주문 관리");
  const Json docs = {{er, "# 개요\n주문 흐름을 보여 줍니다."}};
  // 1700000000 seconds are 19675 whole days and 80000 seconds, which is 22:13:20. The header
  // expected below shows 22:13, so the seconds are dropped.
  const auto [answer, polls] = runExport(s, Json::array({"md", nullptr, docs.dump(), "Shop", 1700000000000.0}));
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(answer["name"], "Shop.md");
  const std::string md = answer["text"];
  // rfind with position 0 can match only at the very start, which makes it a prefix test that does
  // not scan the whole text. The heading carries the project's own name, while the "Shop" argument
  // shapes only the file name.
  EXPECT_EQ(md.rfind("# Kestrova 샘플 쇼핑몰\n\n내보낸 때: 2023-11-14 22:13 UTC\n\n", 0), 0u) << md.substr(0, 200);
  for (const char* expected :
       {"## 주문 관리", "## 도메인 클래스", "## 쇼핑몰 컨텍스트", "# 개요\n주문 흐름을 보여 줍니다.", "#### order\\_item",
        "| id | BIGINT | PK | NOT NULL |  |", "| customer\\_id | BIGINT | FK | NOT NULL |  |",
        "```sql\nSELECT o.id, c.email, o.total FROM orders o JOIN customer c ON c.id = o.customer_id\n```",
        "| placeOrder() | 오퍼레이션 | Order | public |", "| Shopper | 사람 | Buys products online |",
        // Each diagram's Mermaid code before its description and tables.
        "```mermaid\nerDiagram\n    customer {\n        BIGINT id PK\n", "        DECIMAL total \"DECIMAL(12,2)\"\n",
        "    customer ||..o{ orders : ", "```mermaid\nclassDiagram\n", "    Payable <|.. Invoice\n", "    Invoice *-- InvoiceLine\n",
        "    Invoice ..> InvoiceStatus\n", "        <<enumeration>>\n", "```mermaid\nflowchart LR\n"})
    EXPECT_NE(md.find(expected), std::string::npos) << expected;
  // find answers npos, the largest value, for a missing part, so this comparison alone would also
  // pass without the description. The loop above has already shown that both parts are there.
  EXPECT_LT(md.find("```mermaid\nerDiagram"), md.find("# 개요\n주문 흐름을 보여 줍니다."));
}

// Calls the Mermaid writer directly, without an exporter run, on names that Mermaid's syntax
// cannot take as they are.
TEST(Exporter, MermaidNamesQuotesAndMarksStayReadable) {
  ModelBuilder b("m");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "d", root);
  const std::string parent = b.table(root, "order item", {{"id", 27, {}, {}, true, false}});
  // A name that starts with a digit gets an underscore in front, so this table is expected as
  // _2nd.
  const std::string child = b.table(root, "2nd", {{"note", 27}});
  // The hyphen is kept while a space becomes an underscore, so this table and "order item" remain
  // two different entities in the code.
  const std::string same = b.table(root, "order-item", {});
  const std::string fk = b.foreignKey(parent, child, true);
  // The foreign key's row is copied, changed and put back under its own id, so the line drawn
  // below picks up the new name and multiplicity.
  b.built().elements.put([&] {
    Json e = *b.built().elements.find(fk);
    e["name"] = "has \"lines\"";
    e["toMultiplicity"] = "0..1";
    return e;
  }());
  // A line joins placed shapes, not tables, so the ids returned by the two placements are kept for
  // it.
  const std::string a = b.placeTable(d, parent, 0, 0), c = b.placeTable(d, child, 300, 0);
  b.placeTable(d, same, 600, 0);
  b.line(d, fk, a, c);
  const std::string code = mermaidOf(b.built(), *b.built().diagrams.find(d));
  EXPECT_NE(code.find("    order_item {\n"), std::string::npos) << code;
  EXPECT_NE(code.find("    _2nd {\n"), std::string::npos) << code;
  EXPECT_NE(code.find("    order-item {\n"), std::string::npos) << code;
  // The parent stands on the left with || for exactly one, and the child's 0..1 becomes o| on the
  // right. The solid -- is Mermaid's identifying line. Double quotes inside the name turn into
  // single ones, since a double quote would end the label early.
  EXPECT_NE(code.find("    order_item ||--o| _2nd : \"has 'lines'\"\n"), std::string::npos) << code;
  EXPECT_NE(code.find(" order_item_id "), std::string::npos) << code; // the key column, named from "order item"
  // Marks for every multiplicity, both sides.
  const std::vector<std::tuple<std::string, std::string, std::string>> marks{
      {"1", "||", "||"}, {"0..1", "|o", "o|"}, {"0..*", "}o", "o{"}, {"*", "}o", "o{"}, {"1..*", "}|", "|{"}, {"", "||", "||"}};
  // The two sides mirror each other, with the upper bound next to the table and the lower bound
  // next to the line: 0..* is }o on the left and o{ on the right. An empty multiplicity counts as
  // exactly one.
  for (const auto& [m, left, right] : marks) {
    EXPECT_EQ(erMarkLeft(m), left) << m;
    EXPECT_EQ(erMarkRight(m), right) << m;
  }
}

// Puts markup into each place a user can type: project name, diagram name, table, column and
// description. The page must show all of it as text.
TEST(Exporter, HtmlOfOneDiagramEscapesEverythingFromTheModel) {
  ModelBuilder b("<Shop> & \"co\"");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "<script>alert(1)</script>", root);
  const std::string t = b.table(root, "a<b", {{"x&y", 27, 10}});
  b.placeTable(d, t, 0, 0);
  // A second diagram exists only so that its name can be shown to be absent from an export limited
  // to the first.
  b.diagram("ClassDiagram", "other", root);
  const Session s = sessionOf(b.built());
  const Json docs = {{d, "- <img src=x onerror=alert(1)>\n```\n<b>code</b>\n```"}};
  // The description as the script facade reads it.
  const Json read = {{d, {{"blocks", Json::parse(R"([{"t":"list","ordered":false,"start":1,"items":[[{"t":"p","runs":
      [{"v":"<img src=x onerror=alert(1)>"}]}]]},{"t":"code","lang":"","text":"<b>code</b>","tokens":[]}])")},
                          {"headings", Json::array()}}}};
  const auto [answer, polls] = runExport(s, Json::array({"html", d, docs.dump(), "a/b:c", 0, read.dump()}));
  // The slash and the colon cannot stay in a file name, and each becomes an underscore.
  EXPECT_EQ(answer["name"], "a_b_c.html");
  const std::string html = answer["text"];
  // The doctype must be the very first text, because browsers fall back to quirks mode when it is
  // not recognised.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  // Looks for the tag anywhere, so it covers the diagram's name and also requires that the page
  // brings no plain script tag of its own.
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  // The one picture is the diagram's own drawing.
  EXPECT_EQ(count(html, "<img "), 1u);
  // Together with the count above, this shows that the single picture is embedded as data. The img
  // typed in the description would have raised the first count to 2.
  EXPECT_EQ(count(html, "<img src=\"data:image/svg+xml;base64,"), 1u);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("<li>&lt;img src=x onerror=alert(1)&gt;</li>"), std::string::npos);
  // The code block's content comes from the block's "text" field, so it needs escaping just as the
  // runs of a paragraph or list do.
  EXPECT_NE(html.find("<pre><code>&lt;b&gt;code&lt;/b&gt;</code></pre>"), std::string::npos);
  EXPECT_NE(html.find("<td>x&amp;y</td>"), std::string::npos);
  EXPECT_EQ(html.find("other"), std::string::npos); // only the one diagram
}

TEST(Exporter, PagesShowEachDiagramAndTheDescriptionsAsRead) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  const std::string er = diagramNamed(sample, "주문 관리");
  const std::string text = "# 개요\n\n**주문** 흐름\n\n```mermaid\nsequenceDiagram\nA->>B: hi\n```\n";
  const Json docs = {{er, text}};
  const Json read = {{er, {{"blocks", Json::parse(R"([{"t":"h","level":1,"runs":[{"v":"개요"}]},
      {"t":"p","runs":[{"v":"주문","b":true},{"v":" 흐름"}]},{"t":"code","lang":"mermaid","text":"sequenceDiagram\nA->>B: hi"}])")},
                           {"headings", Json::parse("[[0,1,1]]")}}}};
  // The page is built from the sixth argument, the blocks already read, so bold runs and headings
  // arrive as structure and not as Markdown marks.
  const auto [page, pagePolls] = runExport(s, Json::array({"html", nullptr, docs.dump(), "Shop", 0, read.dump()}));
  const std::string html = page["text"];
  // One drawing per diagram, and the description's Mermaid code as a picture too.
  EXPECT_EQ(count(html, "<div class=\"picture\"><img src=\"data:image/svg+xml;base64,"), sample.diagrams.rows().size() + 1);
  // The diagram's title takes h2, so a level 1 heading in the description moves down two levels to
  // h3 and stays below its diagram in the outline.
  EXPECT_NE(html.find("<h3>개요</h3>\n<p><strong>주문</strong> 흐름</p>"), std::string::npos);
  // The expected id comes from diagramAnchor itself. This pins that the heading uses that
  // function, not what the anchor looks like.
  EXPECT_NE(html.find("<h2 id=\"" + diagramAnchor("주문 관리") + "\">주문 관리</h2>"), std::string::npos);

  // A second run on the same session works once the first has finished. This one is limited to a
  // single diagram by its id.
  const auto [md, mdPolls] = runExport(s, Json::array({"md", er, docs.dump(), "Shop", 0, read.dump()}));
  const std::string markdown = md["text"];
  EXPECT_NE(markdown.find("## 주문 관리\n"), std::string::npos);
  // Markdown output shifts headings by the same two levels, from # to ###, and leaves the rest of
  // the description as it was typed.
  EXPECT_NE(markdown.find("### 개요\n\n**주문** 흐름\n\n```mermaid\nsequenceDiagram"), std::string::npos) << markdown;
  // The line break in the searched text matters: "### 개요" itself contains "# 개요", so without the
  // break this check would fail on correct output.
  EXPECT_EQ(markdown.find("\n# 개요"), std::string::npos);
  EXPECT_EQ(markdown.find("DECIMAL(12-2)"), std::string::npos);
}

TEST(Exporter, LargeProjectsAreWrittenOverSeveralPolls) {
  ModelBuilder b("big");
  const std::string root = b.model("m");
  for (int d = 0; d < 6; ++d) {
    const std::string diagram = b.diagram("ERDiagram", "d" + std::to_string(d), root);
    // 6 diagrams with 1000 notes each make 6000 shapes, enough that a single poll does not finish
    // the export.
    for (int i = 0; i < 1000; ++i) b.place(diagram, b.note(root, "n"), i, 0, 10, 10);
  }
  const Session s = sessionOf(b.built());
  const auto [answer, polls] = runExport(s, Json::array({"md", nullptr, "{}", "big", 0}));
  // Only "more than one" is required, so the amount of work done in each poll can be tuned without
  // touching this test.
  EXPECT_GT(polls, 1);
  // The last diagram's heading must be in the finishing answer, which shows that the run went on
  // past its first step.
  EXPECT_NE(answer["text"].get<std::string>().find("## d5"), std::string::npos);
}

TEST(Exporter, RefusalsAndErrors) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  // next without a run answers an error the bridge shows.
  const Json none = exporterNext(s);
  ASSERT_TRUE(none["error"].is_string());
  // Unknown format, unknown diagram and descriptions that are not a JSON object are all refused by
  // start, before there is a run to poll.
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"pdf", nullptr, "{}", "x", 0})), CoreError);
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"md", "missing", "{}", "x", 0})), CoreError);
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"md", nullptr, "[1]", "x", 0})), CoreError);
  // A diagram removed between start and next is left out; the run still ends.
  Session changing = sessionOf(sample);
  // The empty file name is deliberate: the answer below must fall back to the default name.
  exporterStart(changing, Json::array({"md", nullptr, "{}", "", 0}));
  changing.model().diagrams.erase(diagramNamed(sample, "도메인 클래스"));
  const Json done = exporterNext(changing);
  EXPECT_EQ(done["name"], "Kestrova.md");
  EXPECT_EQ(done["text"].get<std::string>().find("## 도메인 클래스"), std::string::npos);
  // Handing out the finished document ends the run, so a further call gets the same kind of error
  // object as a session that never started one.
  EXPECT_TRUE(exporterNext(changing).contains("error")); // the run is over
}

TEST(Exporter, SvgOfADiagramDrawsItsScene) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  const std::string er = diagramNamed(sample, "주문 관리");
  const Json docs = {{er, "주문 & 결제"}};
  const auto [answer, polls] = runExport(s, Json::array({"svg", er, docs.dump(), "Shop", 0}));
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(answer["name"], "주문 관리.svg"); // named after the diagram it draws
  const std::string svg = answer["text"];
  // The XML declaration has to come first, since XML allows nothing in front of it, not even a
  // space.
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("<title>주문 관리</title>"), std::string::npos);
  EXPECT_NE(svg.find("<desc>주문 &amp; 결제</desc>"), std::string::npos);
  for (const char* table : {">orders</text>", ">customer</text>", ">order_item</text>", ">product</text>"})
    EXPECT_NE(svg.find(table), std::string::npos) << table;

  // As large as the scene's box, and one element per item the canvas draws.
  const Json scene = Json::parse(scene::diagramScene(sample, nullptr, er, false, Json::object(), approximateWidth));
  // The scene above is built with the approximate text widths, and the export must match it
  // exactly. Both therefore have to measure text the same way. Entries 2 and 3 of the viewBox are
  // its width and height.
  EXPECT_EQ(answer["width"], scene["viewBox"][2]);
  EXPECT_EQ(answer["height"], scene["viewBox"][3]);
  size_t texts = 0, clipped = 0;
  for (const Json& item : scene["items"]) {
    // A comparison yields true or false, which adds 1 or 0 to the count.
    texts += item["t"] == "text";
    clipped += item.contains("c");
  }
  EXPECT_EQ(count(svg, "<text "), texts);
  // An item's "c" refers to an entry of the scene's clips, so there must be as many clip
  // references as items with that field, while the definitions counted next match the clips
  // themselves.
  EXPECT_EQ(count(svg, " clip-path=\"url(#c"), clipped);
  EXPECT_EQ(count(svg, "<clipPath "), scene["clips"].size());
  EXPECT_EQ(count(svg, "<svg "), 1u);
  // The closing tag has 6 characters and the line break is the seventh, so nothing may follow the
  // drawing.
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(Exporter, SvgCarriesNoMarkupFromTheModel) {
  ModelBuilder b("p");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "<script>x</script>", root);
  // The hex escape stops before the ampersand because that is no hex digit, so the name holds the
  // control character 1 followed by a plain &.
  const std::string t = b.table(root, "a<b>\x01&\"", {{"c'1", 27, 10}});
  b.placeTable(d, t, 0, 0);
  // A raster picture is embedded; an SVG picture (it could carry script) and a reference to
  // nothing are not.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
  b.built().pictures.put({{"id", "png"}, {"data", scene::base64Encode(png)}});
  b.built().pictures.put({{"id", "svg"}, {"data", scene::base64Encode({'<', 's', 'v', 'g', '>'})}});
  // The first two ids have a picture row and "none" has not. All three shapes are otherwise alike,
  // so only the picture decides what is drawn.
  for (const char* picture : {"png", "svg", "none"})
    b.built().shapes.put({{"id", std::string("p-") + picture}, {"diagram", d}, {"picture", picture}, {"x", 300},
                          {"y", 0}, {"w", 40}, {"h", 40}});
  const Session s = sessionOf(b.built());
  const auto [answer, polls] = runExport(s, Json::array({"svg", d, Json({{d, "<b>"}}).dump(), "", 0}));
  const std::string svg = answer["text"];
  // With no file name given, the diagram's name is used. Neighbouring forbidden characters share
  // one underscore, so "</" in the middle becomes a single one.
  EXPECT_EQ(answer["name"], "_script_x_script_.svg");
  // The searched text has no closing bracket, so a script tag with attributes would be caught too.
  EXPECT_EQ(svg.find("<script"), std::string::npos);
  EXPECT_EQ(svg.find("<b>"), std::string::npos);
  // XML 1.0 does not allow this character even in escaped form, so it has to be left out. The
  // table name expected below closes up where it stood.
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
  EXPECT_NE(svg.find("<title>&lt;script&gt;x&lt;/script&gt;</title>"), std::string::npos);
  EXPECT_NE(svg.find("<desc>&lt;b&gt;</desc>"), std::string::npos);
  EXPECT_NE(svg.find(">a&lt;b&gt;&amp;&quot;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">c&#39;1</text>"), std::string::npos);
  EXPECT_EQ(count(svg, "<image "), 1u);
  EXPECT_NE(svg.find("xlink:href=\"data:image/png;base64," + scene::base64Encode(png) + "\""), std::string::npos);
}

TEST(Exporter, SvgNeedsOneDiagramThatIsAScene) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  // Null means the whole project for the other formats, but one drawing can show only one diagram,
  // so here it is refused.
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"svg", nullptr, "{}", "x", 0})), CoreError);
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"svg", "missing", "{}", "x", 0})), CoreError);
  // Removed between start and next: the run ends with an error rather than an empty drawing.
  Session changing = sessionOf(sample);
  const std::string er = diagramNamed(sample, "주문 관리");
  exporterStart(changing, Json::array({"svg", er, "{}", "", 0}));
  changing.model().diagrams.erase(er);
  // This differs from Markdown, which skips a removed diagram and still finishes, because an SVG
  // would have nothing left to show.
  EXPECT_THROW(exporterNext(changing), CoreError);
  // The throw also ends the run. Without that, each later poll would throw again instead of
  // answering that nothing is running.
  EXPECT_TRUE(exporterNext(changing).contains("error"));
  // The scene text must be a JSON object, and the next line shows that an object with only a name
  // is refused as well.
  EXPECT_THROW(svgOfScene("[1]", sample, "t", ""), CoreError);
  EXPECT_THROW(svgOfScene("{\"name\":\"x\"}", sample, "t", ""), CoreError);
}

TEST(Exporter, SvgElementsFollowTheSceneFormat) {
  // Hand-written items, one per rule: rounded corners limited per axis, open and closed polygons,
  // skipped path segments, colours with alpha as opacity, gradients and clips under ids of our
  // own, dashes, halo text, anchors, baselines, rotation, and kinds that draw nothing.
  const Json scene = {
      {"name", "t"}, {"viewBox", {0, 0, 100, 50}}, {"font", "x"}, {"paper", "#00000000"},
      {"gradients", {{"h\"ead", {{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 1},
                                 {"stops", {{{"offset", 0}, {"color", "#FF000080"}}, {{"offset", 1}, {"color", "#00FF00"}}}}}}}},
      {"clips", {{{"x", 1}, {"y", 2}, {"width", 30}, {"height", 10}, {"rx", 8}}}},
      {"items",
       {{{"t", "rect"}, {"x", 0}, {"y", 0}, {"width", 20}, {"height", 10}, {"rx", 50}, {"f", {{"gradient", "h\"ead"}}}, {"c", 0}},
        {{"t", "rect"}, {"width", 5}, {"height", 5}, {"f", {{"gradient", "missing"}}}, {"s", "#11223344"}, {"w", 2}, {"dash", {3, 1}}},
        {{"t", "poly"}, {"points", {0, 0, 10, 0, 10}}, {"s", "#000000"}},
        {{"t", "poly"}, {"points", {0, 0, 10, 0, 10, 10}}, {"closed", true}, {"f", "#FFFFFF"}},
        {{"t", "poly"}, {"points", {0, 0, 10}}, {"s", "#000000"}},
        {{"t", "path"}, {"d", {{"M", 1, 2}, {"m", 5, 5}, {5}, {"C", 1, 2}, {"Q", 1, 2, 3, 4}, {"Z"}}}, {"s", "#000000"}},
        {{"t", "text"}, {"x", 5}, {"y", 6}, {"text", "halo"}, {"size", 9}, {"f", "#000000"}, {"s", "#FFFFFF"}, {"w", 3},
         {"strokeFirst", true}, {"anchor", "middle"}, {"baseline", "central"}, {"rot", -90}, {"bold", true}},
        {{"t", "text"}, {"x", 5}, {"y", 6}, {"text", "plain"}, {"size", 9}, {"s", "#FFFFFF"}, {"anchor", "left"}, {"baseline", "top"}},
        {{"t", "text"}, {"x", 5}, {"y", 6}, {"text", "no size"}},
        {{"t", "ellipse"}, {"cx", 1}, {"cy", 2}, {"rx", 3}, {"ry", 4}, {"f", "#123456"}},
        {{"t", "star"}, {"x", 1}},
        {{"t", "image"}, {"href", "https://example.com/x.png"}, {"width", 5}, {"height", 5}}}}};
  // Corner radii are capped at half of each side: 50 on a 20 by 10 box gives 10 and 5, and the
  // clip's 8 on 30 by 10 gives 8 and 5. Alpha is divided by 255 and rounded to two places, so 80
  // hex is 128/255, or 0.5, and 44 hex is 68/255, or 0.27.
  const std::string svg = svgOfScene(scene.dump(), Model(), "t", "").text;
  // An odd trailing coordinate is dropped, so five numbers leave two points. In the path, the
  // lower case m, the segment without a letter and the C with too few numbers are skipped while M,
  // Q and Z remain. An unknown gradient falls back to no fill, and rotation turns around the
  // text's own position.
  const std::string expected[] = {
      "<linearGradient id=\"g0\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"#FF0000\" "
      "stop-opacity=\"0.5\"/><stop offset=\"1\" stop-color=\"#00FF00\"/></linearGradient>",
      "<clipPath id=\"c0\"><rect x=\"1\" y=\"2\" width=\"30\" height=\"10\" rx=\"8\" ry=\"5\"/></clipPath>",
      "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" rx=\"10\" ry=\"5\" fill=\"url(#g0)\" clip-path=\"url(#c0)\"/>",
      "<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\" fill=\"none\" stroke=\"#112233\" stroke-opacity=\"0.27\" "
      "stroke-width=\"2\" stroke-dasharray=\"3 1\"/>",
      "<polyline points=\"0,0 10,0\" fill=\"none\" stroke=\"#000000\"/>",
      "<polygon points=\"0,0 10,0 10,10\" fill=\"#FFFFFF\"/>",
      "<path d=\"M 1 2 Q 1 2 3 4 Z\" fill=\"none\" stroke=\"#000000\"/>",
      "<text x=\"5\" y=\"6\" font-size=\"9\" font-weight=\"bold\" text-anchor=\"middle\" dominant-baseline=\"central\" "
      "transform=\"rotate(-90 5 6)\" fill=\"#000000\" stroke=\"#FFFFFF\" stroke-width=\"3\" paint-order=\"stroke\" "
      "stroke-linejoin=\"round\">halo</text>",
      "<text x=\"5\" y=\"6\" font-size=\"9\" fill=\"none\">plain</text>",
      "<ellipse cx=\"1\" cy=\"2\" rx=\"3\" ry=\"4\" fill=\"#123456\"/>",
  };
  for (const std::string& e : expected) EXPECT_NE(svg.find(e), std::string::npos) << e << "\n" << svg;
  // The open polygon with three numbers has only one full point left, so it draws nothing and a
  // single polyline remains.
  EXPECT_EQ(count(svg, "<polyline"), 1u);
  // The third text has no size and is left out.
  EXPECT_EQ(count(svg, "<text "), 2u);
  EXPECT_EQ(svg.find("example.com"), std::string::npos);
  // The gradient's name contains a quote. Finding not even its escaped form shows that names from
  // the scene are replaced by generated ids such as g0.
  EXPECT_EQ(svg.find("h&quot;ead"), std::string::npos);
  EXPECT_EQ(svg.find("star"), std::string::npos);
  EXPECT_EQ(count(svg, "<rect "), 3u); // two items and the clip's; a transparent paper is not drawn
}

TEST(Exporter, FileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"Shop", "Shop.md"},      {"a/b\\c", "a_b_c.md"}, {"a//::b", "a_b.md"},
      {"", "Kestrova.md"},      {"  ", "Kestrova.md"},  {"x.md", "x.md"},
      {"..", "Kestrova.md"},    {"주문", "주문.md"},
  };
  // A run of forbidden characters collapses into one underscore, an extension already present is
  // not added twice, and names that are blank or only dots fall back to the default.
  for (const auto& [name, file] : cases) EXPECT_EQ(exportFileName(name, "md"), file) << name;
}

// Covers the epoch, a leap day in a century year (11016 whole days after the epoch), a fraction of
// a millisecond, and a time before 1970. The last needs rounding down: -60 seconds belongs to the
// day before, at 23:59, while truncating would give day 0.
TEST(Exporter, UtcTimes) {
  EXPECT_EQ(utcText(0), "1970-01-01 00:00 UTC");
  EXPECT_EQ(utcText(951782400000.0), "2000-02-29 00:00 UTC");
  EXPECT_EQ(utcText(1700000000123.9), "2023-11-14 22:13 UTC");
  EXPECT_EQ(utcText(-60000), "1969-12-31 23:59 UTC");
}

} // namespace

// Document exports through the exporter protocol: start, then next until the document is done.
#include "CoreError.h"
#include "DocExport.h"
#include "Exporter.h"
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"

#include <gtest/gtest.h>

using namespace kestrova;

namespace {

Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// Polls as the bridge does; answers the last answer and how many polls it took.
std::pair<Json, int> runExport(const Session& s, const Json& startArgs) {
  queries().at("exporter.start")(s, startArgs);
  for (int polls = 1; polls <= 1000; ++polls) {
    const Json answer = queries().at("exporter.next")(s, Json::array());
    if (!answer.contains("wait")) return {answer, polls};
  }
  return {Json(), 1000};
}

std::string diagramNamed(const Model& m, const std::string& name) {
  for (const auto& [id, d] : m.diagrams.rows())
    if (text(d, "name") == name) return id;
  return {};
}

TEST(Exporter, MarkdownOfTheWholeProject) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  const std::string er = diagramNamed(sample, "주문 관리");
  const Json docs = {{er, "# 개요\n주문 흐름을 보여 줍니다."}};
  const auto [answer, polls] = runExport(s, Json::array({"md", nullptr, docs.dump(), "Shop", 1700000000000.0}));
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(answer["name"], "Shop.md");
  const std::string md = answer["text"];
  EXPECT_EQ(md.rfind("# Kestrova 샘플 쇼핑몰\n\n내보낸 때: 2023-11-14 22:13 UTC\n\n", 0), 0u) << md.substr(0, 200);
  for (const char* expected :
       {"## 주문 관리", "## 도메인 클래스", "## 쇼핑몰 컨텍스트", "# 개요\n주문 흐름을 보여 줍니다.", "#### order\\_item",
        "| id | BIGINT | PK | NOT NULL |  |", "| customer\\_id | BIGINT | FK | NOT NULL |  |",
        "```sql\nSELECT o.id, c.email, o.total FROM orders o JOIN customer c ON c.id = o.customer_id\n```",
        "| placeOrder() | 오퍼레이션 | Order | public |", "| Shopper | 사람 | Buys products online |"})
    EXPECT_NE(md.find(expected), std::string::npos) << expected;
}

TEST(Exporter, HtmlOfOneDiagramEscapesEverythingFromTheModel) {
  ModelBuilder b("<Shop> & \"co\"");
  const std::string root = b.model("m");
  const std::string d = b.diagram("ERDiagram", "<script>alert(1)</script>", root);
  const std::string t = b.table(root, "a<b", {{"x&y", 27, 10}});
  b.placeTable(d, t, 0, 0);
  b.diagram("ClassDiagram", "other", root);
  const Session s = sessionOf(b.built());
  const Json docs = {{d, "- <img src=x onerror=alert(1)>\n```\n<b>code</b>\n```"}};
  const auto [answer, polls] = runExport(s, Json::array({"html", d, docs.dump(), "a/b:c", 0}));
  EXPECT_EQ(answer["name"], "a_b_c.html");
  const std::string html = answer["text"];
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("<li>&lt;img src=x onerror=alert(1)&gt;</li>"), std::string::npos);
  EXPECT_NE(html.find("<pre><code>&lt;b&gt;code&lt;/b&gt;\n</code></pre>"), std::string::npos);
  EXPECT_NE(html.find("<td>x&amp;y</td>"), std::string::npos);
  EXPECT_EQ(html.find("other"), std::string::npos); // only the one diagram
}

TEST(Exporter, LargeProjectsAreWrittenOverSeveralPolls) {
  ModelBuilder b("big");
  const std::string root = b.model("m");
  for (int d = 0; d < 6; ++d) {
    const std::string diagram = b.diagram("ERDiagram", "d" + std::to_string(d), root);
    for (int i = 0; i < 1000; ++i) b.place(diagram, b.note(root, "n"), i, 0, 10, 10);
  }
  const Session s = sessionOf(b.built());
  const auto [answer, polls] = runExport(s, Json::array({"md", nullptr, "{}", "big", 0}));
  EXPECT_GT(polls, 1);
  EXPECT_NE(answer["text"].get<std::string>().find("## d5"), std::string::npos);
}

TEST(Exporter, RefusalsAndErrors) {
  const Model sample = sampleProject();
  const Session s = sessionOf(sample);
  // next without a run answers an error the bridge shows.
  const Json none = exporterNext(s);
  ASSERT_TRUE(none["error"].is_string());
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"pdf", nullptr, "{}", "x", 0})), CoreError);
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"md", "missing", "{}", "x", 0})), CoreError);
  EXPECT_THROW(queries().at("exporter.start")(s, Json::array({"md", nullptr, "[1]", "x", 0})), CoreError);
  // A diagram removed between start and next is left out; the run still ends.
  Session changing = sessionOf(sample);
  exporterStart(changing, Json::array({"md", nullptr, "{}", "", 0}));
  changing.model().diagrams.erase(diagramNamed(sample, "도메인 클래스"));
  const Json done = exporterNext(changing);
  EXPECT_EQ(done["name"], "Kestrova.md");
  EXPECT_EQ(done["text"].get<std::string>().find("## 도메인 클래스"), std::string::npos);
  EXPECT_TRUE(exporterNext(changing).contains("error")); // the run is over
}

TEST(Exporter, FileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"Shop", "Shop.md"},      {"a/b\\c", "a_b_c.md"}, {"a//::b", "a_b.md"},
      {"", "Kestrova.md"},      {"  ", "Kestrova.md"},  {"x.md", "x.md"},
      {"..", "Kestrova.md"},    {"주문", "주문.md"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(exportFileName(name, "md"), file) << name;
}

TEST(Exporter, UtcTimes) {
  EXPECT_EQ(utcText(0), "1970-01-01 00:00 UTC");
  EXPECT_EQ(utcText(951782400000.0), "2000-02-29 00:00 UTC");
  EXPECT_EQ(utcText(1700000000123.9), "2023-11-14 22:13 UTC");
  EXPECT_EQ(utcText(-60000), "1969-12-31 23:59 UTC");
}

} // namespace

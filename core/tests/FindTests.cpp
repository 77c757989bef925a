/*
 * Tests searching a project by name, from the "find" query down to the text functions that fold,
 * match and clip names. The query tests build a model, copy it into a session and compare ids in
 * order, so ranking is checked along with matching. A shared helper first checks the shape of the
 * answer that clients decode. The later tests call folding, ranking and clipping directly, where a
 * wrong result is easier to trace than through a whole query.
 */
#include "CoreError.h"
#include "Find.h"
#include "Kinds.h"
#include "ModelBuilder.h"
#include "Queries.h"
#include "SampleProject.h"
#include "SearchText.h"

#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::browse;

namespace {

// The session gets its own copy of the model, so anything built later does not reach it. Tests
// must finish building first.
Session sessionOf(const Model& model) {
  Session s;
  s.model() = model;
  return s;
}

// The query is wrapped as the single entry of the argument list. Unlike an export, the search
// answers in this one call.
Json find(const Session& s, const Json& query) { return queries().at("find")(s, Json::array({query})); }

// The decoding rules of a find answer.
void expectFound(const Json& answer) {
  ASSERT_TRUE(answer.is_object());
  ASSERT_TRUE(answer["elements"].is_array());
  ASSERT_TRUE(answer["diagrams"].is_array());
  EXPECT_TRUE(answer["more"].is_boolean());
  for (const Json& e : answer["elements"]) {
    for (const char* key : {"id", "label", "type", "kindName", "path"}) EXPECT_TRUE(e[key].is_string()) << e.dump();
    EXPECT_TRUE(e["appearances"].is_number_integer()) << e.dump();
    // "first" may be missing only for an element that is drawn nowhere, so its absence must go
    // with a count of 0.
    if (e.contains("first")) {
      EXPECT_TRUE(e["first"]["diagramId"].is_string()) << e.dump();
      EXPECT_TRUE(e["first"]["shapeId"].is_string()) << e.dump();
    } else {
      EXPECT_EQ(e["appearances"], 0) << e.dump();
    }
  }
  for (const Json& d : answer["diagrams"])
    for (const char* key : {"id", "name", "type"}) EXPECT_TRUE(d[key].is_string()) << d.dump();
}

// Keeps the order of the answer, so comparing with an expected list also checks the ranking.
std::vector<std::string> ids(const Json& list) {
  std::vector<std::string> out;
  for (const Json& e : list) out.push_back(e["id"]);
  return out;
}

// Korean names, some written as decomposed jamo the way a few tools store them.
struct KoreanProject {
  // Members are initialised in the order they are declared, so the builder has to stay first: all
  // the others call it.
  ModelBuilder b{"한글"};
  std::string model = b.model("업무");
  std::string customer = b.table(model, "고객", {{"고객번호", 1, {}, {}, true}});
  std::string address = b.table(model, "고객 주소", {});
  std::string decomposed = b.table(model, "\u1100\u1169\u1100\u1162\u11A8\uC0AC", {}); // 고객사, decomposed
  std::string orders = b.table(model, "주문", {});
  std::string latin = b.table(model, "Straße", {});
  std::string diagram = b.diagram("ERDiagram", "고객 관리", model);
  std::string other = b.diagram("ClassDiagram", "기타", model);
};

} // namespace

TEST(Find, MatchesKoreanNamesByWordsCaseAndInitialConsonants) {
  KoreanProject p;
  p.b.placeTable(p.diagram, p.customer, 0, 0);
  const Session s = sessionOf(p.b.built());
  // Columns are elements of their own, so the customer table's key column turns up in results next
  // to the tables.
  const std::string customerKey = p.b.columnsOf(p.customer)[0];
  struct Case {
    const char* query;
    std::vector<std::string> elements;
    std::vector<std::string> diagrams;
  } cases[] = {
      // The whole name first, then names that start with the word, then the rest, each by name.
      {"고객", {p.customer, p.address, customerKey, p.decomposed}, {p.diagram}},
      {"  고객  ", {p.customer, p.address, customerKey, p.decomposed}, {p.diagram}},
      {"\u1100\u1169\u1100\u1162\u11A8", {p.customer, p.address, customerKey, p.decomposed}, {p.diagram}},
      {"주소 고객", {p.address}, {}},
      // Initial consonants alone stand for the syllables they start.
      {"ㄱㄱ", {p.customer, p.address, customerKey, p.decomposed}, {p.diagram}},
      {"ㄱㄱㅅ", {p.decomposed}, {}},
      {"ㄱ ㅈ", {p.address}, {}},
      {"STRAßE", {p.latin}, {}},
      {"ｓｔｒａ", {p.latin}, {}},
      {"관리", {}, {p.diagram}},
      {"없는 이름", {}, {}},
      {"", {}, {}},
      {" \u3000 ", {}, {}},
  };
  // For "고객" the exact name comes first, then the three names starting with it, in name order,
  // where the space in "고객 주소" sorts before any syllable. "ㄱ ㅈ" finds only that table, because
  // both consonants must occur and "주문" lacks the first. A query of blanks, even wide ones, finds
  // nothing instead of everything.
  for (const Case& c : cases) {
    const Json answer = find(s, c.query);
    expectFound(answer);
    EXPECT_EQ(ids(answer["elements"]), c.elements) << c.query;
    EXPECT_EQ(ids(answer["diagrams"]), c.diagrams) << c.query;
    EXPECT_FALSE(answer["more"]) << c.query;
  }
}

TEST(Find, FoundElementsSayWhereTheyAreAndWhereTheyAreDrawn) {
  ModelBuilder b("p");
  const std::string m = b.model("m");
  const std::string pkg = b.package("pkg", m);
  const std::string second = b.diagram("ERDiagram", "second", pkg);
  const std::string first = b.diagram("ERDiagram", "first", pkg);
  const std::string t = b.table(pkg, "target", {{"target_id", 1}});
  b.placeTable(second, t, 0, 0);
  b.placeTable(first, t, 0, 0);
  b.placeTable(first, t, 400, 0);
  // A shape put in by hand brings the count to 4: one in "second", two placements in "first" and
  // this one. It belongs to the later diagram, so it must not become the first appearance.
  b.built().shapes.put({{"id", "a-first"}, {"diagram", first}, {"element", t}, {"ord", 5}});
  // An empty owner puts the table at the top level, which must give an empty path.
  const std::string top = b.table("", "target_top", {});
  const Session s = sessionOf(b.built());

  // `first` is later in the diagram list: "second" was made first.
  const Json answer = find(s, "target");
  expectFound(answer);
  // Stops here if the size is wrong, because the lines below index three entries.
  ASSERT_EQ(answer["elements"].size(), 3u);
  const Json& table = answer["elements"][0];
  EXPECT_EQ(table["id"], t);
  EXPECT_EQ(table["path"], "m/pkg");
  EXPECT_EQ(table["appearances"], 4);
  // "second" holds just one shape of this table, so the first appearance must name that one.
  EXPECT_EQ(table["first"], Json({{"diagramId", second}, {"shapeId", "s7"}}));
  const Json& column = answer["elements"][1];
  EXPECT_EQ(column["label"], "target_id : BIGINT");
  EXPECT_EQ(column["path"], "m/pkg/target");
  // The column's table is drawn four times, but the column has no shape of its own and so no first
  // appearance.
  EXPECT_FALSE(column.contains("first"));
  EXPECT_EQ(answer["elements"][2]["id"], top);
  EXPECT_EQ(answer["elements"][2]["path"], "");
}

TEST(Find, RefusesAQueryThatIsNotText) {
  const Session s = sessionOf(sampleProject());
  // Covers a missing argument, null and a number.
  for (const Json& args : {Json::array(), Json::array({nullptr}), Json::array({42})}) {
    // The exception is caught by hand because its message is checked too: it has to name the query
    // that refused.
    try {
      queries().at("find")(s, args);
      ADD_FAILURE() << args.dump();
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find("'find'"), std::string::npos) << e.what();
    }
  }
}

TEST(SearchText, FoldsCaseWidthAndDecomposedHangul) {
  const std::pair<const char*, const char*> cases[] = {
      {"Customer_ID", "customer_id"},
      {"ＡＢＣ１２", "abc12"},
      {"ÀÉÎÕÜ Ÿ Ł", "àéîõü ÿ ł"},
      {"ΑΒΓ Ωμέγα", "αβγ ωμέγα"},
      {"ПРИВЕТ Ёж", "привет ёж"},
      {"\u1100\u1161\u11A8", "각"},
      {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "한글"},
      {"가\u11A8", "각"}, // a composed syllable followed by a final consonant
      {"\xff\xfe ok", "\uFFFD\uFFFD ok"},
  };
  // Both sides of a comparison go through the same folding, so capital, full-width and decomposed
  // spellings meet in one form: ᄀ, ᅡ and ᆨ join into 각. Each invalid byte becomes one replacement
  // character instead of ending the text.
  for (const auto& [in, folded] : cases) EXPECT_EQ(encodeUtf8(searchFold(in)), folded) << in;
  // Only Hangul syllables are reduced to their initial consonant. Spaces and Latin letters pass
  // through as folded.
  EXPECT_EQ(encodeUtf8(initialConsonants(searchFold("고객 DB"))), "ㄱㄱ db");
}

TEST(SearchText, RanksExactThenPrefixThenAnywhere) {
  const struct {
    const char* name;
    const char* query;
    int rank;
  } cases[] = {
      {"Order", "order", 0},
      {"order_item", "order", 1},
      {"purchase_order", "ORDER", 2},
      {"order_item", "item order", 2},
      {"order_item", "order item", 1},
      {"orders", "order x", -1},
      {"고객", "ㄱㄱ", 0},
      {"고객", "", -1},
      {"", "a", -1},
  };
  // 0 is the whole name, 1 a name that starts with the query, 2 a match elsewhere and -1 none.
  // Every word must occur, so "order x" misses "orders". The order typed matters only for rank:
  // "order item" gives 1 on order_item, "item order" gives 2.
  for (const auto& c : cases) EXPECT_EQ(matchRank(c.name, searchTerms(c.query)), c.rank) << c.name << " / " << c.query;
}

TEST(SearchText, ClipsTheFirstLine) {
  EXPECT_EQ(clipLine("  메모 첫 줄  \r\n둘째", 40), "메모 첫 줄");
  // The limit counts characters, not bytes, and the ellipsis comes on top of it: three of five
  // syllables stay, plus the mark.
  EXPECT_EQ(clipLine("가나다라마", 3), "가나다…");
  EXPECT_EQ(clipLine("", 3), "");
}

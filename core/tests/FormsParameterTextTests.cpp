// Parameter texts of operations and procedures: text to rows and back, ids kept by name, and
// texts that do not read refused with a message instead of being cut down.
#include "CoreError.h"
#include "ModelBuilder.h"
#include "ParameterText.h"
#include "Queries.h"

#include <gtest/gtest.h>

using namespace kestrova;
using params::Family;

namespace {

// One case of the round trip. The field written is kept apart from text because the writer tidies
// what was typed: `id:long,  out total :BigDecimal` comes back as `id : long, out total :
// BigDecimal`, and INOUT comes back in lower case.
struct RoundTrip {
  Family family;
  const char* text;     // as typed
  const char* rows;     // JSON of the rows it reads as
  const char* written;  // the rows written back
};

} // namespace

// The number in a row depends on the family. An operation keeps it as direction: 0 for no keyword,
// 1 out, 2 inout, 3 return. A procedure keeps it as kind: 0 for no keyword, 1 in, 2 out, 3 inout.
// So `out` is 1 in one and 2 in the other.
TEST(ParameterText, TextsReadAsRowsAndAreWrittenBack) {
  const RoundTrip cases[] = {
      {Family::Operation, "", "[]", ""},
      {Family::Operation, "  ", "[]", ""},
      {Family::Operation, "id : String", R"([{"name":"id","type":"String","direction":0}])", "id : String"},
      {Family::Operation, "id:long,  out total :BigDecimal",
       R"([{"name":"id","type":"long","direction":0},{"name":"total","type":"BigDecimal","direction":1}])",
       "id : long, out total : BigDecimal"},
      {Family::Operation, "INOUT buf : byte[], return r", R"([{"name":"buf","type":"byte[]","direction":2},{"name":"r","type":"","direction":3}])",
       "inout buf : byte[], return r"},
      {Family::Operation, "m : Map<String, List<Long>>, n", R"([{"name":"m","type":"Map<String, List<Long>>","direction":0},{"name":"n","type":"","direction":0}])",
       "m : Map<String, List<Long>>, n"},
      {Family::Procedure, "in p_id : integer, out p_total numeric(12,2)",
       R"x([{"name":"p_id","kind":1,"type":"integer"},{"name":"p_total","kind":2,"type":"numeric(12,2)"}])x",
       "in p_id : integer, out p_total : numeric(12,2)"},
      {Family::Procedure, "p_at timestamp with time zone, inout n",
       R"([{"name":"p_at","kind":0,"type":"timestamp with time zone"},{"name":"n","kind":3,"type":""}])",
       "p_at : timestamp with time zone, inout n"},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.text);
    const Json rows = params::parse(c.family, c.text);
    EXPECT_EQ(rows, Json::parse(c.rows));
    EXPECT_EQ(params::toText(c.family, rows), c.written);
    // Reading the written text again must give the same rows, so the tidying may change spacing
    // and letter case but lose no name, type or direction.
    EXPECT_EQ(params::parse(c.family, params::toText(c.family, rows)), rows);
  }
}

// The stored rows passed as the third argument lend their ids to parameters of the same name,
// wherever these now stand. Here b moves from second to first and changes type yet keeps p2, a
// keeps p1, and the new c gets no id key.
TEST(ParameterText, StoredRowsKeepTheirIdsByName) {
  const Json stored = Json::parse(R"([{"id":"p1","name":"a","type":"int","direction":"in"},
                                      {"id":"p2","name":"b","type":"int","direction":"out"}])");
  EXPECT_EQ(params::toText(Family::Operation, stored), "a : int, out b : int");
  const Json rows = params::parse(Family::Operation, "b : long, c : int, a : int", stored);
  EXPECT_EQ(rows, Json::parse(R"([{"id":"p2","name":"b","type":"long","direction":0},
                                  {"name":"c","type":"int","direction":0},
                                  {"id":"p1","name":"a","type":"int","direction":0}])"));
  // Older files keep the parameters as one text.
  EXPECT_EQ(params::formRows(Family::Operation, Json("x : int")), Json::parse(R"([{"name":"x","type":"int","direction":0}])"));
  // formRows answers an empty list for a stored text with an open bracket, where parse refuses
  // unbalanced brackets with a CoreError.
  EXPECT_EQ(params::formRows(Family::Operation, Json("x : (")), Json::array());
}

TEST(ParameterText, TextsThatDoNotReadAreRefusedWithAMessage) {
  struct Bad {
    Family family;
    const char* text;
    const char* message; // a part of the message
  };
  // Positions in the messages count from one, and a trailing comma leaves an empty parameter
  // behind it: `a : int,` names the second. Names differ by letter case, so in `a : int, A : int,
  // a : long` the clash reported is a.
  const Bad cases[] = {
      {Family::Operation, "a : int, , b : int", "2번째 파라미터가 비어 있습니다"},
      {Family::Operation, "a : int,", "2번째 파라미터가 비어 있습니다"},
      {Family::Operation, "a : decimal(12,2", "괄호가 맞지 않습니다"},
      {Family::Operation, "a : List<int]", "괄호가 맞지 않습니다"},
      {Family::Operation, "String a", "「String a」를 읽을 수 없습니다"},
      {Family::Operation, "sideways a : int", "「sideways a : int」를 읽을 수 없습니다"},
      {Family::Operation, "a :", "「a :」의 타입이 비어 있습니다"},
      {Family::Operation, ": int", "「: int」에 이름이 없습니다"},
      {Family::Operation, "a : int, A : int, a : long", "파라미터 이름이 겹칩니다: a"},
      {Family::Procedure, "up p_id : integer", "「up p_id : integer」를 읽을 수 없습니다"},
      {Family::Procedure, "in a b : integer", "읽을 수 없습니다"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      params::parse(c.family, c.text);
      // Without this a text that reads would pass unnoticed. ADD_FAILURE records the failure and
      // lets the loop go on to the next case.
      ADD_FAILURE() << "read without an error";
    } catch (const CoreError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The caller passes just an element id and a text; the rows whose ids are to be kept come from the
// element in the model. That is why x keeps p9 although run is not given it.
TEST(ParameterText, TheQueriesReadTextsForTheirOwnKindOfElement) {
  ModelBuilder b("p");
  const std::string root = b.model("m");
  const std::string cls = b.element("Class", root, "C");
  const std::string op = b.element("Operation", cls, "f", {{"parameters", Json::parse(R"([{"id":"p9","name":"x","type":"int"}])")}});
  const std::string procs = b.element("DBStoredProcedureContainer", root, "PROCEDURES");
  const std::string proc = b.element("DBStoredProcedure", procs, "p", {{"parameters", Json::array()}});
  Session s;
  s.model() = b.built();
  const auto run = [&](const char* query, const std::string& node, const std::string& text) {
    return queries().at(query)(s, Json::array({node, text}));
  };
  EXPECT_EQ(run("forms.operationParameters", op, "x : long, out y : int"),
            Json::parse(R"([{"id":"p9","name":"x","type":"long","direction":0},{"name":"y","type":"int","direction":1}])"));
  EXPECT_EQ(run("forms.procedureParameters", proc, "in p_id integer"), Json::parse(R"([{"name":"p_id","kind":1,"type":"integer"}])"));
  EXPECT_THROW(run("forms.operationParameters", op, "x : long,"), CoreError);
  // An element of the other kind is refused like an unknown id, even though the text itself would
  // read.
  EXPECT_THROW(run("forms.operationParameters", proc, "x : long"), CoreError);
  EXPECT_THROW(run("forms.procedureParameters", "gone", "x"), CoreError);
}

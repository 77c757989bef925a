// The edit operations against the fake core: what crosses to the core and how its answers are
// taken, including the null and undefined answers and the arguments the writer refuses.
#include "CoreTestSupport.h"
#include "Bridge/JSONWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CoreTest;

namespace {

// Adds access to the engine's client id, which opBody and stepBack send as the last argument
// without the test passing it. It is a std::string so that it can stand directly in an expected
// JSON array.
class CoreEngineEdits : public FakeCore {
protected:
  std::string client() const { return engine_->clientId().toStdString(); }
};

// Spliced as a nested object into the larger answers below. It holds Korean text, so it is read
// with QString::fromUtf8.
const char* const kState = R"({"canUndo": true, "canRedo": false, "undo": "이동", "dirty": true, "edits": 1})";

// Makes a script expression that yields JSON text, the form in which the core answers. js("null")
// is thus the four-letter text, which is not the same answer as the bare expression null.
QString js(const QString& json) { return QStringLiteral("JSON.stringify(%1)").arg(json); }

} // namespace

TEST_F(CoreEngineEdits, OpBodyHandsTheArgumentsOverAsJsonTextAndTheBodyBackUnparsed) {
  // The body holds a comment and lacks its closing brace, so any attempt to parse it would fail.
  // The test passes only if the text comes back untouched.
  stub(engine(), QStringLiteral("KestrovaCore.opBody"), QStringLiteral("'{\"op\": \"move\" /* not parsed */'"));
  // The arguments cross as one JSON string. The writer escapes the slash, so "d/1" becomes "d\/1",
  // and object keys come out sorted: name is given first here but length is written first.
  const std::vector<std::pair<CoreEngine::EditArgs, std::string>> cases = {
      {{}, "[]"},
      {{"d/1", nlohmann::json::array({"s1"}), nlohmann::json::array({10, -2.5})}, R"(["d\/1",["s1"],[10,-2.5]])"},
      {{nullptr, true, nlohmann::json{{"name", "주문"}, {"length", 255}}}, R"([null,true,{"length":255,"name":"주문"}])"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(text);
    const auto out = wait(engine().opBody(QStringLiteral("move"), args));
    ASSERT_TRUE(out.value.has_value());
    EXPECT_EQ(*out.value, QByteArray("{\"op\": \"move\" /* not parsed */"));
    EXPECT_EQ(seen(engine()), nlohmann::json::array({"move", text, client()}));
  }
}

TEST_F(CoreEngineEdits, OpBodyArgumentsTheWriterRefusesNeverReachTheCore) {
  stub(engine(), QStringLiteral("KestrovaCore.opBody"), QStringLiteral("'body'"));
  // NaN has no JSON form, and a lone 0xC3 is the start of a two-byte UTF-8 sequence with its
  // second byte missing.
  for (const nlohmann::json& bad : {nlohmann::json(std::nan("")), nlohmann::json(std::string("\xC3"))}) {
    const auto out = wait(engine().opBody(QStringLiteral("renameNode"), {"e1", bad}));
    EXPECT_TRUE((threw<JSONWriter::Error>(out)));
    // The stub has recorded no call, so the refusal happens before anything is handed to the
    // script.
    EXPECT_TRUE(seen(engine()).is_null());
  }
  // An exception in the script is a different outcome: it arrives as a failure with text, not as a
  // thrown JSONWriter::Error.
  stub(engine(), QStringLiteral("KestrovaCore.opBody"), QStringLiteral("(function () { throw new Error('없는 요소'); })()"));
  const auto refused = wait(engine().opBody(QStringLiteral("renameNode"), {"gone", "x"}));
  ASSERT_TRUE(refused.failure().has_value());
  EXPECT_EQ(refused.failure()->text(), QStringLiteral("Error: 없는 요소"));
}

TEST_F(CoreEngineEdits, AnswersAndChangesCrossAsTextAndComeBackApplied) {
  using Apply = QCoro::Task<CoreEngine::Applied> (CoreEngine::*)(QByteArray);
  // The three methods share one signature and one answer type, so a table of member pointers puts
  // them through the same checks.
  const std::vector<std::pair<const char*, Apply>> methods = {
      {"applyAnswer", &CoreEngine::applyAnswer}, {"applyRemote", &CoreEngine::applyRemote}, {"adopt", &CoreEngine::adopt}};
  const QString applied = QStringLiteral(R"({"revision": 4, "label": "이동", "rest": null, "focus": {"shapeId": "s1", "nodeId": "e1"},
      "model": true, "diagrams": [{"id": "d1", "name": "ER", "type": "ERDiagram", "shapes": 3, "path": ""}], "state": %1})")
                              .arg(QString::fromUtf8(kState));
  for (const auto& [name, method] : methods) {
    SCOPED_TRACE(name);
    stub(engine(), QStringLiteral("KestrovaCore.") + QLatin1String(name), js(applied));
    // A broken byte still reaches the core, as U+FFFD.
    const auto out = wait((engine().*method)(QByteArray("{\"revision\": 4, \"x\": \"a\xFF\"}")));
    ASSERT_TRUE(out.value.has_value());
    EXPECT_EQ(seen(engine()), nlohmann::json::array({"{\"revision\": 4, \"x\": \"a\xEF\xBF\xBD\"}"}));
    const CoreEngine::Applied& a = *out.value;
    EXPECT_EQ(a.revision, 4);
    // An explicit null (rest) and a key that is not there (models) both decode to an empty
    // optional.
    EXPECT_FALSE(a.rest.has_value());
    EXPECT_EQ(a.focus, (CoreEngine::Focus{QStringLiteral("s1"), QStringLiteral("e1")}));
    ASSERT_TRUE(a.diagrams.has_value());
    EXPECT_EQ(a.diagrams->front().shapes, 3);
    EXPECT_FALSE(a.models.has_value());
    EXPECT_EQ(a.state.undo, QStringLiteral("이동"));
  }

  // These answers mark which keys are required. model and state must both be present, while
  // revision and rest may be missing, and rest may hold an object. A null answer is no Applied at
  // all.
  const std::vector<std::pair<QString, bool>> answers = {
      {QStringLiteral(R"({"model": false, "state": %1})").arg(QString::fromUtf8(kState)), true}, // no revision
      {QStringLiteral(R"({"model": true, "rest": {"tables": [1]}, "state": %1})").arg(QString::fromUtf8(kState)), true},
      {QStringLiteral(R"({"state": %1})").arg(QString::fromUtf8(kState)), false},
      {QStringLiteral(R"({"model": true})"), false},
      {QStringLiteral("null"), false},
  };
  for (const auto& [answer, decodes] : answers) {
    SCOPED_TRACE(answer.toStdString());
    stub(engine(), QStringLiteral("KestrovaCore.applyAnswer"), js(answer));
    const auto out = wait(engine().applyAnswer(QByteArray("{}")));
    EXPECT_EQ(out.value.has_value(), decodes);
    // A refused answer must end as a decode error. A script failure would also leave the value
    // empty but would not pass here.
    EXPECT_EQ(out.threwDecodeError(), !decodes);
  }
}

TEST_F(CoreEngineEdits, StepBackAnswersNoneOnlyForNull) {
  // The bare null, not js("null"): the script answers with no text at all, which is a valid
  // "nothing to step back to".
  stub(engine(), QStringLiteral("KestrovaCore.stepBack"), QStringLiteral("null"));
  const auto none = wait(engine().stepBack(false, 7));
  ASSERT_TRUE(none.value.has_value());
  EXPECT_FALSE(none.value->has_value());
  EXPECT_EQ(seen(engine()), nlohmann::json::array({false, 7, client()}));

  // undefined is not accepted as none, so a core method that forgets to return is noticed.
  stub(engine(), QStringLiteral("KestrovaCore.stepBack"), QStringLiteral("undefined"));
  EXPECT_TRUE(wait(engine().stepBack(true, 7)).threwDecodeError());

  // body is itself JSON inside a string. It must be decoded once, as a string, and its content
  // handed back as text.
  const QString stepped = QStringLiteral(R"({"label": "이동", "body": "{\"op\":\"$rows\"}", "model": true, "models": 2, "state": %1})")
                              .arg(QString::fromUtf8(kState));
  stub(engine(), QStringLiteral("KestrovaCore.stepBack"), js(stepped));
  // 9007199254740991 is 2^53 - 1, the largest integer up to which a script number is exact, so it
  // must arrive unchanged.
  const auto out = wait(engine().stepBack(true, 9007199254740991));
  ASSERT_TRUE(out.value && out.value->has_value());
  EXPECT_EQ((*out.value)->body, QStringLiteral("{\"op\":\"$rows\"}"));
  EXPECT_EQ((*out.value)->models, 2);
  EXPECT_EQ(seen(engine()), nlohmann::json::array({true, 9007199254740991, client()}));

  stub(engine(), QStringLiteral("KestrovaCore.stepBack"), QStringLiteral("(function () { throw new TypeError('no history'); })()"));
  const auto failed = wait(engine().stepBack(false, 1));
  ASSERT_TRUE(failed.failure().has_value());
  EXPECT_EQ(failed.failure()->text(), QStringLiteral("TypeError: no history"));
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

// Start-up of a core engine against fake cores: what a ready engine holds, and each way a
// start fails with its translated message.
#include "CoreTestSupport.h"

#include "KestrovaServer/Words.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace CoreTest;

namespace {

// L fills the {0} with the failure's payload. For a missing file this is the bare file name, such
// as "sql-wasm.wasm".
const QString missingMessage = QStringLiteral("앱 안의 핵심 파일이 없습니다: {0} — kestrova 에서 npm run build:native 뒤 다시 빌드");
const QString scriptMessage = QStringLiteral("다이어그램 엔진 오류: {0}");

// The text given becomes the body of init, so it can use sql and core by name. It needs its own
// return: a body without one answers undefined, which is no promise.
QByteArray coreWithInit(const char* init) {
  return QByteArray("var KestrovaCore = { init: function (sql, core) { ") + init + " } };";
}

// The files stand in the order core script, SQL module, core module. std::nullopt leaves a file
// out of the bundle, and a file not listed in the braces keeps the default of TempBundle. The
// payload is the file name for a Missing failure, and the script's error text or a fixed phrase
// for a Script failure.
struct StartCase {
  const char* name;
  TempBundle::Files files;
  CoreEngine::Failure::Kind kind;
  QString payload;
};

} // namespace

// The cases follow the order in which a start does its work: read the core script, evaluate it,
// look for the SQL module, then the core module, and last call init and see whether its promise
// has settled. Each case gets past the steps before the one it breaks, so a change of order shows
// up as a different kind or payload.
TEST(CoreEngineStart, FailsWithTheKindAndTextOfWhatWentWrong) {
  const QByteArray sound = coreWithInit("return Promise.resolve();");
  // In the second case C3 opens a two-byte sequence and 28 cannot continue it. ED A0 80 is well
  // formed in its bits but would be U+D800, a surrogate, which UTF-8 does not allow. Both are
  // reported as a missing file, just like a script that is not there.
  const std::vector<StartCase> cases = {
      {"no core script", {std::nullopt}, CoreEngine::Failure::Missing, QStringLiteral("kestrova-core.js")},
      {"core script not UTF-8", {QByteArray("var a = '\xC3\x28';")}, CoreEngine::Failure::Missing, QStringLiteral("kestrova-core.js")},
      {"encoded surrogate in the core script", {QByteArray("var a = '\xED\xA0\x80';")}, CoreEngine::Failure::Missing,
       QStringLiteral("kestrova-core.js")},
      // The script fails before the modules are looked for: their absence is not what is reported.
      {"core script throws while loading", {QByteArray("throw new Error('boom');"), std::nullopt, std::nullopt},
       CoreEngine::Failure::Script, QStringLiteral("Error: boom")},
      {"no SQL module", {sound, std::nullopt}, CoreEngine::Failure::Missing, QStringLiteral("sql-wasm.wasm")},
      {"no core module", {sound, QByteArray("x"), std::nullopt}, CoreEngine::Failure::Missing, QStringLiteral("kestrova_core.wasm")},
      {"no KestrovaCore", {QByteArray("var other = 1;")}, CoreEngine::Failure::Script,
       QStringLiteral("TypeError: KestrovaCore is not an object")},
      {"no init", {QByteArray("var KestrovaCore = {};")}, CoreEngine::Failure::Script,
       QStringLiteral("TypeError: KestrovaCore.init is not a function")},
      {"init throws", {coreWithInit("throw new TypeError('bad modules');")}, CoreEngine::Failure::Script,
       QStringLiteral("TypeError: bad modules")},
      {"init rejects with an error", {coreWithInit("return Promise.reject(new Error('no database'));")},
       CoreEngine::Failure::Script, QStringLiteral("Error: no database")},
      {"init rejects with a value without a string form", {coreWithInit("return Promise.reject(Object.create(null));")},
       CoreEngine::Failure::Script, QStringLiteral("init")},
      {"init never settles", {coreWithInit("return new Promise(function () {});")}, CoreEngine::Failure::Script,
       QStringLiteral("init did not settle")},
      {"init answers no promise", {coreWithInit("return 42;")}, CoreEngine::Failure::Script,
       QStringLiteral("init did not settle")},
      // Timers need the queue, which boot holds: a core that waits for one has not settled.
      {"init waits for a timer", {coreWithInit("return new Promise(function (ok) { setTimeout(ok, 0); });")},
       CoreEngine::Failure::Script, QStringLiteral("init did not settle")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempBundle bundle(c.files);
    const auto out = startAt(bundle.path());
    // ASSERT leaves the whole test, so the cases after a failing one do not run. The failure is
    // read further down, and without this stop an engine that did start would be examined as if it
    // had failed.
    ASSERT_FALSE(out.value.has_value());
    const auto failure = out.failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), c.kind);
    EXPECT_EQ(failure->text(), c.payload);
    // The script's own "Error: " before a plain error's message is left out of what is shown.
    const QString shown = c.payload.startsWith(QLatin1String("Error: ")) ? c.payload.mid(7) : c.payload;
    // "Error: boom" is shown as "boom" after the seven characters are cut, while "TypeError: bad
    // modules" is shown whole. text() still holds the uncut form, which is why it is compared with
    // the payload and not with this.
    const QString expected = L(c.kind == CoreEngine::Failure::Missing ? missingMessage : scriptMessage, shown);
    EXPECT_EQ(failure->description(), expected);
    // what() must hold the same translated text in UTF-8. The temporary array lives until the end
    // of this statement, so its pointer may be compared here but must not be kept.
    EXPECT_STREQ(failure->what(), expected.toUtf8().constData());
  }
}

TEST(CoreEngineStart, ReadsTheCoreFromTheCoreFolderOfTheBundle) {
  const auto out = startAt(fixture(QStringLiteral("core-folder")));
  ASSERT_TRUE(out.value.has_value()) << (out.failure() ? out.failure()->description().toStdString() : "");
  EXPECT_EQ(eval(**out.value, QStringLiteral("KestrovaCore.where()")), QStringLiteral("{\"from\":\"Core\",\"sizes\":[8,10]}"));
}

TEST(CoreEngineStart, HandsTheCoreItsModulesAsByteArrays) {
  const auto out = startAt(fixture(QStringLiteral("fake-core")));
  ASSERT_TRUE(out.value.has_value());
  EXPECT_EQ(eval(**out.value, QStringLiteral("KestrovaCore.modules.join()")), QStringLiteral("Uint8Array,8,10"));
  EXPECT_EQ(eval(**out.value, QStringLiteral("typeof KestrovaCore.init")), QStringLiteral("function"));
}

TEST(CoreEngineStart, GivesTheCoreTheLanguageAndItsWordTable) {
  {
    // Without a table the global must not exist at all. The "in" operator tells that apart from a
    // global that exists but is undefined, which typeof would not.
    const auto out = startAt(fixture(QStringLiteral("fake-core")), {QStringLiteral("ko"), std::nullopt});
    ASSERT_TRUE(out.value.has_value());
    EXPECT_EQ(eval(**out.value, QStringLiteral("__kestrovaLang + ' ' + ('__kestrovaWords' in globalThis)")),
              QStringLiteral("ko false"));
  }
  {
    // The table arrives as an object that can be indexed by the Korean source text. The {0} in a
    // key or a value is passed through unfilled.
    const auto out = startAt(fixture(QStringLiteral("fake-core")),
                             {QStringLiteral("en"), QStringLiteral(R"({"저장":"Save","{0}개":"{0} items"})")});
    ASSERT_TRUE(out.value.has_value());
    EXPECT_EQ(eval(**out.value, QStringLiteral("__kestrovaLang + ' ' + __kestrovaWords['저장'] + ' ' + __kestrovaWords['{0}개']")),
              QStringLiteral("en Save {0} items"));
  }
}

TEST(CoreEngineStart, RefusesAWordTableThatIsNotJson) {
  // Script text that would run if the table were evaluated rather than parsed.
  const QString tables[] = {QStringLiteral(R"({"a":"b"}; globalThis.ran = 1)"), QStringLiteral("({a: 'b'})"),
                            QStringLiteral(R"({"a":)")};
  // The first table is a valid object followed by more text, the second is a script expression in
  // parentheses, and the third breaks off after the colon. JSON.parse refuses all three.
  for (const QString& table : tables) {
    SCOPED_TRACE(table.toStdString());
    const auto out = startAt(fixture(QStringLiteral("fake-core")), {QStringLiteral("en"), table});
    ASSERT_FALSE(out.value.has_value());
    const auto failure = out.failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), CoreEngine::Failure::Script);
    // Just the phrase "word table" is looked for, so the rest of the message can change without
    // breaking this test.
    EXPECT_TRUE(failure->text().contains(QStringLiteral("word table"))) << failure->text().toStdString();
  }
}

TEST(CoreEngineStart, LaterScriptErrorsWinOverAnEarlierBadWordTable) {
  TempBundle bundle({QByteArray("throw new Error('core');")});
  // Two things are wrong at once here. The bad table is noted but does not keep the core script
  // from being evaluated, and the script's own error replaces it in the result.
  const auto out = startAt(bundle.path(), {QStringLiteral("en"), QStringLiteral("not json")});
  ASSERT_TRUE(out.failure().has_value());
  EXPECT_EQ(out.failure()->text(), QStringLiteral("Error: core"));
}

TEST(CoreEngineStart, EachEngineHasItsOwnClientIdAndContext) {
  const auto first = startAt(fixture(QStringLiteral("fake-core")));
  const auto second = startAt(fixture(QStringLiteral("fake-core")));
  ASSERT_TRUE(first.value && second.value);
  // Thirteen base-36 digits are enough for the largest 64-bit number, as the next test shows with
  // UINT64_MAX.
  const QRegularExpression shape(QStringLiteral("^m[0-9a-z]{1,13}$"));
  for (const auto* engine : {first.value->get(), second.value->get()}) {
    EXPECT_TRUE(shape.match(engine->clientId()).hasMatch()) << engine->clientId().toStdString();
  }
  EXPECT_NE((*first.value)->clientId(), (*second.value)->clientId());

  // A global set in the first engine must be unknown in the second, even though both were started
  // from the same fixture.
  eval(**first.value, QStringLiteral("globalThis.mine = 1"));
  EXPECT_EQ(eval(**second.value, QStringLiteral("typeof mine")), QStringLiteral("undefined"));
}

TEST(CoreEngineStart, ClientIdIsTheNumberInBase36) {
  EXPECT_EQ(CoreEngine::clientIdFor(0), QStringLiteral("m0"));
  EXPECT_EQ(CoreEngine::clientIdFor(35), QStringLiteral("mz"));
  // 36 * 36 * 36 is a one followed by three zeros in base 36. With 0 and 35 this covers the lowest
  // digit, the highest digit and the carry into further places.
  EXPECT_EQ(CoreEngine::clientIdFor(36 * 36 * 36), QStringLiteral("m1000"));
  EXPECT_EQ(CoreEngine::clientIdFor(UINT64_MAX), QStringLiteral("m3w5e11264sgsf"));
}

TEST(CoreEngineStart, AnEngineWithPendingTimersGoesAway) {
  auto out = startAt(fixture(QStringLiteral("fake-core")));
  ASSERT_TRUE(out.value.has_value());
  // One timer is due in 1e9 milliseconds, more than eleven days away, and the other at once. The
  // engine is then released with both kinds still pending.
  EXPECT_EQ(eval(**out.value, QStringLiteral("setTimeout(function () {}, 1e9) + ',' + setTimeout(function () {}, 0)")),
            QStringLiteral("1,2"));
  out.value.reset(); // must neither hang nor run the timers on a released context
}

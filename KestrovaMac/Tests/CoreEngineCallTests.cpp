// The call convention and the project operations, against the fake core in fixtures/fake-core.
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

using namespace CoreTest;

namespace {

using CoreEngineCalls = FakeCore;

QString utf8(const std::optional<QByteArray>& bytes) { return bytes ? QString::fromUtf8(*bytes) : QStringLiteral("<none>"); }

} // namespace

TEST_F(CoreEngineCalls, ConvertsEachKindOfArgument) {
  const auto out = wait(engine().group(QStringLiteral("forms"), QStringLiteral("of"), {QStringLiteral("x")}));
  EXPECT_EQ(utf8(out.value.value_or(std::nullopt)), QStringLiteral(R"({"of":"x"})"));

  // One argument for each kind the call can carry, matched by position with the expected array
  // below, so the two lists must be changed together. An empty QByteArray and an empty optional
  // are different things here: the first crosses as a zero-length Uint8Array, the second as null.
  const CoreArgs args = {QStringLiteral("한글 \"q\""),
                         42,
                         1.5,
                         true,
                         std::nullopt,
                         nlohmann::json::array({1, "a", nullptr}),
                         nlohmann::json{{"k", "v"}, {"n", {{"deep", false}}}},
                         QByteArray("\x01\x02\xFF", 3),
                         QByteArray(),
                         std::optional<QString>(),
                         std::int64_t(9007199254740993)};
  const auto echoed = wait(engine().json<nlohmann::json>(QStringLiteral("echo"), args));
  ASSERT_TRUE(echoed.value.has_value());
  // The last number differs from the one sent on purpose. 9007199254740993 is 2^53 + 1, which a
  // script number (a double) cannot hold, so it comes back as 9007199254740992. Byte arguments are
  // echoed as an object with their type and bytes, which proves that they arrived as typed arrays
  // and not as text.
  const nlohmann::json expected = nlohmann::json::parse(R"([
    "한글 \"q\"", 42, 1.5, true, null, [1, "a", null], {"k": "v", "n": {"deep": false}},
    {"type": "Uint8Array", "bytes": [1, 2, 255]}, {"type": "Uint8Array", "bytes": []}, null, 9007199254740992
  ])");
  EXPECT_EQ(*echoed.value, expected) << echoed.value->dump();
}

TEST_F(CoreEngineCalls, DecodesJsonAnswersIntoRecords) {
  const auto state = wait(engine().json<CoreEngine::EditState>(QStringLiteral("editState")));
  ASSERT_TRUE(state.value.has_value());
  EXPECT_EQ(*state.value, (CoreEngine::EditState{false, false, std::nullopt, std::nullopt, true, 0}));

  // Asking for an optional record makes an absent answer a success: the outer value is set and the
  // inner one is empty.
  const auto none = wait(engine().json<std::optional<CoreEngine::EditState>>(QStringLiteral("nullish")));
  ASSERT_TRUE(none.value.has_value());
  EXPECT_FALSE(none.value->has_value());

  // With a plain record type the same "nullish" answer has nothing to decode into, so the call
  // ends in a decode error. The caller's choice of type decides whether absence is allowed.
  for (const char* op : {"nullish", "nothing"}) {
    SCOPED_TRACE(op);
    const auto bad = wait(engine().json<CoreEngine::EditState>(QString::fromLatin1(op)));
    EXPECT_TRUE(bad.threwDecodeError());
  }
  // Decode errors go to the caller alone and leave no line in the log.
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(CoreEngineCalls, AScriptExceptionFailsItsOwnCallOnly) {
  const auto out = wait(engine().json<nlohmann::json>(QStringLiteral("fail"), {QStringLiteral("broken")}));
  ASSERT_TRUE(out.failure().has_value());
  // The failure keeps two texts: text() is the exception as the script prints it, "Error: broken",
  // while description() drops the "Error: " part and puts a Korean lead-in before the message.
  EXPECT_EQ(out.failure()->kind(), CoreEngine::Failure::Script);
  EXPECT_EQ(out.failure()->text(), QStringLiteral("Error: broken"));
  // The person reads the core's message, without the script's own name for a plain error.
  EXPECT_EQ(out.failure()->description(), QStringLiteral("다이어그램 엔진 오류: broken"));

  // A second call on the same engine shows that the exception was claimed by the call that raised
  // it. Had it stayed pending, this call would have written it to the log, as the next test shows.
  const auto next = wait(engine().json<nlohmann::json>(QStringLiteral("answer"), {QStringLiteral("[1]")}));
  EXPECT_EQ(next.value, nlohmann::json::array({1}));
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(CoreEngineCalls, AnUnclaimedExceptionIsLoggedOnceByTheNextCall) {
  // The answer's string form throws after the call's own check: the call fails with its name and
  // the exception waits for the next job.
  const auto out = wait(engine().json<nlohmann::json>(QStringLiteral("unprintable")));
  ASSERT_TRUE(out.failure().has_value());
  EXPECT_EQ(out.failure()->text(), QStringLiteral("unprintable"));
  EXPECT_TRUE(log.lines().isEmpty());

  // This call succeeds with its own answer even though an older exception is waiting. The leftover
  // is only logged, marked as not belonging to this call, and does not turn into a failure here.
  const auto next = wait(engine().has(QStringLiteral("yes")));
  EXPECT_EQ(next.value, true);
  EXPECT_EQ(log.take(), QStringList{QStringLiteral("[core] an earlier error, not this call's: Error: late")});

  // A third call logs nothing, so reporting the exception also cleared it.
  EXPECT_EQ(wait(engine().has(QStringLiteral("yes"))).value, true);
  EXPECT_TRUE(log.lines().isEmpty());
}

// The message tells which step of the lookup broke. A missing method "is not a function", a
// missing group "is not an object", and a missing member of an existing group is named with its
// full path, KestrovaCore.forms.nope.
TEST_F(CoreEngineCalls, MissingMethodsAndGroupsAreScriptFailures) {
  const auto method = wait(engine().json<nlohmann::json>(QStringLiteral("nope")));
  ASSERT_TRUE(method.failure().has_value());
  EXPECT_EQ(method.failure()->text(), QStringLiteral("TypeError: KestrovaCore.nope is not a function"));

  const auto group = wait(engine().group(QStringLiteral("nope"), QStringLiteral("of")));
  ASSERT_TRUE(group.failure().has_value());
  EXPECT_EQ(group.failure()->text(), QStringLiteral("TypeError: KestrovaCore.nope is not an object"));

  const auto member = wait(engine().group(QStringLiteral("forms"), QStringLiteral("nope")));
  ASSERT_TRUE(member.failure().has_value());
  EXPECT_EQ(member.failure()->text(), QStringLiteral("TypeError: KestrovaCore.forms.nope is not a function"));
}

TEST_F(CoreEngineCalls, GroupAnswersNullAndUndefinedAsNone) {
  for (const char* what : {"none", "undef"}) {
    SCOPED_TRACE(what);
    const auto out = wait(engine().group(QStringLiteral("forms"), QStringLiteral("of"), {what}));
    // The call itself must succeed: null and undefined both give a set outer value with an empty
    // inner one. The plain json form treats undefined more strictly, as a decode error.
    ASSERT_TRUE(out.value.has_value());
    EXPECT_FALSE(out.value->has_value());
  }
}

TEST_F(CoreEngineCalls, AGroupCallOnAFileAnswersAndFailsAsAGroupCall) {
  // Its collection runs after the answer and after a failure too; the engine goes on answering.
  struct Case {
    const char* group;
    const char* op;
    CoreArgs args;
  };
  // The cases cover a larger byte argument, the two empty answers, a missing member and a missing
  // group, so both the answering and the failing paths are followed by a collection.
  const std::vector<Case> cases = {{"forms", "of", {QByteArray(4096, 'x')}}, {"forms", "of", {"none"}},
                                   {"forms", "of", {"undef"}}, {"forms", "nope", {}}, {"nope", "of", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + "." + c.op);
    const QString group = QString::fromLatin1(c.group), op = QString::fromLatin1(c.op);
    // The expected result is not written out but taken from group() with the same arguments, so
    // groupOnFile() is held to whatever the plain form does.
    const auto plain = wait(engine().group(group, op, c.args));
    const auto onFile = wait(engine().groupOnFile(group, op, c.args));
    // When both calls fail, both values are empty and compare equal, so this line says nothing
    // about failures. The two checks after it compare those.
    EXPECT_EQ(onFile.value, plain.value);
    ASSERT_EQ(onFile.failure().has_value(), plain.failure().has_value());
    if (plain.failure()) EXPECT_EQ(onFile.failure()->text(), plain.failure()->text());
  }
  EXPECT_EQ(wait(engine().has(QStringLiteral("yes"))).value, true);
  EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(CoreEngineCalls, HasIsTheScriptsTruthiness) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"yes", true}, {"one", true}, {"text", true}, {"zero", false}, {"empty", false}, {"unknown", false}};
  for (const auto& [needs, expected] : cases) {
    SCOPED_TRACE(needs);
    // The answer is an optional bool, and an empty optional is not equal to false. The false cases
    // therefore also require that the call succeeded: an unknown name is a normal "no", not a
    // failure.
    EXPECT_EQ(wait(engine().has(QString::fromLatin1(needs))).value, expected);
  }
}

TEST_F(CoreEngineCalls, RepairsLoneSurrogateEscapesInAnswers) {
  const auto out = wait(engine().json<JSONValue>(QStringLiteral("lone")));
  ASSERT_TRUE(out.value.has_value());
  const auto* members = out.value->object();
  ASSERT_NE(members, nullptr);
  // Only the half surrogate is replaced, by U+FFFD, and the letters around it stay. The bytes F0
  // 9F 98 80 are U+1F600, which needs two surrogates in UTF-16, so a proper pair must pass through
  // the repair unharmed.
  EXPECT_EQ(*members->at(QStringLiteral("text")).string(), QStringLiteral("a\uFFFDb"));
  EXPECT_EQ(*members->at(QStringLiteral("pair")).string(), QString::fromUtf8("\xF0\x9F\x98\x80"));
}

TEST_F(CoreEngineCalls, TheSynchronousFormNeverFails) {
  EXPECT_EQ(engine().sync<CoreEngine::EditState>(QString(), QStringLiteral("editState")).value_or(CoreEngine::EditState{}).edits, 0);
  EXPECT_EQ(engine().sync<QByteArray>(QStringLiteral("forms"), QStringLiteral("of"), {QStringLiteral("y")}),
            QByteArray(R"({"of":"y"})"));
  // An absent answer and text that does not parse both come back as an empty optional, and neither
  // is logged.
  EXPECT_FALSE(engine().sync<QByteArray>(QStringLiteral("forms"), QStringLiteral("of"), {QStringLiteral("none")}));
  EXPECT_FALSE(engine().sync<CoreEngine::EditState>(QString(), QStringLiteral("answer"), {QStringLiteral("not json")}));
  EXPECT_TRUE(log.lines().isEmpty());

  // Exceptions also come back as an empty optional, but each leaves a log line, since the caller
  // gets no failure object to read. The line names the method alone for a call on the core itself
  // and group.method for a call on a group.
  EXPECT_FALSE(engine().sync<nlohmann::json>(QString(), QStringLiteral("fail"), {QStringLiteral("menu")}));
  EXPECT_FALSE(engine().sync<nlohmann::json>(QStringLiteral("nope"), QStringLiteral("of")));
  EXPECT_EQ(log.take(), (QStringList{QStringLiteral("[core] fail: Error: menu"),
                                     QStringLiteral("[core] nope.of: TypeError: KestrovaCore.nope is not an object")}));
}

TEST_F(CoreEngineCalls, OpensAProjectAndExportsItAgain) {
  const QByteArray file("vpp-bytes", 9);
  // A QByteArray copy shares its data with the original until one of them is written to through
  // Qt. The comparison after the call checks that the script's writes did not reach the caller's
  // bytes.
  QByteArray mine = file;
  const auto opened = wait(engine().open(mine, QStringLiteral("설계.vpp")));
  // A result with neither a value nor a failure is reported as a decode error, the remaining way
  // for the call to end.
  ASSERT_TRUE(opened.value.has_value()) << (opened.failure() ? opened.failure()->text().toStdString() : "decode error");
  EXPECT_EQ(mine, file); // the script changed its own copy only
  const CoreEngine::Opened& o = *opened.value;
  EXPECT_EQ(o.name, QStringLiteral("설계.vpp"));
  EXPECT_EQ(o.warnings, 2);
  EXPECT_EQ(o.ms, (QMap<QString, std::int64_t>{{QStringLiteral("read"), 3}, {QStringLiteral("total"), 5}}));
  EXPECT_EQ(o.database, QStringLiteral("PostgreSQL"));
  EXPECT_EQ(o.models, 1);
  ASSERT_EQ(o.diagrams.size(), 2);
  EXPECT_EQ(o.diagrams[0], (CoreEngine::DiagramInfo{QStringLiteral("d1"), QStringLiteral("Main"), QStringLiteral("ERDiagram"), 9,
                                                     std::nullopt, QString()}));
  EXPECT_EQ(o.diagrams[1].parent, QStringLiteral("d1"));

  // The export must equal the bytes first handed in, although the script changed the copy it was
  // given.
  const auto exported = wait(engine().exportVpp());
  EXPECT_EQ(exported.value, file);

  const auto saved = wait(engine().markSaved());
  ASSERT_TRUE(saved.value.has_value());
  EXPECT_FALSE(saved.value->dirty);
  // Reading the state again must give what markSaved answered, so the cleared dirty flag is held
  // by the core and not just written into that one answer.
  EXPECT_EQ(wait(engine().editState()).value, saved.value);
}

TEST_F(CoreEngineCalls, ExportTakesTheBytesOfAnyTypedArray) {
  // The export is the memory the array covers, not its elements. 0x0203 in a Uint16Array gives the
  // bytes 03 02 in little-endian order. The second case views two bytes at offset 4 of a
  // seven-byte buffer, so only 1 and 2 may come out. An empty array is a successful empty export.
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"new Uint16Array([1, 0x0203])", QByteArray("\x01\x00\x03\x02", 4)},
      {"new Uint8Array(new Uint8Array([9, 9, 9, 9, 1, 2, 9]).buffer, 4, 2)", QByteArray("\x01\x02", 2)},
      {"new Uint8Array(0)", QByteArray()},
  };
  for (const auto& [answer, bytes] : cases) {
    SCOPED_TRACE(answer);
    eval(engine(), QStringLiteral("KestrovaCore.exported = function () { return %1; }").arg(QLatin1String(answer)));
    EXPECT_EQ(wait(engine().exportVpp()).value, bytes);
  }
  // A plain array of numbers is not a typed array and is refused. No exception was thrown, so the
  // failure carries just the name of the operation.
  eval(engine(), QStringLiteral("KestrovaCore.exported = function () { return [1, 2]; }"));
  const auto plain = wait(engine().exportVpp());
  ASSERT_TRUE(plain.failure().has_value());
  EXPECT_EQ(plain.failure()->text(), QStringLiteral("exportVpp"));
}

TEST_F(CoreEngineCalls, AnExportThatThrowsLeavesItsExceptionToTheNextCall) {
  eval(engine(), QStringLiteral("KestrovaCore.exported = function () { throw new Error('disk'); }"));
  // Unlike a json call, the export does not claim the exception: its failure text is only
  // "exportVpp", and the log is still empty at this point.
  const auto out = wait(engine().exportVpp());
  ASSERT_TRUE(out.failure().has_value());
  EXPECT_EQ(out.failure()->text(), QStringLiteral("exportVpp"));
  EXPECT_TRUE(log.lines().isEmpty());
  // The answer is not needed. The call is made because the next job is what moves the waiting
  // exception into the log, so the log must be read after it.
  wait(engine().editState());
  EXPECT_EQ(log.take(), QStringList{QStringLiteral("[core] an earlier error, not this call's: Error: disk")});
}

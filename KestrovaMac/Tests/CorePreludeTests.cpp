// The script host inside a real JavaScriptCore context: the prelude's globals and the native
// callbacks under them.
#include "CoreTestSupport.h"

#include "Bridge/TextMeasure.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace CoreTest;

namespace {

// Code units of a text, comma-separated in hexadecimal, for comparing decoded texts exactly.
const QString unitsHelper = QStringLiteral(
    "function units(s) { var a = []; for (var i = 0; i < s.length; i++) a.push(s.charCodeAt(i).toString(16)); return a.join(); }\n"
    "function hex(b) { return Array.prototype.map.call(b, function (x) { return x.toString(16); }).join(); }\n");

// Gives each test a started engine with the two helpers above already defined in its context.
// Globals last from one run() to the next within a test, which several tests depend on.
class CorePrelude : public FakeCore {
protected:
  void SetUp() override {
    FakeCore::SetUp();
    // SetUp of the base has to come first, as it provides the engine. If the start failed the
    // pointer is empty, and evaluating the helpers through it would crash instead of leaving a
    // failed test.
    if (engine_) eval(*engine_, unitsHelper);
  }
  QString run(const QString& script) { return eval(*engine_, script); }
};

struct ScriptCase {
  const char* script;
  const char* expected;
};

// EXPECT lets the table go on after a wrong case, and the trace names the script concerned. The
// cases share one context, so a variable made by one is still there for the next.
void runTable(const std::vector<ScriptCase>& cases, const std::function<QString(const QString&)>& run) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(QString::fromUtf8(c.script)), QString::fromUtf8(c.expected));
  }
}

} // namespace

TEST_F(CorePrelude, DefinesTheBrowserGlobals) {
  EXPECT_EQ(run(QStringLiteral("self === globalThis")), QStringLiteral("true"));
  // The sorted keys must match exactly, so a method added to console shows up here as well as a
  // missing one.
  EXPECT_EQ(run(QStringLiteral("Object.keys(console).sort().join()")), QStringLiteral("debug,error,info,log,warn"));
  EXPECT_EQ(run(QStringLiteral("[typeof setTimeout, typeof clearTimeout, typeof queueMicrotask, typeof MessageChannel,"
                               " typeof performance.now(), typeof TextEncoder, typeof TextDecoder, typeof btoa, typeof atob,"
                               " typeof crypto.getRandomValues, Object.keys(document).join()].join()")),
            QStringLiteral("function,function,function,function,number,function,function,function,function,function,createElement"));
  // Helpers stay inside the prelude.
  EXPECT_EQ(run(QStringLiteral("typeof decodeUtf8 + typeof ALPHABET")), QStringLiteral("undefinedundefined"));
}

TEST_F(CorePrelude, DecodesUtf8LikeTheTable) {
  // A sequence cut short gives one replacement for each byte: E2 82 gives two. A three- or
  // four-byte sequence that is complete but stands for a forbidden value gives one: ED A0 80 is a
  // surrogate, E0 80 80 is overlong and F4 90 80 80 lies above U+10FFFF. C0 and FF cannot start a
  // sequence, so C0 80 FF 80 gives four. A leading byte order mark is kept, and the label and the
  // fatal option change nothing.
  runTable({
      {"units(new TextDecoder().decode(new Uint8Array([0xE2, 0x82])))", "fffd,fffd"},
      {"units(new TextDecoder().decode(new Uint8Array([0xED, 0xA0, 0x80])))", "fffd"},
      {"units(new TextDecoder().decode(new Uint8Array([0xF0, 0x9F, 0x98, 0x80])))", "d83d,de00"},
      {"units(new TextDecoder().decode(new Uint8Array([0xE0, 0x80, 0x80, 0x41])))", "fffd,41"},
      {"units(new TextDecoder().decode(new Uint8Array([0xF4, 0x90, 0x80, 0x80])))", "fffd"},
      {"units(new TextDecoder().decode(new Uint8Array([0xC0, 0x80, 0xFF, 0x80])))", "fffd,fffd,fffd,fffd"},
      {"units(new TextDecoder().decode(new Uint8Array([0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0xEA, 0xB0, 0x80])))", "feff,e9,ac00"},
      {"units(new TextDecoder().decode(new Uint8Array([0xF0, 0x9F, 0x98])))", "fffd,fffd,fffd"},
      {"new TextDecoder('latin1', {fatal: true}).decode(new Uint8Array([0xFF])).charCodeAt(0).toString(16)", "fffd"},
      {"new TextDecoder().decode() + '|' + new TextDecoder().decode(new Uint8Array(0)) + '|'", "||"},
      {"new TextDecoder().decode(new Uint8Array([104, 105]).buffer)", "hi"},
      {"new TextDecoder().decode(new Uint16Array([0x6968]))", "hi"},
      {"new TextDecoder().decode(new DataView(new Uint8Array([0, 104, 105, 0]).buffer, 1, 2))", "hi"},
      {"new TextDecoder().encoding", "utf-8"},
      // ASCII is made one byte a character; a NUL sends it the long way, which keeps it.
      {"new TextDecoder().decode(new Uint8Array([120, 104, 105, 121]).subarray(1, 3))", "hi"},
      {"units(new TextDecoder().decode(new Uint8Array([0x41, 0x00, 0x42])))", "41,0,42"},
      },
      [this](const QString& s) { return run(s); });
}

// In the second check 8191 letters come before a four-byte character. It decodes to two units,
// which makes 8193, and the slice from 8190 shows the last letter and then both halves of the
// pair. A decoder that cut its pieces between the halves and lost one would fail here.
TEST_F(CorePrelude, DecodesLongInputInPiecesThatJoinUp) {
  EXPECT_EQ(run(QStringLiteral("var s = new TextDecoder().decode(new Uint8Array(20000).fill(97)); s.length + ',' + (s === 'a'.repeat(20000))")),
            QStringLiteral("20000,true"));
  // A pair written at the piece boundary, and many pieces of four-byte characters.
  EXPECT_EQ(run(QStringLiteral("var b = new Uint8Array(8191 + 4); b.fill(97); b.set([0xF0, 0x9F, 0x98, 0x80], 8191);"
                               " var s = new TextDecoder().decode(b); s.length + ',' + units(s.slice(8190))")),
            QStringLiteral("8193,61,d83d,de00"));
  // Each repeat is four bytes for the emoji and three for the Korean character, 210000 bytes in
  // all. The round trip has to give back the same 90000 units.
  EXPECT_EQ(run(QStringLiteral("var t = '\\ud83d\\ude00한'.repeat(30000); new TextDecoder().decode(new TextEncoder().encode(t)) === t")),
            QStringLiteral("true"));
}

TEST_F(CorePrelude, EncodesUtf8LikeTheTable) {
  // A surrogate without its partner is written as EF BF BD, and a pair in the wrong order as two
  // of them. encodeInto copies the bytes that fit, even if that splits a character: 가 into two
  // bytes leaves EA B0. It reports the whole text as read, so "héllo" into three bytes gives 5
  // read and 3 written.
  runTable({
      {"hex(new TextEncoder().encode('a\\ud83d'))", "61,ef,bf,bd"},
      {"hex(new TextEncoder().encode('\\ud83d\\ude00'))", "f0,9f,98,80"},
      {"hex(new TextEncoder().encode('\\ude00\\ud83d'))", "ef,bf,bd,ef,bf,bd"},
      {"hex(new TextEncoder().encode('é가'))", "c3,a9,ea,b0,80"},
      {"hex(new TextEncoder().encode('\\u0000\\u007f\\u0080\\u07ff\\u0800\\uffff'))", "0,7f,c2,80,df,bf,e0,a0,80,ef,bf,bf"},
      {"new TextEncoder().encode().length + ',' + hex(new TextEncoder().encode(null))", "0,6e,75,6c,6c"},
      {"var e = new TextEncoder().encode('é'); e.length + ',' + e.buffer.byteLength", "2,2"},
      {"var d = new Uint8Array(3); var r = new TextEncoder().encodeInto('héllo', d); r.read + ',' + r.written + ',' + hex(d)", "5,3,68,c3,a9"},
      {"var d = new Uint8Array(2); var r = new TextEncoder().encodeInto('가', d); r.read + ',' + r.written + ',' + hex(d)", "1,2,ea,b0"},
      {"new TextEncoder().encoding", "utf-8"},
      },
      [this](const QString& s) { return run(s); });
}

TEST_F(CorePrelude, Base64) {
  // Turns an exception into its text, so that a refusal can stand in the table like a normal
  // result. It is put in front of each script when the table is run.
  const auto caught = QStringLiteral("function caught(f) { try { return f(); } catch (e) { return String(e); } }\n");
  // btoa takes characters up to U+00FF, one byte each, and turns other values into text first, so
  // 12 is encoded as "12". atob skips white space, does without padding and stops at the first
  // "=". A single character holds six bits, too few for a byte, so 'Y' decodes to nothing.
  runTable({
      {"btoa('abc') + ' ' + btoa('ab') + ' ' + btoa('a') + ' ' + btoa('') + '|'", "YWJj YWI= YQ== |"},
      {"btoa('\\xff\\xfe\\x00')", "//4A"},
      {"btoa(12)", "MTI="},
      {"caught(function () { return btoa('ab\\u0100'); })", "Error: btoa: not a binary string"},
      {"atob(' YW\\nJj\\t') + '|' + atob('YWI=') + '|' + atob('YQ')", "abc|ab|a"},
      {"atob('YQ==*not base64 at all*')", "a"},
      {"atob('Y') + '|' + atob('') + '|'", "||"},
      {"caught(function () { return atob('YW*j'); })", "Error: atob: not base64"},
      {"caught(function () { return atob('YWé'); })", "Error: atob: not base64"},
      {"units(atob('//4A'))", "ff,fe,0"},
      {"var s = ''; for (var i = 0; i < 256; i++) s += String.fromCharCode(i); s = s.repeat(100); atob(btoa(s)) === s", "true"},
      },
      [this, caught](const QString& s) { return run(caught + s); });
}

TEST_F(CorePrelude, ConsoleWritesToTheLog) {
  run(QStringLiteral("console.log('text', null, 3); console.info(undefined); console.warn('careful', 1);"
                     " console.error('bad'); console.debug('quiet'); 0"));
  // null and undefined are written as empty text, which leaves two spaces between "text" and "3".
  // The debug line is missing because debug writes nothing to the log.
  EXPECT_EQ(log.take(), (QStringList{QStringLiteral("[core] text  3"), QStringLiteral("[core] "),
                                     QStringLiteral("[core] warn careful 1"), QStringLiteral("[core] error bad")}));
}

TEST_F(CorePrelude, TimersRunBetweenJobsAndCanBeCleared) {
  // No timer runs inside the job that sets it, so 'job' is recorded first. A missing delay or NaN
  // counts as no delay, further arguments are handed to the callback, and clearing an unknown id
  // does nothing.
  EXPECT_EQ(run(QStringLiteral("var ran = [];"
                               "var a = setTimeout(function () { ran.push('a'); }, 0);"
                               "var b = setTimeout(function () { ran.push('b'); });"
                               "clearTimeout(b);"
                               "var c = setTimeout(function (x, y) { ran.push(x + y); }, NaN, 'c', '!');"
                               "clearTimeout(999); clearTimeout('nonsense');"
                               "ran.push('job'); [a, b, c].join()")),
            QStringLiteral("1,2,3"));
  // Due before this job was posted, so run before it; the cleared one never.
  EXPECT_EQ(run(QStringLiteral("ran.join()")), QStringLiteral("job,a,c!"));
  // Ids are not reused after clearing.
  EXPECT_EQ(run(QStringLiteral("setTimeout(function () {}, -5)")), QStringLiteral("4"));
}

TEST_F(CorePrelude, ATimersExceptionIsLoggedAndNotPassedOn) {
  run(QStringLiteral("setTimeout(function () { throw new Error('tick'); }, 0); 0"));
  // The timer needs a turn on the engine's queue, and this call comes behind it. Its normal answer
  // shows that the exception did not spill over into the next call.
  EXPECT_EQ(wait(engine_->has(QStringLiteral("yes"))).value, true);
  EXPECT_EQ(log.take(), QStringList{QStringLiteral("[core] timer: Error: tick")});
}

TEST_F(CorePrelude, MessageChannelPortsPostToEachOther) {
  // A message is not delivered while the posting job runs, so the count is still 0 at its end. The
  // lone channel has no handler, and its message must be dropped without an error.
  EXPECT_EQ(run(QStringLiteral("var got = [];"
                               "var ch = new MessageChannel();"
                               "ch.port2.onmessage = function (e) { got.push('2:' + e.data); };"
                               "ch.port1.onmessage = function (e) { got.push('1:' + e.data); };"
                               "ch.port1.postMessage('x'); ch.port2.postMessage('y');"
                               "var lone = new MessageChannel(); lone.port1.postMessage('nobody'); lone.port1.close();"
                               "got.length")),
            QStringLiteral("0"));
  // What port1 posts arrives at port2 and the other way round, in the order of posting.
  EXPECT_EQ(run(QStringLiteral("got.join()")), QStringLiteral("2:x,1:y"));
}

TEST_F(CorePrelude, QueueMicrotaskRunsAsAPromiseJob) {
  // The joined text is taken before the microtask has had its turn, so it holds just 'sync'. The
  // next script finds 'micro' added.
  EXPECT_EQ(run(QStringLiteral("var q = []; queueMicrotask(function () { q.push('micro'); }); q.push('sync'); q.join()")),
            QStringLiteral("sync"));
  EXPECT_EQ(run(QStringLiteral("q.join()")), QStringLiteral("sync,micro"));
}

TEST_F(CorePrelude, RandomBytes) {
  // One call of the native source answers at most 65536 bytes, and a negative count gives none.
  // 200000 bytes therefore take several calls, and the check looks past byte 150000, which the
  // first two cannot reach. In the last case the view covers bytes 2 to 5, and the four around it
  // must stay zero.
  runTable({
      {"__nativeRandom(100000).length + ',' + __nativeRandom(0).length + ',' + __nativeRandom(-3).length", "65536,0,0"},
      {"__nativeRandom(10).every(function (b) { return b >= 0 && b <= 255 && b === Math.floor(b); })", "true"},
      {"var a = new Uint32Array(4); crypto.getRandomValues(a) === a", "true"},
      // Beyond one answer of the native source the whole array is still filled.
      {"var big = new Uint8Array(200000); crypto.getRandomValues(big); big.subarray(150000).some(function (b) { return b !== 0; })", "true"},
      {"var v = new Uint8Array(8); crypto.getRandomValues(new Uint8Array(v.buffer, 2, 4)); v[0] + v[1] + v[6] + v[7]", "0"},
      },
      [this](const QString& s) { return run(s); });
}

TEST_F(CorePrelude, DecodesCodePage949) {
  // B0 A1 is 가, and 41 is plain ASCII. In the third case FF makes the code page decoding fail, and
  // the whole input is read again as UTF-8: FF becomes a replacement and C3 A9 becomes é. What is
  // not a Uint8Array gives an empty text.
  runTable({
      {"__cp949(new Uint8Array([0xB0, 0xA1, 0x41]))", "가A"},
      {"units(__cp949(new Uint8Array([0x81, 0x41])))", "ac02"},
      // Not valid in the code page: read as UTF-8 with replacement characters.
      {"units(__cp949(new Uint8Array([0xFF, 0xC3, 0xA9])))", "fffd,e9"},
      {"__cp949([0xB0, 0xA1]) + '|' + __cp949('x') + '|' + __cp949(new Uint8Array(0)) + '|'", "|||"},
      },
      [this](const QString& s) { return run(s); });
}

TEST_F(CorePrelude, MeasuresTextWithTheCanvasFont) {
  const QString text = QStringLiteral("Order 주문");
  // Makes a new canvas context for each measurement, so no font carries over from an earlier one.
  // An empty font leaves the context at its default.
  const auto width = [&](const QString& font) {
    return run(QStringLiteral("var c = document.createElement('canvas').getContext('2d'); %1 c.measureText('%2').width")
                   .arg(font.isEmpty() ? QString() : QStringLiteral("c.font = '%1';").arg(font), text))
        .toDouble();
  };
  TextMeasure reference;
  const double fresh = width(QString());
  EXPECT_GT(fresh, 0);
  // A context whose font was not set measures like 10px.
  EXPECT_DOUBLE_EQ(fresh, reference.width(QStringLiteral("10px"), text));
  EXPECT_GT(width(QStringLiteral("bold 14px sans-serif")), width(QStringLiteral("14px sans-serif")));
  EXPECT_GT(width(QStringLiteral("14px sans-serif")), fresh);
  // The order of bold and italic makes no difference, and neither does the family name, which the
  // reference leaves out.
  EXPECT_DOUBLE_EQ(width(QStringLiteral("italic bold 14px Whatever")), reference.width(QStringLiteral("bold italic 14px"), text));
  const double defaultSize = QGuiApplication::font().pointSizeF();
  // A size of 0px is not used as it stands: the number of the application font's point size takes
  // its place.
  EXPECT_DOUBLE_EQ(width(QStringLiteral("0px sans-serif")), reference.width(QStringLiteral("%1px").arg(defaultSize), text));
  EXPECT_EQ(run(QStringLiteral("JSON.stringify(document.createElement('div'))")), QStringLiteral("{}"));
  // getContext() makes a new object on each call, so a font set on one result does not show on the
  // next.
  EXPECT_EQ(run(QStringLiteral("var k = document.createElement('canvas'); k.getContext() !== k.getContext()")), QStringLiteral("true"));
}

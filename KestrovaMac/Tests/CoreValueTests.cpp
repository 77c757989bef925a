// The bridge's plain parts: JSON repair, gzip, JSON values, records, the text measure's rules and
// the worker queue.
#include "Bridge/CoreEngine.h"
#include "Bridge/CoreQueue.h"
#include "Bridge/TextMeasure.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QSet>

#include <glib.h>
#include <zlib.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <unordered_set>

namespace {

// Compresses to bare deflate data: the negative window bits (-15) leave out zlib's own header and
// checksum, because gzipMember() writes the gzip header and trailer itself. The buffer has the
// size deflateBound() gives, so a single deflate() call with Z_FINISH can complete the stream, and
// total_out then cuts off the unused tail.
QByteArray rawDeflate(const QByteArray& payload) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(int(deflateBound(&z, uLong(payload.size()))), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.constData()));
  z.avail_in = uInt(payload.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

// Appends the lowest byte first, as gzip stores its numbers: 0x01020304 becomes 04 03 02 01.
void appendLe32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// Describes one gzip member to build. Optional fields are written only when their bit in flags is
// set, so a case has to give both. The two deltas are added to the correct checksums: 0 keeps the
// member sound, and any other value spoils just that checksum.
struct Member {
  QByteArray payload;
  unsigned char flags = 0;
  QByteArray extra, name, comment;
  quint32 crcDelta = 0;
  quint16 headerCrcDelta = 0;
};

// Builds the member in the order the format fixes: ten header bytes, extra field, name, comment,
// header checksum, deflate data, then the trailer. Flag bits without a branch here, such as 0x20,
// change only the flags byte, so a reader can refuse such a member only because of that bit.
QByteArray gzipMember(const Member& m) {
  QByteArray out("\x1F\x8B\x08", 3);
  out.append(char(m.flags));
  out.append(QByteArray(6, '\0')); // time, extra flags, system
  if (m.flags & 4) {
    // The extra field starts with its length in two bytes, low byte first, so three bytes of data
    // are preceded by 03 00.
    out.append(char(m.extra.size() & 0xFF));
    out.append(char(m.extra.size() >> 8));
    out.append(m.extra);
  }
  if (m.flags & 8) out.append(m.name).append('\0');
  if (m.flags & 16) out.append(m.comment).append('\0');
  if (m.flags & 2) {
    // The header checksum is the low 16 bits of the CRC-32 over everything written so far, so this
    // step has to come after the optional fields and before the compressed data.
    const quint16 headerCrc =
        quint16(crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) & 0xFFFF) + m.headerCrcDelta;
    out.append(char(headerCrc & 0xFF)).append(char(headerCrc >> 8));
  }
  out.append(rawDeflate(m.payload));
  // The trailer describes the uncompressed payload, not the deflate data: first its CRC-32, then
  // its length.
  appendLe32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(m.payload.constData()), uInt(m.payload.size()))) + m.crcDelta);
  appendLe32(out, quint32(m.payload.size()));
  return out;
}

} // namespace

TEST(Gzip, UnpacksSoundMembersAndRefusesTheRest) {
  const QByteArray text = QByteArray("Kestrova diagram description ").repeated(40);
  const QByteArray plain = gzipMember({.payload = text});
  QByteArray badMagic = plain;
  badMagic[1] = char(0x8C);
  QByteArray badLength = plain;
  // The last byte is the highest byte of the stored length. The text has 29 * 40 = 1160 bytes, so
  // setting it to 1 makes the trailer claim 16778376 while the data and its CRC stay right.
  badLength[badLength.size() - 1] = char(1);
  // Flag 8 announces a name, but the 20 letters after the ten header bytes run to the end of the
  // data without a zero. A search for the terminator has to stop at the end of the input.
  QByteArray unterminatedName("\x1F\x8B\x08\x08", 4);
  unterminatedName.append(QByteArray(6, '\0')).append(QByteArray(20, 'n'));

  struct Case {
    const char* name;
    QByteArray data;
    std::optional<QByteArray> expected;
    qsizetype cap = Gzip::defaultCap;
  };
  // An expected nullopt means refusal, which differs from the empty array an empty payload gives.
  // The short cases cut at different places: 18 bytes hold no more than a header and a trailer
  // would need, dropping 20 bytes removes the trailer and 12 bytes before it, and the 40-byte
  // extra field is cut so that its stated length points past the end. The cap is inclusive: 1160
  // passes for this text and 1159 does not.
  const std::vector<Case> cases = {
      {"plain", plain, text},
      {"empty payload", gzipMember({.payload = QByteArray()}), QByteArray()},
      {"name and comment", gzipMember({.payload = text, .flags = 8 | 16, .name = "model.json", .comment = "a comment"}), text},
      {"extra field and header checksum", gzipMember({.payload = text, .flags = 4 | 2, .extra = QByteArray("\x00\x01\x02", 3)}), text},
      {"bytes after the member", plain + QByteArray("\0\0\0\0", 4), text},
      {"18 bytes", plain.left(18), std::nullopt},
      {"wrong magic", badMagic, std::nullopt},
      {"wrong method", QByteArray("\x1F\x8B\x07", 3) + plain.mid(3), std::nullopt},
      {"reserved flag bits", gzipMember({.payload = text, .flags = 0x20}), std::nullopt},
      {"top reserved flag bit", gzipMember({.payload = text, .flags = 0x80 | 8, .name = "n"}), std::nullopt},
      {"wrong CRC", gzipMember({.payload = text, .crcDelta = 1}), std::nullopt},
      {"wrong header checksum", gzipMember({.payload = text, .flags = 2 | 8, .name = "n", .headerCrcDelta = 1}), std::nullopt},
      {"wrong length", badLength, std::nullopt},
      {"truncated stream", plain.left(plain.size() - 20), std::nullopt},
      {"name without its zero", unterminatedName, std::nullopt},
      {"header into the trailer", gzipMember({.flags = 4, .extra = QByteArray(40, 'x')}).left(40), std::nullopt},
      {"not deflate data", QByteArray("\x1F\x8B\x08\0\0\0\0\0\0\0", 10) + QByteArray(12, '\xFF'), std::nullopt},
      {"exactly the cap", plain, text, text.size()},
      {"over the cap", plain, std::nullopt, text.size() - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CoreEngine::gunzip(c.data, c.cap), c.expected);
  }
}

// Eight MiB of zeros pack into less than 20000 bytes, so the input size says little about the
// output size. A cap of 1 MiB has to refuse the member, while the second call shows that the
// default cap admits all 8 MiB.
TEST(Gzip, CapsOutputThatInflatesFarBeyondItsSize) {
  const QByteArray bomb = gzipMember({.payload = QByteArray(8 * 1024 * 1024, '\0')});
  ASSERT_LT(bomb.size(), 20000);
  EXPECT_FALSE(Gzip::gunzip(bomb, 1024 * 1024).has_value());
  EXPECT_EQ(Gzip::gunzip(bomb)->size(), 8 * 1024 * 1024);
}

TEST(WellFormed, ReplacesOnlyLoneSurrogateEscapes) {
  const std::vector<std::pair<QString, QString>> cases = {
      {QStringLiteral(R"("\ud800")"), QStringLiteral(R"("\ufffd")")},
      {QStringLiteral(R"("\udc00x")"), QStringLiteral(R"("\ufffdx")")},
      {QStringLiteral(R"("\ud800\u0041")"), QStringLiteral(R"("\ufffd\u0041")")},
      {QStringLiteral(R"("\uD800\uD800\uDC00")"), QStringLiteral(R"("\ufffd\uD800\uDC00")")},
      {QStringLiteral(R"("\ud83d\ude00")"), QStringLiteral(R"("\ud83d\ude00")")},
      {QStringLiteral(R"("\\ud800")"), QStringLiteral(R"("\\ud800")")},
      {QStringLiteral(R"("\\\ud800")"), QStringLiteral(R"("\\\ufffd")")},
      {QStringLiteral(R"("\u00e9\n\"")"), QStringLiteral(R"("\u00e9\n\"")")},
      {QStringLiteral(R"("\ud8")"), QStringLiteral(R"("\ud8")")},
      {QStringLiteral(R"("\uzzzz")"), QStringLiteral(R"("\uzzzz")")},
      {QStringLiteral(R"(\ud800)"), QStringLiteral(R"(\ufffd)")},
      {QStringLiteral("tail\\"), QStringLiteral("tail\\")},
      {QString(), QString()},
  };
  for (const auto& [in, out] : cases) {
    SCOPED_TRACE(in.toStdString());
    EXPECT_EQ(CoreEngine::wellFormed(in), out);
  }
  const auto repaired = CoreRecord::decodeText<JSONValue>(CoreEngine::wellFormed(QStringLiteral(R"({"t":"a\udc00"})")).toUtf8());
  EXPECT_EQ(*repaired.object()->at(QStringLiteral("t")).string(), QStringLiteral("a\uFFFD"));
}

TEST(JSONValue, DecodesEachCaseAndGivesItBack) {
  const auto decode = [](const char* text) { return JSONValue::decode(nlohmann::json::parse(text)); };
  // Booleans and the numbers 1 and 0 must stay apart in both directions, which the last check of
  // this test repeats for equality.
  EXPECT_EQ(decode("true").kind(), JSONValue::Bool);
  EXPECT_EQ(decode("false").kind(), JSONValue::Bool);
  EXPECT_EQ(decode("1").kind(), JSONValue::Number);
  EXPECT_EQ(decode("0").kind(), JSONValue::Number);
  EXPECT_EQ(*decode("-2.5").number(), -2.5);
  EXPECT_EQ(decode("null").kind(), JSONValue::Null);
  EXPECT_EQ(*decode(R"("한")").string(), QStringLiteral("한"));

  const nlohmann::json tree = nlohmann::json::parse(R"({"a":[1,2.5,"x",true,null,{}],"b":{"c":-7},"d":[]})");
  const JSONValue value = JSONValue::decode(tree);
  EXPECT_EQ(value.any(), tree);
  // The comparison above cannot notice a 1 that came back as 1.0, since nlohmann::json treats the
  // two as equal. The number's type is therefore checked separately.
  EXPECT_TRUE(value.any()["a"][0].is_number_integer());
  EXPECT_TRUE(value.any()["a"][3].is_boolean());
  // Equality ignores the order of keys and how a number is written: -7 and -7.0 are the same
  // value.
  EXPECT_EQ(value, JSONValue::decode(nlohmann::json::parse(R"({"d":[],"b":{"c":-7.0},"a":[1,2.5,"x",true,null,{}]})")));
  EXPECT_NE(decode("1"), decode("true"));
}

TEST(CoreRecords, DecodesStrictly) {
  // A valid state without "redo", shared by the cases so that each one fails or passes for the
  // part it adds. The missing member shows up as nullopt in the full comparison further down.
  const char* state = R"("state":{"canUndo":true,"canRedo":false,"undo":"이동","dirty":true,"edits":3})";
  struct Case {
    const char* name;
    std::string json;
    bool ok;
  };
  // Puts the state after the given members and adds the comma only when there are some, so
  // applied("") is still valid JSON and fails for the missing "model" alone.
  const auto applied = [&](const std::string& rest) { return "{" + rest + (rest.empty() ? "" : ",") + state + "}"; };
  // Wrong types are refused even in optional members, but null counts as absent there: "diagrams"
  // may be null, the required "state" may not. An integer is judged by its value, so 2.0 passes
  // and 1.5 does not. 18446744073709551615 is 2^64 - 1, above the signed 64-bit maximum of
  // 9223372036854775807, and must be refused rather than wrap round to -1.
  const std::vector<Case> cases = {
      {"minimal", applied(R"("model":false)"), true},
      {"without model", applied(""), false},
      {"without state", R"({"model":true})", false},
      {"state null", R"({"model":true,"state":null})", false},
      {"model as text", applied(R"("model":"true")"), false},
      {"revision fractional", applied(R"("model":true,"revision":1.5)"), false},
      {"revision written with a fraction", applied(R"("model":true,"revision":2.0)"), true},
      {"revision as a boolean", applied(R"("model":true,"revision":true)"), false},
      {"revision beyond 64 bits", applied(R"("model":true,"revision":18446744073709551615)"), false},
      {"label a number", applied(R"("model":true,"label":5)"), false},
      {"focus incomplete", applied(R"("model":true,"focus":{"shapeId":"s"})"), false},
      {"diagram without path", applied(R"("model":true,"diagrams":[{"id":"d","name":"n","type":"t","shapes":1}])"), false},
      {"diagram list null", applied(R"("model":true,"diagrams":null)"), true},
      {"not an object", R"([1])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      EXPECT_NO_THROW(CoreRecord::decodeText<CoreEngine::Applied>(QByteArray::fromStdString(c.json)));
    } else {
      EXPECT_THROW(CoreRecord::decodeText<CoreEngine::Applied>(QByteArray::fromStdString(c.json)), CoreEngine::DecodeError);
    }
  }

  // Every optional member appears here, two of them as null, along with an unknown "other" that
  // decoding has to ignore.
  const auto full = CoreRecord::decodeText<CoreEngine::Applied>(QByteArray::fromStdString(applied(
      R"("revision":7,"label":"표 추가","rest":null,"focus":{"shapeId":"s1","nodeId":"n1"},"model":true,)"
      R"("diagrams":[{"id":"d","name":"n","type":"ERDiagram","shapes":1,"parent":null,"path":"p"}],"models":2,"other":[1])")));
  EXPECT_EQ(full.revision, 7);
  EXPECT_EQ(full.label, QStringLiteral("표 추가"));
  EXPECT_FALSE(full.rest.has_value());
  EXPECT_EQ(full.focus, (CoreEngine::Focus{QStringLiteral("s1"), QStringLiteral("n1")}));
  ASSERT_TRUE(full.diagrams.has_value());
  EXPECT_FALSE(full.diagrams->at(0).parent.has_value());
  EXPECT_EQ(full.models, 2);
  EXPECT_EQ(full.state, (CoreEngine::EditState{true, false, QStringLiteral("이동"), std::nullopt, true, 3}));

  const auto withRest = CoreRecord::decodeText<CoreEngine::Applied>(QByteArray::fromStdString(applied(R"("model":true,"rest":{"tables":[1]})")));
  ASSERT_TRUE(withRest.rest.has_value());
  EXPECT_EQ(withRest.rest->any(), nlohmann::json::parse(R"({"tables":[1]})"));
  EXPECT_FALSE(withRest.revision.has_value());
}

TEST(CoreRecords, OpenedAndSteppedAnswers) {
  const auto opened = CoreRecord::decodeText<CoreEngine::Opened>(R"({"name":"p","warnings":0,"models":1,"diagrams":[]})");
  EXPECT_FALSE(opened.ms.has_value());
  EXPECT_FALSE(opened.database.has_value());
  EXPECT_TRUE(opened.diagrams.isEmpty());
  // Unlike in Applied, the diagram list is required in Opened, so null is an error here and not an
  // absent list.
  EXPECT_THROW(CoreRecord::decodeText<CoreEngine::Opened>(R"({"name":"p","warnings":0,"models":1,"diagrams":null})"),
               CoreEngine::DecodeError);
  EXPECT_THROW(CoreRecord::decodeText<CoreEngine::Opened>(R"({"name":"p","warnings":0,"models":1,"diagrams":[],"ms":{"a":0.5}})"),
               CoreEngine::DecodeError);

  // The body is a string that itself holds JSON. Decoding removes one level of escaping and leaves
  // the inner text unparsed.
  const auto stepped = CoreRecord::decodeText<std::optional<CoreEngine::Stepped>>(
      R"({"label":"되돌리기","body":"{\"ops\":[]}","model":false,"state":{"canUndo":false,"canRedo":true,"dirty":false,"edits":0}})");
  ASSERT_TRUE(stepped.has_value());
  EXPECT_EQ(stepped->body, QStringLiteral(R"({"ops":[]})"));
  // Only the optional form accepts null, as the answer that there was no step. The word undefined
  // is not JSON, so it is an error even there, and a plain record refuses null.
  EXPECT_FALSE(CoreRecord::decodeText<std::optional<CoreEngine::Stepped>>("null").has_value());
  EXPECT_THROW(CoreRecord::decodeText<std::optional<CoreEngine::Stepped>>("undefined"), CoreEngine::DecodeError);
  EXPECT_THROW(CoreRecord::decodeText<CoreEngine::EditState>("null"), CoreEngine::DecodeError);
}

TEST(CoreRecords, DiagramInfoIsAValue) {
  const CoreEngine::DiagramInfo a{QStringLiteral("d1"), QStringLiteral("Main"), QStringLiteral("ERDiagram"), 3, std::nullopt,
                                  QStringLiteral("M")};
  CoreEngine::DiagramInfo moreShapes = a;
  moreShapes.shapes = 4;
  CoreEngine::DiagramInfo emptyParent = a;
  // An empty parent is a value and differs from having none, in equality as well as in the hash.
  emptyParent.parent = QString();
  // The JSON leaves out "parent" and carries an unknown "x"; the result must still equal the
  // record built by hand.
  const auto again = CoreEngine::DiagramInfo::decode(
      nlohmann::json::parse(R"({"id":"d1","name":"Main","type":"ERDiagram","shapes":3,"path":"M","x":1})"));

  EXPECT_EQ(a, again);
  EXPECT_EQ(qHash(a), qHash(again));
  EXPECT_EQ(std::hash<CoreEngine::DiagramInfo>()(a), std::hash<CoreEngine::DiagramInfo>()(again));
  EXPECT_NE(a, moreShapes);
  EXPECT_NE(a, emptyParent);
  EXPECT_NE(qHash(a), qHash(emptyParent));

  // Equal values collapse: a and again count once, which leaves three entries here and two in the
  // standard set below, where emptyParent is not added.
  const QSet<CoreEngine::DiagramInfo> set{a, again, moreShapes, emptyParent};
  EXPECT_EQ(set.size(), 3);
  const std::unordered_set<CoreEngine::DiagramInfo> stdSet{a, again, moreShapes};
  EXPECT_EQ(stdSet.size(), 2u);
}

TEST(TextMeasure, ReadsTheSizeAndStyleOfACssFont) {
  // The number has to stand directly before "px", so "italic 1 9px x" gives 9. Where no valid
  // number does, as in "14 px", "14pt" or "1.2.3px", the size falls back to 10. A written 0 is
  // kept and does not trigger the fallback.
  const std::vector<std::pair<const char*, double>> sizes = {
      {"bold 14px sans-serif", 14}, {"12.5px Noto", 12.5}, {"italic 1 9px x", 9}, {"0px", 0},
      {"1.2.3px", 10},              {"14 px", 10},         {"14pt", 10},          {"", 10},
      {"10px/12px serif", 10},      {".5px", 0.5},
  };
  for (const auto& [css, size] : sizes) {
    SCOPED_TRACE(css);
    EXPECT_EQ(TextMeasure::pointSize(QString::fromLatin1(css)), size);
  }
  // Whole sizes keep one decimal in the key, and 0.1 must appear in its short form without binary
  // rounding digits.
  EXPECT_EQ(TextMeasure::fontKey(12, true, false), QStringLiteral("12.0|true|false"));
  EXPECT_EQ(TextMeasure::fontKey(12.5, false, true), QStringLiteral("12.5|false|true"));
  EXPECT_EQ(TextMeasure::fontKey(0.1, false, false), QStringLiteral("0.1|false|false"));
}

TEST(TextMeasure, MeasuresInTheRenderersFont) {
  // QFontInfo reports the font that Qt really matched, not the one asked for, so a substituted
  // family would show up here.
  EXPECT_EQ(QFontInfo(TextMeasure::makeFont(12, false, false)).family(), TextMeasure::family());
  EXPECT_EQ(QFontInfo(TextMeasure::makeFont(12, true, true)).family(), TextMeasure::family());
  // Size 0 is no usable point size, so the font keeps the size of the application's default font.
  EXPECT_EQ(TextMeasure::makeFont(0, false, false).pointSizeF(), QGuiApplication::font().pointSizeF());
}

TEST(TextMeasure, CachesWidthsAndFonts) {
  TextMeasure measure;
  const double bold = measure.width(QStringLiteral("bold 12px a"), QStringLiteral("Table"));
  EXPECT_EQ(measure.width(QStringLiteral("bold 12px a"), QStringLiteral("Table")), bold);
  EXPECT_GT(bold, measure.width(QStringLiteral("12px a"), QStringLiteral("Table")));
  // Widths are kept by the whole CSS text and the measured string, fonts by size and style. The
  // repeated call adds nothing, so three distinct CSS texts make three widths, but only two fonts:
  // bold 12 and regular 12.
  measure.width(QStringLiteral("bold 12px b"), QStringLiteral("Table")); // another family, the same font
  EXPECT_EQ(measure.cachedFonts(), 2);
  EXPECT_EQ(measure.cachedWidths(), 3);
  EXPECT_EQ(measure.width(QStringLiteral("12px"), QString()), 0);
}

TEST(TextMeasure, StartsTheWidthCacheAgainBeyondItsLimit) {
  TextMeasure measure;
  // The loop includes its upper bound, so it measures widthLimit + 1 different strings and the
  // cache may exceed the limit by one. The next new string finds it over the limit, empties it and
  // is stored alone, which leaves one entry.
  for (int i = 0; i <= TextMeasure::widthLimit; ++i) measure.width(QStringLiteral("10px"), QString::number(i));
  EXPECT_EQ(measure.cachedWidths(), TextMeasure::widthLimit + 1);
  measure.width(QStringLiteral("10px"), QStringLiteral("one more"));
  EXPECT_EQ(measure.cachedWidths(), 1);
}

namespace {
// Collects what the queue's jobs record and lets the test wait for a marker job.
struct Trace {
  // Guards events, which the worker extends while the test thread waits for an entry.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;
  void add(std::string e) {
    std::lock_guard hold(lock);
    events.push_back(std::move(e));
    changed.notify_all();
  }
  // Looks through everything recorded so far, so a marker that was added before the call returns
  // at once. There is no timeout: an event that never comes hangs the test. The tests read events
  // afterwards without the lock, so the marker must be the last event they expect.
  void waitFor(const std::string& e) {
    std::unique_lock hold(lock);
    changed.wait(hold, [&] { return std::find(events.begin(), events.end(), e) != events.end(); });
  }
};
} // namespace

TEST(CoreQueue, RunsJobsInOrderAndTimersWhenTheyComeDue) {
  // Declared before the queue and therefore destroyed after it, because the jobs refer to the
  // trace for as long as the queue can run them.
  Trace trace;
  CoreQueue queue;
  EXPECT_FALSE(queue.onWorker());
  // Everything is scheduled from inside one job, so the worker cannot start any of it before this
  // job returns. That makes the order repeatable: "job done" comes first, then jobs and due timers
  // by the time they were posted or came due.
  queue.post([&] {
    trace.add(queue.onWorker() ? "on worker" : "elsewhere");
    queue.post([&] { trace.add("posted before the timer"); });
    queue.postAfter(std::chrono::seconds(0), 1, [&] { trace.add("timer"); });
    // Already due when it is posted, yet cancelling it within the same job must still keep it from
    // running.
    queue.postAfter(std::chrono::seconds(-1), 2, [&] { trace.add("cancelled"); });
    queue.cancel(2);
    // Far in the future: it must neither hold up the jobs posted after it nor keep the queue from
    // being destroyed at the end of the test.
    queue.postAfter(std::chrono::hours(1), 3, [&] { trace.add("later"); });
    // Posted once the timer was due: it runs after the timer.
    queue.post([&] { trace.add("posted after"); });
    queue.post([&] { trace.add("end"); });
    trace.add("job done"); // a timer never runs inside a job
  });
  trace.waitFor("end");
  EXPECT_EQ(trace.events,
            (std::vector<std::string>{"on worker", "job done", "posted before the timer", "timer", "posted after", "end"}));
}

// The script engine schedules its own timers and hand-offs as sources on the main context of the
// thread that made the context; the worker must run them, between jobs and while it waits.
TEST(CoreQueue, RunsSourcesOfItsThreadsMainContextBetweenJobsAndWhileIdle) {
  struct Source {
    Trace* trace;
    CoreQueue* queue;
    std::string name;
  };
  // Must be called on the worker, since it attaches the source to the calling thread's default
  // main context; called from the test thread, it would pick that thread's context instead. The
  // context holds its own reference once the source is attached, so the creator's is released. The
  // callback returns G_SOURCE_REMOVE, so each source fires once.
  const auto attach = [](GSource* source, Source* what) {
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          const auto* s = static_cast<Source*>(data);
          s->trace->add(s->queue->onWorker() ? s->name : s->name + " elsewhere");
          return G_SOURCE_REMOVE;
        },
        what, nullptr);
    g_source_attach(source, g_main_context_get_thread_default());
    g_source_unref(source);
  };
  Trace trace;
  CoreQueue queue;
  Source idle{&trace, &queue, "idle source"};
  Source timeout{&trace, &queue, "timeout source"};
  // The idle source is attached during the first job and has to run before "next job", even if
  // that job is already waiting in the queue.
  queue.post([&] {
    attach(g_idle_source_new(), &idle);
    trace.add("job");
  });
  queue.post([&] { trace.add("next job"); });
  trace.waitFor("next job");
  // Nothing is posted after this one: only the main context can wake the worker for its source.
  queue.post([&] { attach(g_timeout_source_new(1), &timeout); });
  trace.waitFor("timeout source");
  EXPECT_EQ(trace.events, (std::vector<std::string>{"job", "idle source", "next job", "timeout source"}));
}

TEST(CoreQueue, FinishingRunsTheLastJobOnTheWorkerAndDropsTheRest) {
  Trace trace;
  {
    CoreQueue queue;
    // Not due for an hour, so finishing has to drop it instead of waiting for it.
    queue.postAfter(std::chrono::hours(1), 1, [&] { trace.add("never"); });
    // The final job runs on the worker although the test thread asks for it. Work posted after
    // this call is dropped.
    queue.finish([&] { trace.add(queue.onWorker() ? "last on worker" : "last elsewhere"); });
    queue.post([&] { trace.add("after finish"); });
  }
  // No waitFor() is needed: the queue's destructor at the end of the block returns only after the
  // last job has run.
  EXPECT_EQ(trace.events, std::vector<std::string>{"last on worker"});
}

TEST(CoreQueue, AQueueDestroyedFromItsOwnJobFinishesAfterThatJob) {
  Trace trace;
  auto* queue = new CoreQueue;
  // The pointer is captured by value, and after the delete the job uses only the trace. The last
  // job cannot overtake the running one, so "job went on" is recorded first.
  queue->post([&trace, queue] {
    queue->finish([&trace] { trace.add("last"); });
    delete queue; // does not wait for itself
    trace.add("job went on");
  });
  trace.waitFor("last");
  EXPECT_EQ(trace.events, (std::vector<std::string>{"job went on", "last"}));
}

// At exit a job may still be running and drop the last hold on another engine, whose queue then
// goes away while every queue is being finished. Run in a child process: finishing every queue
// here would stop those of later tests.
TEST(CoreQueue, FinishingEveryQueueWaitsForAJobThatDestroysAnotherQueue) {
  // The threadsafe style runs the test program anew for the child instead of continuing from a
  // bare fork, which matters because worker threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Success means that the child reaches exit code 0. A deadlock between finishAll() and the
  // destruction of the other queue would keep it from getting there. Resetting the owner
  // afterwards also covers destroying a queue that is already finished.
  EXPECT_EXIT(
      {
        auto* other = new CoreQueue;
        auto owner = std::make_unique<CoreQueue>();
        std::promise<void> started;
        owner->post([&started, other] {
          // Signals that the job is running, so finishAll() is not called before the owner's
          // worker is inside it.
          started.set_value();
          std::this_thread::sleep_for(std::chrono::milliseconds(100)); // finishAll is under way
          delete other;
        });
        started.get_future().wait();
        CoreQueue::finishAll();
        owner.reset();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

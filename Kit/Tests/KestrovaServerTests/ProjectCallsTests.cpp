// The rules of the project and list calls: paths, bodies, header and reply readings.
#include "KestrovaServer/JsonFields.h"
#include "KestrovaServer/ListReplies.h"
#include "KestrovaServer/ProjectCalls.h"
#include "KestrovaServer/ServerError.h"

#include <gtest/gtest.h>

#include <ostream>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace ProjectCalls;

namespace {

// Every answer is typed as JSON, even one holding plain file bytes, so what the readings below
// make of it comes from status and body.
Answer answer(int status, const QByteArray& body, QHash<QString, QString> headers = {}) {
  Answer a;
  a.status = status;
  a.body = body;
  a.type = QStringLiteral("application/json");
  a.headers = std::move(headers);
  return a;
}

// The code a reading ends with: the ServerError's code with its status, "DECODE" for a decoding
// failure, "" for success.
template <typename F>
QString failure(F&& run) {
  // An exception of any other type passes through and googletest reports the test as failed.
  try {
    run();
    return {};
  } catch (const ServerError& e) {
    // Code and status in one string, such as "NOT_FOUND 404", so one comparison checks both.
    return e.code() + QLatin1Char(' ') + QString::number(e.status());
  } catch (const DecodeError&) {
    return QStringLiteral("DECODE");
  }
}

} // namespace

TEST(ProjectCalls, PathRuleKeepsThePathSetAndTheSlash) {
  EXPECT_EQ(pathEscaped(QStringLiteral("a/b")), "a/b");
  EXPECT_EQ(pathEscaped(QStringLiteral("p-1._~!$&'()*+,;=:@")), "p-1._~!$&'()*+,;=:@");
  // A bare "?" or "#" would end the path and a bare "%" would read as the start of an escape.
  EXPECT_EQ(pathEscaped(QStringLiteral("a b?c#d%e")), "a%20b%3Fc%23d%25e");
  // Each UTF-8 byte is escaped: two syllables of three bytes give six escapes.
  EXPECT_EQ(pathEscaped(QStringLiteral("설계")), "%EC%84%A4%EA%B3%84");
}

TEST(ProjectCalls, HistoryAndUploadPaths) {
  EXPECT_EQ(historyPath(QStringLiteral("p1"), std::nullopt, 100, std::nullopt), "/projects/p1/history?limit=100");
  // Here the project id is a single segment, so its slash is escaped, while pathEscaped keeps
  // slashes.
  EXPECT_EQ(historyPath(QStringLiteral("a/b"), 40, 100, QStringLiteral("d 1")),
            "/projects/a%2Fb/history?limit=100&before=40&diagram=d%201");
  // The number is written as given, with no lower bound.
  EXPECT_EQ(historyPath(QStringLiteral("p1"), -2, 5, std::nullopt), "/projects/p1/history?limit=5&before=-2");
  // Letters outside ASCII stay as they are here and only the blank is escaped.
  EXPECT_EQ(uploadPath(QStringLiteral("쇼핑 몰.vpp"), std::nullopt), "/projects?fileName=쇼핑%20몰.vpp");
  // A name that is given but empty is still written; only nullopt leaves the key out.
  EXPECT_EQ(uploadPath(QStringLiteral("a.vpp"), QString()), "/projects?fileName=a.vpp&name=");
  // Unescaped, "&" would start another parameter.
  EXPECT_EQ(uploadPath(QStringLiteral("a&b.vpp"), QStringLiteral("x=y")), "/projects?fileName=a%26b.vpp&name=x%3Dy");
}

TEST(ProjectCalls, BodiesCarryOnlyWhatIsGiven) {
  // An empty note is left out, unlike the empty name in uploadPath. Comparing parsed JSON keeps
  // the order of keys out of it.
  EXPECT_EQ(nlohmann::json::parse(versionBody(7, QStringLiteral("첫 판"), QString()).toStdString()),
            nlohmann::json({{"revision", 7}, {"name", "첫 판"}}));
  EXPECT_EQ(nlohmann::json::parse(versionBody(7, QStringLiteral("v"), QStringLiteral("n")).toStdString()),
            nlohmann::json({{"revision", 7}, {"name", "v"}, {"note", "n"}}));
  EXPECT_EQ(versionBody(7, QStringLiteral("v"), std::nullopt).count(' '), 0);
  EXPECT_EQ(settingsBody(std::nullopt, std::nullopt, std::nullopt), "{}");
  // false is a value to send; only nullopt means not given.
  EXPECT_EQ(settingsBody(std::nullopt, false, std::nullopt), R"({"notifyMail":false})");
  EXPECT_EQ(settingsBody(30, true, QStringLiteral("en")), R"({"trashDays":30,"notifyMail":true,"lang":"en"})");
}

TEST(ProjectCalls, RevisionAndAccessHeaders) {
  // The whole text must be an optional sign and ASCII digits that fit 64 bits. Anything else gives
  // 0 and is not clamped: one past the maximum is 0. So 0 can also mean that there was no usable
  // header.
  const std::pair<std::optional<const char*>, qint64> revisions[] = {
      {std::nullopt, 0}, {"", 0}, {"+7", 7}, {"-7", -7}, {"7 ", 0}, {" 7", 0}, {"7a", 0}, {"+", 0},
      {"9223372036854775807", 9223372036854775807LL}, {"9223372036854775808", 0},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()}, {"-9223372036854775809", 0}, {"٣", 0},
  };
  for (const auto& [text, value] : revisions) {
    EXPECT_EQ(revisionOf(text ? std::optional(QString::fromUtf8(*text)) : std::nullopt), value) << text.value_or("none");
  }
  // Runs of blanks give no empty entries, and capitals are kept.
  EXPECT_EQ(accessOf(QStringLiteral(" edit  saveOwner ")), QStringList({"edit", "saveOwner"}));
  EXPECT_EQ(accessOf(std::nullopt), QStringList());
  EXPECT_EQ(accessOf(QStringLiteral("")), QStringList());
}

TEST(ProjectCalls, FileDataAndIdReadings) {
  // The body is returned as it is, although it is not JSON.
  EXPECT_EQ(readFile(answer(200, "file bytes")), "file bytes");
  EXPECT_EQ(failure([] { readFile(answer(404, R"({"ok":false,"error":{"code":"NOT_FOUND","message":"m"}})")); }),
            "NOT_FOUND 404");
  EXPECT_EQ(failure([] { readFile(answer(500, "no json")); }), "BAD_ANSWER 500");
  // A body that says ok does not help: with 201 it is neither a file nor an error the server
  // named.
  EXPECT_EQ(failure([] { readFile(answer(201, R"({"ok":true,"data":1})")); }), "BAD_ANSWER 201");

  // The result is JSON text, so a string keeps its quotes.
  EXPECT_EQ(readData(answer(200, R"({"ok":true,"data":"x"})")), R"("x")");
  EXPECT_EQ(readData(answer(200, R"({"ok":true})")), "null");
  // Parsed and written again, not cut out of the body: the blank is gone and the keys are sorted.
  EXPECT_EQ(readData(answer(200, R"({"ok":true,"data":{"revision":2, "change":{}}})")), R"({"change":{},"revision":2})");
  EXPECT_EQ(failure([] { readData(answer(409, R"({"ok":false,"error":{"code":"EDIT_REFUSED"}})")); }), "EDIT_REFUSED 409");

  EXPECT_EQ(readId(answer(200, R"({"ok":true,"data":{"projectId":"p1","name":"가게"}})"), 200, QStringLiteral("a.vpp")),
            (UploadedProject{QStringLiteral("p1"), QStringLiteral("가게")}));
  // A name that is not a string is no failure; the file name passed in takes its place.
  EXPECT_EQ(readId(answer(200, R"({"ok":true,"data":{"projectId":"p1","name":3}})"), 200, QStringLiteral("a.vpp")).name,
            "a.vpp");
  EXPECT_EQ(failure([] { readId(answer(201, R"({"ok":true,"data":{"projectId":1}})"), 201, {}); }), "BAD_ANSWER 201");
  // The answer's status is 200 but the error says 0, so the error carries the status argument.
  EXPECT_EQ(failure([] { readId(answer(200, R"({"ok":true,"data":[]})"), 0, {}); }), "BAD_ANSWER 0");
}

TEST(ListReplies, EveryKeyRequiredOthersIgnored) {
  using json = nlohmann::json;
  // purgeOn is missing.
  EXPECT_EQ(failure([] { Thrown::fromJson(json{{"days", 30}}); }), "DECODE");
  EXPECT_EQ(Thrown::fromJson(json{{"days", 30}, {"purgeOn", "2025-01-01T00:00:00Z"}, {"x", 1}}).days, 30);
  EXPECT_EQ(failure([] { TrashList::fromJson(json{{"items", json::array()}}); }), "DECODE");
  EXPECT_EQ(TrashList::fromJson(json{{"days", 7}, {"items", json::array()}}).days, 7);
  // A number written as a string is not converted.
  EXPECT_EQ(failure([] { Emptied::fromJson(json{{"deleted", "1"}}); }), "DECODE");
  // The inner braces make a JSON array, because their elements are strings and not key and value
  // pairs.
  EXPECT_EQ(Tagged::fromJson(json{{"tags", {"a", "b"}}}).tags, QStringList({"a", "b"}));
  // null does not count as an empty list.
  EXPECT_EQ(failure([] { Tagged::fromJson(json{{"tags", nullptr}}); }), "DECODE");
  EXPECT_EQ(failure([] { Versions::fromJson(json::object()); }), "DECODE");
  // An empty list is valid; only a missing key is a failure.
  EXPECT_TRUE(RecentList::fromJson(json{{"items", json::array()}}).items.empty());
}

// The assistant's job polling against a scripted HTTP peer on loopback that checks each request's
// seal and seals its replies as the server does.
#include "KestrovaServer/KestrovaClient.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include "TestLoop.h"
#include "../../../tests/Await.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>
#include <thread>

// GoogleTest finds this by argument-dependent lookup, which searches the namespace of QString, the
// global one. Inside the unnamed namespace below it would not be found, and failures would not
// print the text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using json = nlohmann::json;
using Progress = KestrovaClient::AiProgress;

// Client and peer share this one key: the client gets it as Base64, the peer uses the raw bytes.
// If the two differed, every request would be recorded as "BAD SEAL".
const QByteArray key(32, '\x09');
const std::string keyBytes = key.toStdString();

// One scripted answer: an envelope text sealed with the given status, an unsealed body, or the
// connection dropped without a reply.
struct Reply {
  int status = 200;
  QByteArray body;
  // When false the body goes out as it stands, with a plain JSON content type, as from a proxy
  // that does not know the key.
  bool sealed = true;
  // Wins over the other fields: the socket is aborted before status or body are looked at.
  bool drop = false;
};

Reply ok(const json& data, int status = 200) { return {status, QByteArray::fromStdString(json{{"ok", true}, {"data", data}}.dump())}; }
Reply raw(const char* envelope) { return {200, QByteArray(envelope)}; }
// replyFrom is a json value and not an int, so that tests can also send fractions and numbers out
// of range.
Reply running(const json& replyFrom, const char* reply) { return ok({{"status", "running"}, {"replyFrom", replyFrom}, {"reply", reply}}); }
Reply done(const json& answer = {{"reply", "the whole answer"}}) { return ok({{"status", "done"}, {"answer", answer}}); }
Reply dropped() { return {0, {}, true, true}; }
Reply created(const char* jobId = "j1") { return ok({{"jobId", jobId}}); }

// An HTTP/1.1 peer on 127.0.0.1 that answers each request with the next scripted reply and
// closes the connection. Requests whose seal does not check are recorded with "BAD SEAL".
class SealedPeer {
public:
  struct Request {
    QByteArray method;
    QByteArray target;
    // Empty when the seal did not open.
    QByteArray body; // opened
  };

  SealedPeer() {
    TestLoop::app();
    // Port 0 lets the system pick a free port, so runs side by side do not collide; base() reads
    // back the port chosen.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // One newConnection signal can stand for several waiting connections, so the queue is
      // emptied each time.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  // Appends, so a test can build its script in several calls.
  void script(std::initializer_list<Reply> replies) { replies_.insert(replies_.end(), replies); }
  const std::vector<Request>& requests() const { return requests_; }
  // Method and target joined as "GET /path?query", in order of arrival; a request Qt sent twice
  // appears once.
  QList<QByteArray> targets() const {
    QList<QByteArray> out;
    for (const Request& r : requests_) out.append(r.method + ' ' + r.target);
    return out;
  }
  // Called with each request as it arrives.
  std::function<void(const Request&)> onRequest;

private:
  // Runs on each readyRead and may see only part of a request. Bytes gather per socket until the
  // blank line and Content-Length bytes after it are there; until then it returns and waits for
  // the next signal.
  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    QList<QByteArray> lines = buffer.left(end).split('\n');
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A request without the header, such as a GET, counts as having no body.
    const qsizetype length = headers.value("content-length", "0").toLongLong();
    if (buffer.size() < end + 4 + length) return;
    const QList<QByteArray> first = lines[0].trimmed().split(' ');
    // value() gives an empty array for a missing part where an index would be out of range. The
    // body is copied out here because the removal below ends the life of what `buffer` refers to.
    Request request{first.value(0), first.value(1), buffer.mid(end + 4, length)};
    buffers_.remove(socket);

    // The seal must check, as the server checks it; the reply is bound to its nonce.
    const auto seal = Wire::parseSeal(headers.value("x-kestrova-seal").toStdString());
    std::optional<std::string> opened;
    if (seal) {
      // Method and target are part of the authenticated data, so a box sealed for one path does
      // not open for another.
      const std::string aad = Wire::requestAad(request.method.toStdString(), request.target.toStdString(), seal->t, seal->n, seal->c);
      // The sealed box comes either as Base64 in the seal's m field or, without that field, as the
      // request body itself.
      const auto box = seal->m ? Wire::unbase64(*seal->m) : std::optional(request.body.toStdString());
      if (box) opened = Wire::open(keyBytes, *box, aad);
    }
    // A bad seal is recorded and still answered, so it shows up as a wrong method in the test's
    // list of targets and not as a hang.
    if (!opened) request.method = "BAD SEAL";
    request.body = QByteArray::fromStdString(opened.value_or(""));

    // Qt's network layer sends a request again on its own when the connection closes before the
    // reply; the copy carries the same nonce and gets the same answer, as one request.
    const std::string nonce = seal ? seal->n : std::string();
    Reply reply;
    // Requests without a readable seal have no nonce and are not taken for copies of one another.
    if (const auto again = answered_.find(nonce); !nonce.empty() && again != answered_.end()) {
      reply = again->second;
    } else {
      requests_.push_back(request);
      // Runs before the reply goes out, and not for a copy Qt sends again, so a test sees each
      // request once.
      if (onRequest) onRequest(request);
      // A poll beyond the script gets an unsealed 599 and leaves a visible trace in the requests,
      // where waiting would block the test.
      reply = replies_.empty() ? Reply{599, "script ended", false} : replies_.front();
      if (!replies_.empty()) replies_.pop_front();
      // Dropped replies are remembered too. Otherwise the copy Qt sends after a drop would use up
      // the next scripted reply, and the retry counts in the tests would no longer fit.
      answered_[nonce] = reply;
    }
    if (reply.drop) {
      socket->abort();
      return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nConnection: close\r\n";
    QByteArray body = reply.body;
    if (reply.sealed && seal) {
      // The reply is tied to the request's nonce, its status and its inner content type, so it
      // opens only as the answer to this request with this status.
      const std::string aad = Wire::replyAad(seal->n, reply.status, "application/json", "", "");
      body = QByteArray::fromStdString(Wire::seal(keyBytes, body.toStdString(), aad));
      // The outer type names the sealed format; the type of the JSON inside travels in its own
      // header and has to match the one sealed above.
      head += "Content-Type: application/vnd.kestrova.sealed\r\nX-Kestrova-Seal: v1\r\nX-Kestrova-Type: application/json\r\n";
    } else {
      head += "Content-Type: application/json\r\n";
    }
    // Counted after sealing, since the sealed body differs in length from the plain one.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
    // Closes only once the pending bytes are written, unlike abort() above, which discards them.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::deque<Reply> replies_;
  std::vector<Request> requests_;
  std::map<std::string, Reply> answered_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

// One client wired to its own peer, with the reports it made. Order matters: members are built as
// declared, and the client needs the peer's port and the network manager, so both must stand
// before it; they are also destroyed after it.
struct ChatRun {
  SealedPeer peer;
  QNetworkAccessManager network;
  KestrovaClient client{{peer.base(), QStringLiteral("tok"), QString::fromLatin1(key.toBase64()), 0, {"m1", "a@b.c", "A", "MEMBER"}},
                        &network};
  std::vector<Progress> reports;

  // Runs the chat to its end on the test's event loop and collects each report. The pause of 1 ms
  // keeps five retries in a row fast; a test that needs a long pause passes its own.
  json chat(json body = {{"messages", json::array()}}, std::stop_token stop = {},
            std::chrono::milliseconds pause = std::chrono::milliseconds(1)) {
    return await(client.aiChat(
        std::move(body),
        [this](Progress p) -> QCoro::Task<void> {
          reports.push_back(std::move(p));
          co_return;
        },
        std::move(stop), pause));
  }
  QStringList replies() const {
    QStringList out;
    for (const Progress& p : reports) out.append(p.reply);
    return out;
  }
  // Drops the first request, the one that creates the job, so it needs at least one request to
  // have arrived.
  QList<QByteArray> polls() const {
    QList<QByteArray> out = peer.targets();
    out.removeFirst();
    return out;
  }
};

// The code and status of the ServerError a run ends with, "" when it succeeds.
QString failure(ChatRun& run) {
  try {
    run.chat();
    return {};
  } catch (const ServerError& e) {
    return e.code() + QLatin1Char(' ') + QString::number(e.status());
  }
}

} // namespace

TEST(AiChat, ADoneJobOnTheFirstPollReturnsItsAnswerWithoutAReport) {
  // An object comes back whole, with fields such as model and turn; null or a string comes back as
  // an empty object, not as an error.
  const struct {
    json answer;
    json expected;
  } cases[] = {
      {{{"reply", "안녕하세요"}, {"model", "m"}, {"turn", 3}}, {{"reply", "안녕하세요"}, {"model", "m"}, {"turn", 3}}},
      {nullptr, json::object()},
      {"text", json::object()},
  };
  for (const auto& c : cases) {
    ChatRun run;
    run.peer.script({created(), done(c.answer)});
    EXPECT_EQ(run.chat({{"provider", "p"}, {"messages", {{{"role", "user"}, {"text", "hi"}}}}}), c.expected);
    EXPECT_TRUE(run.reports.empty());
    EXPECT_EQ(run.peer.targets(), QList<QByteArray>({"POST /api/v1/ai/chat/jobs", "GET /api/v1/ai/chat/jobs/j1?have=0&wait=1500"}));
    // The opened body equals what the caller passed, so the client adds nothing to it.
    EXPECT_EQ(json::parse(run.peer.requests().front().body.toStdString()),
              json({{"provider", "p"}, {"messages", {{{"role", "user"}, {"text", "hi"}}}}}));
  }
}

TEST(AiChat, MergesEachFragmentFromReplyFrom) {
  ChatRun run;
  // Each fragment cuts the held text at replyFrom and is put on the end. From "Hello world", 0
  // gives "Hi" and -3 gives "X"; 99 is held to the length 1 and gives "XY"; 1.7 becomes 1, which
  // keeps "X" and gives "XZ".
  run.peer.script({
      created(),
      ok({{"status", "running"}, {"phase", "thinking"}, {"seconds", 1}}),
      ok({{"status", "running"}, {"replyFrom", 0}, {"reply", "Hello"}, {"phase", "writing"}, {"seconds", 2.9}, {"chars", 5}}),
      running(5, " world"), // replyFrom = have: appended
      running(0, "Hi"),     // from the start: replaces
      running(-3, "X"),     // below 0 counts as 0
      running(99, "Y"),     // past have counts as have
      running(1.7, "Z"),    // the fraction is dropped
      ok({{"replyFrom", "1"}, {"reply", 5}, {"phase", "Writing"}}), // no numbers, no text: all gone
      done(),
  });
  EXPECT_EQ(run.chat(), json({{"reply", "the whole answer"}}));
  EXPECT_EQ(run.replies(), QStringList({"", "Hello", "Hello world", "Hi", "X", "XY", "XZ", ""}));
  EXPECT_EQ(run.reports[0], (Progress{false, 1, 0, ""}));
  // The first field is true only for the phase "writing", spelled exactly so: "Writing" gives
  // false in the last report. Seconds lose their fraction, 2.9 to 2.
  EXPECT_EQ(run.reports[1], (Progress{true, 2, 5, "Hello"}));
  EXPECT_EQ(run.reports[7], (Progress{false, 0, 0, ""}));
  QList<QByteArray> expected;
  // Nine polls for eight reports, since the final done is not reported. Each have is the length of
  // the text held when the poll was sent: "Hello" 5, "Hello world" 11, "Hi" 2, "X" 1.
  for (int have : {0, 0, 5, 11, 2, 1, 2, 2, 0}) expected.append("GET /api/v1/ai/chat/jobs/j1?have=" + QByteArray::number(have) + "&wait=1500");
  EXPECT_EQ(run.polls(), expected);
}

TEST(AiChat, HoldsTheReplyAsUtf16CodeUnits) {
  ChatRun run;
  run.peer.script({
      created(),
      running(0, "é😀"),
      raw(R"({"ok":true,"data":{"status":"running","replyFrom":3,"reply":"a\ud83d"}})"), // a pair split after its first half
      raw(R"({"ok":true,"data":{"status":"running","replyFrom":5,"reply":"\ude00b"}})"),
      raw(R"({"ok":true,"data":{"status":"running","replyFrom":7,"reply":"\ude00"}})"), // a second half alone
      done(),
  });
  run.chat();
  EXPECT_EQ(run.replies(), QStringList({QStringLiteral("é😀"), QStringLiteral("é😀a\uFFFD"), QStringLiteral("é😀a😀b"),
                                        QStringLiteral("é😀a😀b\uFFFD")}));
  QList<QByteArray> haves;
  for (const QByteArray& poll : run.polls()) haves.append(poll.mid(poll.indexOf("have=")));
  // Counted in UTF-16 units: "é😀" is 1 + 2 = 3, "a" and a half pair make 5, the other half and "b"
  // make 7, the last lone half 8. Counting characters or bytes would ask for the wrong position.
  EXPECT_EQ(haves, QList<QByteArray>({"have=0&wait=1500", "have=3&wait=1500", "have=5&wait=1500", "have=7&wait=1500",
                                      "have=8&wait=1500"}));
}

TEST(AiChat, RetriesOnlyTransientPollFailuresFiveTimesInARow) {
  // A running reply of one character: it sets the failure count back to zero and moves have from 0
  // to 1.
  const Reply good = running(0, "a");
  const Reply notFound{404, "not found"};
  const Reply gateway{502, "bad gateway"};
  // Retried are lost connections and a 502 without a readable error. An error code ends the run
  // even with status 503, as do a 404 and an unsealed 200. Six polls with no success mean the
  // first try and five retries. The strings in haves hold one digit per poll: in the third case
  // six are sent with 0, the good one included, and six more with 1.
  const struct {
    const char* name;
    std::vector<Reply> polls;
    const char* failure;
    const char* haves; // the have of every poll sent
  } cases[] = {
      {"five network failures, then a good poll", {dropped(), dropped(), dropped(), dropped(), dropped(), done()}, "", "000000"},
      {"six network failures", {dropped(), dropped(), dropped(), dropped(), dropped(), dropped(), done()}, "NETWORK 0", "000000"},
      {"a good poll starts the count again",
       {dropped(), dropped(), dropped(), dropped(), dropped(), good, dropped(), dropped(), dropped(), dropped(), dropped(), done()},
       "",
       "000000111111"},
      {"a bad answer of 502", {gateway, done()}, "", "00"},
      {"a bad answer of 404", {notFound, done()}, "BAD_ANSWER 404", "0"},
      {"a server error code", {raw(R"({"ok":false,"error":{"code":"JOB_FAILED","message":"m"}})"), done()}, "JOB_FAILED 200", "0"},
      {"a server error code with 503", {{503, R"({"error":{"code":"BUSY"}})"}, done()}, "BUSY 503", "0"},
      {"an unsealed reply", {{200, R"({"ok":true,"data":{"status":"done"}})", false}, done()}, "TAMPERED 0", "0"},
      {"a proxy's unsealed 502", {{502, "<html>Bad Gateway</html>", false}, done()}, "", "00"},
      {"an unsealed 401 of a session the server lost",
       {{401, R"({"ok":false,"error":{"code":"AUTH_REQUIRED","message":"m"}})", false}, done()}, "AUTH_REQUIRED 401", "0"},
  };
  for (const auto& c : cases) {
    ChatRun run;
    run.peer.script({created()});
    // Failing cases still have done() left in the script, so a retry too many would succeed and
    // show up as an empty failure.
    for (const Reply& r : c.polls) run.peer.script({r});
    EXPECT_EQ(failure(run), c.failure) << c.name;
    QByteArray haves;
    // Takes a single digit, which is enough while the held reply stays shorter than ten.
    for (const QByteArray& poll : run.polls()) haves += poll.mid(poll.indexOf("have=") + 5, 1);
    EXPECT_EQ(haves, c.haves) << c.name;
  }
}

TEST(AiChat, CreatesTheJobOnceAndNeedsAStringJobId) {
  // Creating is not repeated, not even after a dropped connection or a 502 that a poll would
  // retry, since a repeat could start a second job. An answer without a string jobId is reported
  // with status 200, although two of these replies carry 201.
  const struct {
    const char* name;
    Reply create;
    const char* failure;
  } cases[] = {
      {"network failure", dropped(), "NETWORK 0"},
      {"bad answer of 502", {502, "busy"}, "BAD_ANSWER 502"},
      {"error envelope", {429, R"({"error":{"code":"TOO_MANY_JOBS","message":"m"}})"}, "TOO_MANY_JOBS 429"},
      {"empty data", ok(json::object(), 201), "BAD_ANSWER 200"},
      {"numeric job id", ok({{"jobId", 7}}, 201), "BAD_ANSWER 200"},
      {"data not an object", ok("j1"), "BAD_ANSWER 200"},
  };
  for (const auto& c : cases) {
    ChatRun run;
    // The spare done() would answer a second request, which the count of requests below would then
    // show.
    run.peer.script({c.create, done()});
    EXPECT_EQ(failure(run), c.failure) << c.name;
    EXPECT_EQ(run.peer.requests().size(), 1u) << c.name;
  }

  ChatRun run;
  // The byte 0xff is not valid UTF-8, so turning the body into text throws before anything is
  // sent.
  EXPECT_THROW(run.chat({{"text", "\xff"}}), json::type_error);
  EXPECT_TRUE(run.peer.requests().empty());
}

TEST(AiChat, EscapesTheJobIdKeepingOnlyLettersMarksAndDigits) {
  // A slash, question mark or hash in the id has to stay escaped up to the peer, or it would split
  // the path or start the query. The percent sign becomes %25, so the id is not decoded into
  // something else. Hangul letters pass escaped() unchanged and turn into UTF-8 percent codes only
  // on the wire.
  const struct {
    const char* id;
    const char* escaped;
    const char* sent; // as the URL layer writes it: escaped unreserved characters come back
  } cases[] = {
      {"a-b", "a%2Db", "a-b"},
      {"j_1.x~", "j%5F1%2Ex%7E", "j_1.x~"},
      {"설계 1", "설계%201", "%EC%84%A4%EA%B3%84%201"},
      {"a/b?c#d%", "a%2Fb%3Fc%23d%25", "a%2Fb%3Fc%23d%25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KestrovaClient::escaped(QString::fromUtf8(c.id), {}), QString::fromUtf8(c.escaped));
    ChatRun run;
    run.peer.script({created(c.id), done()});
    run.chat();
    ASSERT_EQ(run.polls().size(), 1);
    EXPECT_EQ(run.polls()[0], "GET /api/v1/ai/chat/jobs/" + QByteArray(c.sent) + "?have=0&wait=1500") << c.id;
  }
}

TEST(AiChat, AwaitsEachReportBeforeTheNextPoll) {
  ChatRun run;
  QStringList log;
  // Logs the creating request as well, which is why the expected list starts with two polls.
  run.peer.onRequest = [&](const SealedPeer::Request&) { log.append(QStringLiteral("poll")); };
  run.peer.script({created(), running(0, "a"), running(1, "b"), done()});
  await(run.client.aiChat({}, [&](Progress p) -> QCoro::Task<void> {
    log.append(QStringLiteral("report ") + p.reply);
    QTimer timer;
    // Suspends the handler for real. A client that did not wait for it would send the next poll in
    // these 30 ms, and "poll" would land between "report" and "handled".
    timer.start(30);
    co_await timer;
    log.append(QStringLiteral("handled"));
  }));
  EXPECT_EQ(log, QStringList({"poll", "poll", "report a", "handled", "poll", "report ab", "handled", "poll"}));
}

TEST(AiChat, StopsWhenAskedAfterTheJobIsMade) {
  {
    // Asked before the call: the job is still made, nothing is polled.
    ChatRun run;
    run.peer.script({created(), done()});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(run.chat({}, stop.get_token()), KestrovaClient::Cancelled);
    // The single request is the creating one; the scripted done() is left unused.
    EXPECT_EQ(run.peer.requests().size(), 1u);
  }
  {
    // Asked while a report is handled: no further poll.
    ChatRun run;
    run.peer.script({created(), running(0, "a"), done()});
    std::stop_source stop;
    // The stop is asked for inside the handler, so the client has to look at the token again after
    // the handler returns and before it polls.
    EXPECT_THROW(await(run.client.aiChat({}, [&](Progress) -> QCoro::Task<void> {
                   stop.request_stop();
                   co_return;
                 }, stop.get_token())),
                 KestrovaClient::Cancelled);
    EXPECT_EQ(run.polls().size(), 1);
  }
  {
    // Asked from another thread during a retry pause: the pause ends at once.
    ChatRun run;
    run.peer.script({created(), dropped(), done()});
    std::stop_source stop;
    std::thread asker;
    run.peer.onRequest = [&](const SealedPeer::Request& r) {
      // Only a GET starts the thread, so the job is made first. There must be just one: assigning
      // to a thread that is still joinable ends the program. A copy sent again by Qt does not
      // reach onRequest.
      if (r.method == "GET") asker = std::thread([&] { stop.request_stop(); });
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(run.chat({}, stop.get_token(), std::chrono::minutes(2)), KestrovaClient::Cancelled);
    // The limit of one minute is half the pause of two, which leaves slow machines room and still
    // tells an ended pause from one that ran out.
    EXPECT_LT(clock.elapsed(), 60000); // far below the pause: it did not run out
    // Needed before the scope ends: destroying a joinable thread terminates the program, and the
    // thread uses `stop` by reference.
    asker.join();
    EXPECT_EQ(run.polls().size(), 1);
  }
}

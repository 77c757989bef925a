/*
 * Carries a bench from a started process to timed changes. startServer() gives the port, signUp()
 * turns the files in that server's data folder into SessionKeys, and sealedCall() and LiveReader
 * use those keys for requests and live frames. Seal times come from the wall clock corrected by
 * the keys' offset, while arrivals are noted on the steady clock, so the two must not be mixed.
 * Failures go to die() instead of being returned, except that sealedCall() hands back the status
 * and Arrivals::reach() reports a missed deadline.
 */
#pragma once
// What the server benches share: a real kestrova-server process on a free loopback port, its
// first member signed up, sealed requests as the client sends them, and live sockets that note
// when each change arrives.
#include "LoopbackClient.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/Frame.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include "Model.h"
#include "ModelBuilder.h"
#include "NativeSql.h"
#include "Session.h"

#include <boost/beast/websocket.hpp>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace benchserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
namespace fs = std::filesystem;
using benchloop::Connection;
using benchloop::die;
using benchloop::postOpen;

// Wall-clock milliseconds since the epoch, with microseconds as the fraction: 1,500 microseconds
// give 1.5. It can jump when the system clock is set, so durations are taken from steady_clock
// instead.
inline double nowMs() {
  using namespace std::chrono;
  return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// A file that cannot be opened reads as an empty string, without an error.
inline std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A plain handle: it does not stop the process when it goes away, so whoever starts a server must
// also signal it and wait for it. A pid of -1 must not reach kill(), where it means every process
// the caller may signal.
struct Server {
  pid_t pid = -1;
  int port = 0;
};

// extra: further options, such as the shared store of several processes.
inline Server startServer(const std::string& binary, const fs::path& data, const std::vector<std::string>& extra = {}) {
  int out[2];
  if (pipe(out) != 0) die("pipe");
  Server s;
  // If fork fails, pid stays -1 and no child holds the pipe, so the first read below meets end of
  // file and dies.
  s.pid = fork();
  if (s.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // Every live socket of the fan-out bench belongs to the one bench member.
    // Live database reads go to the bench's own test PostgreSQL on loopback.
    std::vector<std::string> args{binary, "--data", data.string(), "--listen", "127.0.0.1:0", "--sockets-per-member",
                                  "64", "--db-fetch-allow", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until execv; the
    // null pointer marks the end of the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and buffered output copied
    // from the parent, and the closing pipe tells the parent that the start failed.
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[256];
  // The server is told to listen on port 0, which lets the system pick a free one, so the real
  // port is known only from this line of its output.
  const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
  std::smatch m;
  while (!std::regex_search(text, m, listening)) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) die("the server did not start");
    text.append(buf, std::size_t(n));
  }
  s.port = std::stoi(m[1]);
  return s;
}

struct SessionKeys {
  std::string token;
  std::string key;
  // Server time minus local time, in milliseconds; added to nowMs() it gives the server's time.
  double offset = 0;
};

// Needs a running server on a fresh data folder: the invite code is read from a file there, and
// the six-digit number from the outbox after the code request has been answered.
inline SessionKeys signUp(int port, const fs::path& data) {
  Connection c(port);
  std::string code = readFile(data / "conf" / "kestrova" / "bootstrap-invite.txt");
  while (!code.empty() && code.back() == '\n') code.pop_back();
  const auto sent = postOpen(c, "/auth/signup/code", {{"inviteCode", code}, {"email", "bench@example.com"}});
  std::string number;
  for (const auto& entry : fs::directory_iterator(data / "outbox")) {
    std::smatch m;
    const std::string text = readFile(entry.path());
    // The match points into text, so the digits are copied while text is still alive.
    if (std::regex_search(text, m, std::regex("(\\d{6})"))) number = m[1];
  }
  // The pair must outlive the request: the server gets the public half, and the private half is
  // combined with the server's key and salt from the reply.
  const Wire::KeyPair pair = Wire::KeyPair::generate();
  const auto reply = postOpen(c, "/auth/signup",
                              {{"verifyId", sent.at("verifyId")}, {"number", number}, {"name", "bench"},
                               {"password", "bench password 1"}, {"client", "BENCH"},
                               {"clientKey", Wire::base64(pair.publicKey())}});
  const auto& seal = reply.at("seal");
  SessionKeys keys;
  keys.token = reply.at("token").get<std::string>();
  keys.key = Wire::sessionKey(pair.agree(*Wire::unbase64(seal.at("serverKey").get<std::string>())),
                              *Wire::unbase64(seal.at("salt").get<std::string>()));
  keys.offset = seal.at("serverTime").get<double>() - nowMs();
  return keys;
}

// Holds a reply after opening: body is the plain text inside the seal.
struct Sealed {
  int status = 0;
  std::string body;
};

// One sealed request as the client sends it; the reply's seal is checked.
inline Sealed sealedCall(Connection& c, const SessionKeys& keys, http::verb method, const std::string& path,
                  const std::optional<std::string>& body = std::nullopt,
                  const std::string& type = "application/json") {
  const std::string target = "/api/v1" + path;
  Wire::SealFields f;
  f.t = Wire::timeValue(nowMs(), keys.offset);
  f.n = Wire::makeNonce();
  f.c = body ? type : "";
  // The seal covers method, full target, time, nonce and inner content type, so target must be the
  // very string the request is sent with.
  const std::string aad = Wire::requestAad(std::string(http::to_string(method)), target, f.t, f.n, f.c);
  http::request<http::string_body> req{method, target, 11};
  req.set(http::field::authorization, "Bearer " + keys.token);
  if (body) {
    req.set(http::field::content_type, std::string(Wire::sealedType));
    req.body() = Wire::seal(keys.key, *body, aad);
  } else {
    // Without a body an empty text is sealed and travels in the header, so a GET is bound to the
    // key and its fields too. This must happen before formatSeal() writes the header.
    f.m = Wire::base64(Wire::seal(keys.key, {}, aad));
  }
  req.set(Wire::sealHeader.data(), Wire::formatSeal(f));
  const auto res = c.send(req);
  const auto opened = Wire::open(keys.key, res.body(),
                                 Wire::replyAad(f.n, res.result_int(), std::string(res[Wire::typeHeader.data()]),
                                                std::string(res[Wire::revisionHeader.data()]),
                                                std::string(res[Wire::accessHeader.data()])));
  if (!opened) die("a reply did not open: " + path);
  // A refusal that opens properly is returned like a success; callers check the status or use
  // dataOf().
  return {int(res.result_int()), *opened};
}

inline nlohmann::json dataOf(const Sealed& reply, const std::string& what) {
  const auto env = Wire::readEnvelope(reply.body);
  if (env.kind != Wire::EnvelopeReading::Kind::data) die(what + " failed: " + reply.body);
  return env.data;
}

// Leaves out shapes that have a "from" field. Callers pick boxes by n % boxes.size(), so the
// diagram needs at least one box.
inline std::vector<std::string> shapesOf(const kestrova::Model& m, const std::string& diagram) {
  const auto& ids = m.shapes.with("diagram", diagram);
  std::vector<std::string> boxes;
  for (const std::string& id : ids)
    if (!m.shapes.find(id)->contains("from")) boxes.push_back(id);
  return boxes;
}

// A project file opened in the native core, with its first ER diagram and that diagram's boxes:
// what the editing benches move.
struct BenchProject {
  kestrova::Session session;
  std::string diagram;
  std::vector<std::string> boxes;

  BenchProject(const std::vector<uint8_t>& bytes, const std::string& fileName) {
    kestrova::NativeSqlDb db(bytes);
    session.open(db, fileName);
    diagram = kestrova::erDiagram(session.model());
    boxes = shapesOf(session.model(), diagram);
  }
};

// p runs from 0 to 1. Of 4,000 values, 0.5 takes index 2,000; p = 1 would give 4,000 and is held
// to the last index, 3,999.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) die("no figures to take a percentile of");
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(double(values.size()) * p))];
}

// Changes counted as they reach the sockets; the editor sleeps until the count it waits for, so
// that it takes no processor from the readers and the server meanwhile.
struct Arrivals {
  std::mutex mutex;
  std::condition_variable grew;
  // A running total over all sockets, guarded by mutex and not reset between edits.
  long long count = 0;

  void add() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    grew.notify_all();
  }
  // The condition is checked before sleeping, so changes that came in earlier are not missed.
  // Returns false if the count is still short at the deadline.
  bool reach(long long wanted, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    return grew.wait_until(lock, deadline, [&] { return count >= wanted; });
  }
};

// One live socket on its own thread: reads every frame, opens it at its position and notes when
// each change arrived.
struct LiveReader {
  asio::io_context ioc;
  beast::websocket::stream<tcp::socket> ws{ioc};
  // Filled by the reader thread without a lock, so read it only after joining thread.
  std::vector<std::pair<std::int64_t, std::chrono::steady_clock::time_point>> arrivals;
  std::thread thread;

  // Connects and completes the handshake on the caller's thread; frames that come in before
  // start() wait unread in the connection.
  LiveReader(int port, const SessionKeys& keys, const std::string& projectId) {
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    ws.next_layer().set_option(tcp::no_delay(true));
    const std::string cookie = "kv_session=" + keys.token;
    ws.set_option(beast::websocket::stream_base::decorator(
        [cookie](beast::websocket::request_type& req) { req.set(http::field::cookie, cookie); }));
    ws.handshake("127.0.0.1", "/api/live/" + projectId + "?client=bench");
  }

  // The thread keeps this, keys and arrived by reference, so all three must outlive it and the
  // reader must not move. It ends at the first change whose revision is lastRevision or later.
  void start(const SessionKeys& keys, std::int64_t lastRevision, Arrivals& arrived) {
    thread = std::thread([this, &keys, lastRevision, &arrived] {
      beast::flat_buffer buffer;
      // seq counts frames of any kind, since a frame opens only at its own position; leaving out
      // those that are not changes would make the next one fail.
      for (std::int64_t seq = 0;; ++seq) {
        beast::error_code ec;
        ws.read(buffer, ec);
        if (ec) die("a live socket ended: " + ec.message());
        const auto at = std::chrono::steady_clock::now();
        const auto message = Wire::openFrame(keys.key, "live", Wire::fromServer, seq, beast::buffers_to_string(buffer.data()));
        // read() appends to the buffer, so without this the next frame would be joined to the old
        // one.
        buffer.consume(buffer.size());
        if (!message) die("a live frame did not open");
        if (message->value("t", "") != "change") continue;
        const std::int64_t revision = message->at("revision");
        arrivals.emplace_back(revision, at);
        arrived.add();
        if (revision >= lastRevision) return;
      }
    });
  }
};

} // namespace benchserver

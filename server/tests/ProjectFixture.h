/*
 * Runs sealed requests through a real App and hands tests the opened answers. ProjectFixture
 * builds the App and signs in two members; send seals a request with the caller's session key,
 * passes it to deliver and turns the reply into a Reply. Editor works on top of that, keeping a
 * client-side Session in step by applying each successful answer. The App reads the fixture's
 * clock through a callback, so assigning to now moves its time. start replaces the App while the
 * stored data and the callers' tokens stay usable, and a running server has to be halted before
 * its App goes.
 */
#pragma once
// The request handling of a real App on a temporary folder and a clock the test moves, with two
// signed-in members and sealed requests built as the client builds them.
#include "App.h"
#include "TestStore.h"
#include "AuthRoutes.h"
#include "HttpServer.h"
#include "SealedRequest.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Envelope.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/SealHeader.h"
#include "KestrovaWire/Wire.h"

#include "ModelBuilder.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "SampleProject.h"
#include "Session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

// The key from the key agreement seals this member's requests and opens the replies; it belongs
// with the token of the same session.
struct Caller {
  server::Member member;
  std::string token;
  std::string key;
};

// Besides the server's error codes, send sets "UNOPENED" when the reply cannot be decrypted and
// "BAD" when its JSON is no envelope. ok() looks at the code alone, so for files check the status
// as well.
struct Reply {
  int status = 0;
  std::string body; // opened
  std::string code; // error code, "" for success
  nlohmann::json data;
  std::map<std::string, std::string> headers;

  bool ok() const { return code.empty(); }
  std::string header(const std::string& name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

class ProjectFixture : public ::testing::Test {
public:
  ProjectFixture() : dir(std::filesystem::temp_directory_path() / ("kestrova-projects-" + Wire::hex(Wire::randomBytes(6)))) {
    options.data = dir;
    options.store = server::freshTestStore();
    // Small enough that a handful of edits crosses a snapshot: revision 1, then 5.
    options.snapshotEvery = 4;
    options.snapshotIdleMs = 30'000;
    start();
    owner = signIn("owner@example.com", "Owner");
    other = signIn("other@example.com", "Other");
  }
  ~ProjectFixture() override {
    // The serving thread is stopped and joined before the App it uses goes, and the folder is
    // removed once nothing works in it.
    halt();
    app.reset();
    std::filesystem::remove_all(dir);
  }

  // A fresh App on the same folder: what a restarted server sees.
  void start() {
    app.reset();
    app = std::make_unique<server::App>(options, [this] { return now; });
  }

  // The real server listening on a loopback port for the App, with the options as they stand.
  void serve() {
    served = std::make_unique<server::HttpServer>(*app, options);
    // listen runs on the caller's thread, so port is set before serve returns.
    port = served->listen();
    serving = std::thread([this] { served->run(); });
  }
  // A graceful stop, as on SIGTERM.
  void halt() {
    // Without a running server this does nothing, so the destructor can call it for each test.
    if (!served) return;
    served->stop();
    serving.join();
    served.reset();
  }

  // An existing member is reused, so signing in the same address again opens another session for
  // the same member.
  Caller signIn(const std::string& email, const std::string& name) {
    Caller c;
    c.member = app->members().byEmail(email).value_or(server::Member{});
    if (c.member.id.empty()) c.member = app->members().create(email, name, "MEMBER", "h");
    Wire::KeyPair pair = Wire::KeyPair::generate();
    const auto reply = server::openSession(*app, c.member, {{"clientKey", Wire::base64(pair.publicKey())}});
    c.token = reply["token"];
    // The client's half of the agreement: its private key with the server's public key, then the
    // salt, gives the key both sides use.
    c.key = Wire::sessionKey(pair.agree(*Wire::unbase64(reply["seal"]["serverKey"].get<std::string>())),
                             *Wire::unbase64(reply["seal"]["salt"].get<std::string>()));
    return c;
  }

  Reply send(const Caller& who, boost::beast::http::verb method, const std::string& target,
             const std::optional<std::string>& body = std::nullopt,
             const std::string& type = "application/json") {
    const SealedRequest req = sealedRequest(who.token, who.key, method, target, now, body, type);
    const server::HttpReply res = deliver(req.http);
    Reply out;
    out.status = res.result_int();
    for (const auto& field : res) out.headers[std::string(field.name_string())] = std::string(field.value());
    // The reply is bound to the request's nonce, its status and three headers, so a difference in
    // one of them makes opening fail. Indexing the map turns an absent header into an empty
    // string.
    const auto opened = Wire::open(who.key, res.body(),
                                   Wire::replyAad(req.nonce, out.status, out.headers["x-kestrova-type"],
                                                  out.headers["x-kestrova-revision"], out.headers["x-kestrova-access"]));
    if (!opened) {
      out.code = "UNOPENED";
      return out;
    }
    out.body = *opened;
    // A file comes back as plain bytes in body; data stays null.
    if (out.headers["x-kestrova-type"] != "application/json") return out;
    const auto env = Wire::readEnvelope(out.body);
    if (env.kind == Wire::EnvelopeReading::Kind::data) out.data = env.data;
    else out.code = env.kind == Wire::EnvelopeReading::Kind::error ? env.code : "BAD";
    return out;
  }

  // Where a request goes: straight into the App, unless a fixture sends it over the network.
  virtual server::HttpReply deliver(const server::HttpRequest& req) { return app->handle(req); }

  Reply get(const Caller& who, const std::string& target) { return send(who, boost::beast::http::verb::get, target); }
  Reply post(const Caller& who, const std::string& target, const nlohmann::json& body) {
    return send(who, boost::beast::http::verb::post, target, body.dump());
  }

  // Uploads a model as the caller's project; answers the project id.
  std::string upload(const Caller& who, const kestrova::Model& model, const std::string& query = "fileName=shop.vpp") {
    const std::vector<uint8_t> bytes = kestrova::projectBytes(model);
    const Reply r = send(who, boost::beast::http::verb::post, "/projects?" + query, std::string(bytes.begin(), bytes.end()),
                         "application/octet-stream");
    EXPECT_TRUE(r.ok()) << r.code;
    return r.data.value("projectId", std::string());
  }

  static kestrova::Model modelOf(const std::string& bytes) {
    kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, "x.vpp").model;
  }

  std::filesystem::path dir;
  server::Options options;
  std::int64_t now = 1'700'000'000'000;
  std::unique_ptr<server::App> app;
  std::unique_ptr<server::HttpServer> served;
  std::thread serving;
  unsigned short port = 0;
  Caller owner;
  Caller other;
};

// One member's core on a downloaded project, sending its edits through the routes.
struct Editor {
  // Both are references, so the fixture and the caller must outlive the Editor.
  ProjectFixture& f;
  const Caller& who;
  std::string projectId;
  std::string clientId;
  kestrova::Session session;

  Editor(ProjectFixture& fixture, const Caller& caller, std::string project, std::string client)
      : f(fixture), who(caller), projectId(std::move(project)), clientId(std::move(client)) {
    const Reply file = f.get(who, "/projects/" + projectId + "/vpp");
    EXPECT_TRUE(file.ok()) << file.code;
    kestrova::NativeSqlDb db(std::vector<uint8_t>(file.body.begin(), file.body.end()));
    session.open(db, "shop.vpp");
  }

  // One edit: the body, the server's answer applied. Answers the reply.
  Reply edit(const std::string& op, const nlohmann::json& args) {
    const Reply r = f.send(who, boost::beast::http::verb::post, "/projects/" + projectId + "/ops",
                           session.opBody(op, args, clientId));
    // Only an accepted edit reaches the local model, so after a refusal it still matches what the
    // server last answered.
    if (r.ok()) session.applyAnswer(r.data);
    return r;
  }

  // false undoes and true redoes; the session builds the finished body, which goes to /changes
  // instead of /ops.
  Reply step(bool forward) {
    const kestrova::Json stepped = session.stepBack(forward, session.revision(), clientId);
    const Reply r = f.send(who, boost::beast::http::verb::post, "/projects/" + projectId + "/changes",
                           stepped["body"].get<std::string>());
    if (r.ok()) session.adopt(r.data);
    return r;
  }
};


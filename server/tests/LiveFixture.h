#pragma once
// ProjectFixture with the real server listening on a loopback port, and socket clients of the
// signed-in members.
#include "ProjectFixture.h"
#include "WsClient.h"

#include <functional>
#include <thread>

// The message without one of its keys.
inline nlohmann::json without(nlohmann::json message, const char* key) {
  message.erase(key);
  return message;
}

class LiveFixture : public ProjectFixture {
public:
  std::unique_ptr<WsClient> live(const Caller& who, const std::string& projectId, WsOptions o = {}) {
    if (o.cookie.empty()) o.cookie = "kv_session=" + who.token;
    return std::make_unique<WsClient>(port, "/api/live/" + projectId + "?client=c1", who.key, "live", o);
  }
  std::unique_ptr<WsClient> notices(const Caller& who, WsOptions o = {}) {
    if (o.cookie.empty()) o.cookie = "kv_session=" + who.token;
    return std::make_unique<WsClient>(port, "/api/notices?lang=ko", who.key, "notice", o);
  }

  // The owner's sample project, shared whole with the other member (to edit, when `edit`).
  std::string sharedProject(bool edit) {
    const std::string id = upload(owner, kestrova::sampleProject());
    app->projects().share(id, {other.member.id, "", true, edit, edit, false, true, now});
    return id;
  }

  // The request sent to the listening server over a loopback connection of its own.
  server::HttpReply overLoopback(const server::HttpRequest& req) const {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket socket(ioc);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    boost::beast::http::write(socket, req);
    boost::beast::flat_buffer buffer;
    server::HttpReply res;
    boost::beast::http::read(socket, buffer, res);
    return res;
  }

  // The server ends its side of a socket a little after the client sees the close.
  static bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

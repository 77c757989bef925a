#pragma once
// What the server benches send over loopback: a keep-alive HTTP connection from a loopback source
// address of one's choosing, an open POST under /api/v1, and the bench's way of giving up.
#include "KestrovaWire/Envelope.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchloop {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

[[noreturn]] inline void die(const std::string& why) {
  std::fprintf(stderr, "kestrova-server-bench: %s\n", why.c_str());
  std::exit(1);
}


struct Connection {
  asio::io_context ioc;
  beast::tcp_stream stream{ioc};
  beast::flat_buffer buffer;

  // source: the loopback address to send from; any when empty.
  explicit Connection(int port, const std::string& source = {}) {
    if (!source.empty()) {
      stream.socket().open(tcp::v4());
      stream.socket().bind(tcp::endpoint(asio::ip::make_address(source), 0));
    }
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    stream.socket().set_option(tcp::no_delay(true));
  }

  http::response<http::string_body> send(http::request<http::string_body>& req) {
    req.set(http::field::host, "127.0.0.1");
    req.keep_alive(true);
    req.prepare_payload();
    http::write(stream, req);
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    return res;
  }
};

inline nlohmann::json postOpen(Connection& c, const std::string& path, const nlohmann::json& body) {
  http::request<http::string_body> req{http::verb::post, "/api/v1" + path, 11};
  req.set(http::field::content_type, "application/json");
  req.body() = body.dump();
  const auto res = c.send(req);
  const auto env = Wire::readEnvelope(res.body());
  if (env.kind != Wire::EnvelopeReading::Kind::data) die(path + " failed: " + res.body());
  return env.data;
}

} // namespace benchloop

// The login figures: good logins of the bench member while others flood the server with wrong
// passwords, from one address, from 1,024, or from behind the member's own.
#include "LoginBench.h"

#include "LoopbackClient.h"

#include "KestrovaWire/Base64.h"
#include "KestrovaWire/KeyAgreement.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace benchlogin {

using namespace benchloop;

// Good logins of the bench member while 64 clients from another address post wrong passwords
// for it as fast as they are answered; the slowest of five, in milliseconds.
double loginUnderFloodMs(int port) {
  constexpr int flooders = 64;
  const std::string clientKey = Wire::base64(Wire::KeyPair::generate().publicKey());
  std::atomic<bool> stop{false};
  std::atomic<long long> refused{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < flooders; ++i) {
    flood.emplace_back([&] {
      while (!stop) {
        try {
          Connection c(port, "127.0.0.2");
          while (!stop) {
            http::request<http::string_body> req{http::verb::post, "/api/v1/auth/login", 11};
            req.set(http::field::content_type, "application/json");
            req.body() = nlohmann::json{{"email", "bench@example.com"}, {"password", "not the password"}, {"clientKey", clientKey}}.dump();
            if (c.send(req).result_int() != 200) ++refused;
          }
        } catch (const std::exception&) {
          // The server closed the connection; another one follows.
        }
      }
    });
  }
  while (refused < flooders) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double slowest = 0;
  for (int i = 0; i < 5; ++i) {
    Connection c(port);
    const auto begin = std::chrono::steady_clock::now();
    postOpen(c, "/auth/login", {{"email", "bench@example.com"}, {"password", "bench password 1"}, {"clientKey", clientKey}});
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  stop = true;
  for (auto& t : flood) t.join();
  return slowest;
}

// The loopback addresses the bench member signs in from during the spread flood: each signed in
// once before any flood, so that it is an address of a past good login.
namespace {
std::string memberAddress(int i) { return "127.0.2." + std::to_string(i + 1); }
constexpr int memberAddresses = 5;
} // namespace

void signInFromMemberAddresses(int port) {
  const std::string clientKey = Wire::base64(Wire::KeyPair::generate().publicKey());
  for (int i = 0; i < memberAddresses; ++i) {
    Connection c(port, memberAddress(i));
    postOpen(c, "/auth/login", {{"email", "bench@example.com"}, {"password", "bench password 1"}, {"clientKey", clientKey}});
  }
}

// Good logins of the bench member while 1,024 clients, each from a loopback address of its own
// (127.1.0.1 onwards), post wrong passwords for made-up accounts as fast as they are answered:
// five logins, each from one of the member's own addresses (127.0.2.1 to 127.0.2.5). The
// milliseconds until a login is answered 200, a refusal tried again at once (a minute at most);
// the slowest of the five.
double loginUnderSpreadFloodMs(int port) {
  constexpr int flooders = 1024;
  const std::string clientKey = Wire::base64(Wire::KeyPair::generate().publicKey());
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}; // flooders answered at least once
  std::vector<std::thread> flood;
  for (int i = 0; i < flooders; ++i) {
    flood.emplace_back([&, i] {
      bool once = false;
      const std::string source = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
      const std::string email = "flood" + std::to_string(i) + "@example.com";
      while (!stop) {
        try {
          Connection c(port, source);
          while (!stop) {
            http::request<http::string_body> req{http::verb::post, "/api/v1/auth/login", 11};
            req.set(http::field::content_type, "application/json");
            req.body() = nlohmann::json{{"email", email}, {"password", "not the password"}, {"clientKey", clientKey}}.dump();
            c.send(req);
            if (!std::exchange(once, true)) ++answered;
          }
        } catch (const std::exception&) {
          // The server closed the connection; another one follows.
        }
      }
    });
  }
  // Every flooder has been answered once and is back: the flood is at full strength.
  while (answered < flooders) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double slowest = 0;
  for (int i = 0; i < memberAddresses; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    double took = 60'000;
    while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(60)) {
      Connection c(port, memberAddress(i));
      http::request<http::string_body> req{http::verb::post, "/api/v1/auth/login", 11};
      req.set(http::field::content_type, "application/json");
      req.body() = nlohmann::json{{"email", "bench@example.com"}, {"password", "bench password 1"}, {"clientKey", clientKey}}.dump();
      const auto res = c.send(req);
      if (res.result_int() == 200) {
        took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        break;
      }
      if (res.result_int() != 429) die("a good login under the spread flood failed: " + res.body());
    }
    slowest = std::max(slowest, took);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  stop = true;
  for (auto& t : flood) t.join();
  return slowest;
}

// Good logins of the bench member from its own address (127.0.2.1) while a guesser behind that
// same address posts wrong passwords for the account as fast as they are answered. Each login
// carries the device token of the one before, when the server gives one. The milliseconds until a
// login is answered 200, a refusal tried again after 10 ms (a minute at most); the slowest of three.
double loginBehindGuesserMs(int port) {
  const std::string clientKey = Wire::base64(Wire::KeyPair::generate().publicKey());
  const auto body = [&](const std::string& password, const std::string& device) {
    nlohmann::json b{{"email", "bench@example.com"}, {"password", password}, {"clientKey", clientKey}};
    if (!device.empty()) b["device"] = device;
    return b.dump();
  };
  std::string device;
  {
    Connection c(port, memberAddress(0));
    device = postOpen(c, "/auth/login", nlohmann::json::parse(body("bench password 1", ""))).value("device", "");
  }
  std::atomic<bool> stop{false};
  std::atomic<int> guessed{0};
  std::thread guesser([&] {
    while (!stop) {
      try {
        Connection c(port, memberAddress(0));
        while (!stop) {
          http::request<http::string_body> req{http::verb::post, "/api/v1/auth/login", 11};
          req.set(http::field::content_type, "application/json");
          req.body() = body("not the password", "");
          if (c.send(req).result_int() == 401) ++guessed;
        }
      } catch (const std::exception&) {
        // The server closed the connection; another one follows.
      }
    }
  });
  // Past the address's free failures on the account: from here on the guesser is paced.
  while (guessed < 8) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double slowest = 0;
  for (int i = 0; i < 3; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    double took = 60'000;
    while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(60)) {
      Connection c(port, memberAddress(0));
      http::request<http::string_body> req{http::verb::post, "/api/v1/auth/login", 11};
      req.set(http::field::content_type, "application/json");
      req.body() = body("bench password 1", device);
      const auto res = c.send(req);
      if (res.result_int() == 200) {
        took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        const auto env = Wire::readEnvelope(res.body());
        if (env.kind == Wire::EnvelopeReading::Kind::data) device = env.data.value("device", "");
        break;
      }
      if (res.result_int() != 429) die("a good login behind the guesser failed: " + res.body());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    slowest = std::max(slowest, took);
  }
  stop = true;
  guesser.join();
  return slowest;
}

} // namespace benchlogin

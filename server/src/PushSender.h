#pragma once
// Push delivery of notices to members' devices. No push service is reachable from here, so the
// server runs with NoPush; a real sender implements the same interface.
#include <nlohmann/json.hpp>

#include <string>

namespace server {

struct PushSubscription {
  std::string memberId;
  std::string kind;  // the push service, e.g. "APNS"
  std::string token; // the device's address at that service
  std::string env;   // the service's environment, e.g. "production"
};

class PushSender {
public:
  virtual ~PushSender() = default;
  // Hands one notice to the push service for one device; failures are the sender's to log.
  virtual void push(const PushSubscription& to, const nlohmann::json& notice) = 0;
};

class NoPush final : public PushSender {
public:
  void push(const PushSubscription&, const nlohmann::json&) override {}
};

} // namespace server

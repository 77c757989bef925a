#pragma once
// Outgoing mail. The server has no mail relay here; OutboxMailer, the local implementation,
// writes each message as a file for the server's administrator to read.
#include <filesystem>
#include <mutex>
#include <string>

namespace server {

struct Mail {
  std::string to;
  std::string subject;
  std::string text;
};

class Mailer {
public:
  virtual ~Mailer() = default;
  virtual void send(const Mail& mail) = 0;
  // The word the sign-up reply gives as "channel": how the message travelled.
  virtual std::string channel() const = 0;
};

class OutboxMailer final : public Mailer {
public:
  explicit OutboxMailer(std::filesystem::path folder);
  // One file per message, 0600, named by time and a counter; never by the address.
  void send(const Mail& mail) override;
  std::string channel() const override { return "outbox"; }
  const std::filesystem::path& folder() const { return folder_; }

private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  unsigned counter_ = 0;
};

} // namespace server

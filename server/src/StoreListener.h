#pragma once
// Hears what the other server processes on the shared store announce (PostgreSQL LISTEN/NOTIFY):
// a connection of its own in a thread of its own, opened again when it is lost.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace server {

class StoreListener {
public:
  // channel and payload of one announcement; channel "" once the thread starts hearing and after
  // the connection was opened again, when announcements may have been missed.
  using Heard = std::function<void(const std::string& channel, const std::string& payload)>;

  // `onOpen`: statements run on the connection each time it is opened, after it listens (the
  // server's own words, never outside input).
  StoreListener(std::string address, std::vector<std::string> channels, Heard heard,
                std::vector<std::string> onOpen = {});
  ~StoreListener();
  StoreListener(const StoreListener&) = delete;
  StoreListener& operator=(const StoreListener&) = delete;

  // Listens on every channel before it returns, so nothing announced after it is missed;
  // throws DatabaseError when the store cannot be reached.
  void start();
  void stop();

private:
  void run();
  void tell(const std::string& channel, const std::string& payload);
  // Opens the connection and listens; false when it could not.
  bool open();

  std::string address_;
  std::vector<std::string> channels_;
  std::vector<std::string> onOpen_;
  Heard heard_;
  void* conn_ = nullptr;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

} // namespace server

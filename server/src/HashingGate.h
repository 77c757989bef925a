#pragma once
// Admission to the pool that hashes passwords. Hashing is slow on purpose, so the pool's queue
// is bounded, server-wide and per source address: a request beyond either bound is refused at
// once instead of waiting behind a flood, and one source cannot fill the queue for the others.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class HashingGate {
public:
  // most: requests running or waiting at once; perSource: of them, from one source address.
  HashingGate(std::size_t most, std::size_t perSource) : most_(most), perSource_(perSource) {}

  // A place in the queue, given back when the pass goes.
  class Pass {
  public:
    Pass(Pass&& other) noexcept : gate_(other.gate_), source_(std::move(other.source_)) { other.gate_ = nullptr; }
    Pass& operator=(Pass&& other) noexcept;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass();

  private:
    friend class HashingGate;
    Pass(HashingGate* gate, std::string source) : gate_(gate), source_(std::move(source)) {}
    HashingGate* gate_;
    std::string source_;
  };

  // None when the queue or the source's share of it is full.
  std::optional<Pass> enter(const std::string& source);
  std::size_t held();

private:
  void leave(const std::string& source);

  const std::size_t most_;
  const std::size_t perSource_;
  std::mutex mutex_;
  std::size_t held_ = 0;
  std::unordered_map<std::string, std::size_t> bySource_;
};

} // namespace server

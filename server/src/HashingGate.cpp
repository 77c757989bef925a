#include "HashingGate.h"

#include <utility>

namespace server {

HashingGate::Pass& HashingGate::Pass::operator=(Pass&& other) noexcept {
  if (this != &other) {
    if (gate_) gate_->leave(source_);
    gate_ = std::exchange(other.gate_, nullptr);
    source_ = std::move(other.source_);
  }
  return *this;
}

HashingGate::Pass::~Pass() {
  if (gate_) gate_->leave(source_);
}

std::optional<HashingGate::Pass> HashingGate::enter(const std::string& source) {
  std::lock_guard lock(mutex_);
  std::size_t& mine = bySource_[source];
  if (held_ >= most_ || mine >= perSource_) {
    if (mine == 0) bySource_.erase(source);
    return std::nullopt;
  }
  ++mine;
  ++held_;
  return Pass(this, source);
}

std::size_t HashingGate::held() {
  std::lock_guard lock(mutex_);
  return held_;
}

void HashingGate::leave(const std::string& source) {
  std::lock_guard lock(mutex_);
  --held_;
  if (const auto it = bySource_.find(source); it != bySource_.end() && --it->second == 0) bySource_.erase(it);
}

} // namespace server

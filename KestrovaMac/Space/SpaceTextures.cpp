/*
 * A least-recently-used cache: the list keeps pictures in order of use, the hash maps a key to its
 * list node, and put and pin end in trim.
 */
#include "Space/SpaceTextures.h"

const QImage* SpaceTextures::find(const QString& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // Splicing moves the node without invalidating the iterator held in the hash.
  entries_.splice(entries_.begin(), entries_, *it);
  return &entries_.front().image;
}

void SpaceTextures::put(const QString& key, QImage image) {
  if (const auto it = index_.find(key); it != index_.end()) {
    bytes_ -= (*it)->bytes;
    entries_.erase(*it);
    index_.erase(it);
  }
  const std::int64_t b = bytesOf(image);
  entries_.push_front({key, std::move(image), b});
  index_.insert(key, entries_.begin());
  bytes_ += b;
  ++version_;
  trim();
}

void SpaceTextures::pin(QSet<QString> keys) {
  pinned_ = std::move(keys);
  trim();
}

void SpaceTextures::clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
  ++version_;
}

void SpaceTextures::trim() {
  auto it = entries_.end();
  while (bytes_ > budget_ && it != entries_.begin()) {
    --it;
    // Pinned entries are stepped over, so the total can stay above budget.
    if (pinned_.contains(it->key)) continue;
    bytes_ -= it->bytes;
    index_.remove(it->key);
    it = entries_.erase(it);
    ++version_;
  }
}

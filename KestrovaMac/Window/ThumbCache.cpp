/*
 * Pairs a hash of images with a list of keys in order of use; a hash entry holds its list
 * position, so find can move a key to the front and drop can unlink it without a search.
 */
#include "Window/ThumbCache.h"

std::optional<QImage> ThumbCache::find(const QString& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  uses_.splice(uses_.begin(), uses_, it->use);
  return it->image;
}

void ThumbCache::insert(const QString& key, const QImage& image) {
  drop(key);
  const std::int64_t cost = image.sizeInBytes();
  if (cost > bound_) return;
  while (bytes_ + cost > bound_ && !uses_.empty()) drop(uses_.back());
  uses_.push_front(key);
  entries_.insert(key, {image, uses_.begin()});
  bytes_ += cost;
}

void ThumbCache::clear() {
  entries_.clear();
  uses_.clear();
  bytes_ = 0;
}

void ThumbCache::drop(const QString& key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  bytes_ -= it->image.sizeInBytes();
  // key may be this very list node's string, as when insert passes uses_.back(), so it must not be
  // read after this erase.
  uses_.erase(it->use);
  entries_.erase(it);
}

#pragma once
// Drawn diagram thumbnails by key, bounded by the bytes of their pixels: the least recently used
// go first once the bound is passed, so a gallery of a large project never holds every picture.
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <optional>

class ThumbCache {
public:
  static constexpr std::int64_t defaultBound = std::int64_t(128) << 20; // 128 MiB
  explicit ThumbCache(std::int64_t bound = defaultBound) : bound_(bound) {}

  // The picture under `key`, now the most recently used; none when absent.
  std::optional<QImage> find(const QString& key);
  // Keeps `image`, dropping the least recently used until the bound holds again. A picture larger
  // than the bound on its own is not kept.
  void insert(const QString& key, const QImage& image);
  void clear();

  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  bool contains(const QString& key) const { return entries_.contains(key); }
  std::int64_t bytes() const { return bytes_; }
  std::int64_t bound() const { return bound_; }

private:
  struct Entry {
    QImage image;
    std::list<QString>::iterator use;
  };
  void drop(const QString& key);

  std::int64_t bound_;
  std::int64_t bytes_ = 0;
  QHash<QString, Entry> entries_;
  std::list<QString> uses_; // most recent first
};

#pragma once
// The card and label pictures of the 3D view by key, kept across scenes up to a byte budget
// (mipmaps counted): the least recently used go first, the shown scene's pictures never.
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include <cstdint>
#include <list>
#include <optional>

class SpaceTextures {
public:
  explicit SpaceTextures(std::int64_t budget = std::int64_t(320) << 20) : budget_(budget) {}

  // The bytes a picture takes as a texture with its mipmap chain.
  static std::int64_t bytesOf(const QImage& image) { return std::int64_t(image.width()) * image.height() * 4 * 4 / 3; }

  // The picture under the key (now the most recently used), or none.
  const QImage* find(const QString& key);
  void put(const QString& key, QImage image);
  // The keys of the shown scene: never dropped while pinned.
  void pin(QSet<QString> keys);
  bool pinned(const QString& key) const { return pinned_.contains(key); }
  void clear();

  std::int64_t budget() const { return budget_; }
  std::int64_t bytes() const { return bytes_; }
  int size() const { return int(entries_.size()); }
  bool contains(const QString& key) const { return index_.contains(key); }
  // Bumped on every change, so that a drawing layer knows when to upload or drop textures.
  int version() const { return version_; }

private:
  struct Entry {
    QString key;
    QImage image;
    std::int64_t bytes;
  };
  void trim();
  std::int64_t budget_;
  std::int64_t bytes_ = 0;
  std::list<Entry> entries_; // most recently used first
  QHash<QString, std::list<Entry>::iterator> index_;
  QSet<QString> pinned_;
  int version_ = 0;
};

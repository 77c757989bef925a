// Thumbnails stay within their bounds: the cache drops the least recently used pictures past its
// byte bound, and many pictures asked for at once are drawn on the pool's few threads.
#include "Window/ThumbCache.h"
#include "Window/ThumbPool.h"

#include <QMutex>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {
QImage picture(int side) { // side × side × 4 bytes
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::blue);
  return image;
}
} // namespace

TEST(ThumbCache, KeepsWithinItsBytesDroppingTheLeastRecentlyUsed) {
  const std::int64_t one = picture(100).sizeInBytes();
  ThumbCache cache(3 * one);
  cache.insert(QStringLiteral("a"), picture(100));
  cache.insert(QStringLiteral("b"), picture(100));
  cache.insert(QStringLiteral("c"), picture(100));
  ASSERT_TRUE(cache.find(QStringLiteral("a"))); // a is now the most recent; b the least
  cache.insert(QStringLiteral("d"), picture(100));
  EXPECT_EQ(cache.size(), 3);
  EXPECT_EQ(cache.bytes(), 3 * one);
  EXPECT_FALSE(cache.contains(QStringLiteral("b")));
  for (const char* kept : {"a", "c", "d"}) EXPECT_TRUE(cache.contains(QString::fromLatin1(kept))) << kept;

  // Replacing a key counts its bytes once; a picture over the whole bound is never kept.
  cache.insert(QStringLiteral("d"), picture(100));
  EXPECT_EQ(cache.bytes(), 3 * one);
  cache.insert(QStringLiteral("huge"), picture(200));
  EXPECT_FALSE(cache.contains(QStringLiteral("huge")));
  EXPECT_EQ(cache.size(), 3);

  // A thousand gallery-sized pictures stay under the default bound.
  ThumbCache gallery;
  for (int i = 0; i < 1000; ++i) gallery.insert(QString::number(i), QImage(460, 300, QImage::Format_ARGB32_Premultiplied));
  EXPECT_LE(gallery.bytes(), ThumbCache::defaultBound);
  EXPECT_LT(gallery.size(), 1000);
  EXPECT_TRUE(gallery.contains(QStringLiteral("999")));
  gallery.clear();
  EXPECT_EQ(gallery.bytes(), 0);
}

TEST(ThumbPool, ManyPicturesAtOnceUseTheFewPoolThreads) {
  QMutex lock;
  QSet<QThread*> drawers;
  int atOnce = 0, most = 0;
  QList<QFuture<std::optional<QImage>>> futures;
  for (int i = 0; i < 60; ++i)
    futures << ThumbPool::run([&] {
      {
        QMutexLocker hold(&lock);
        drawers.insert(QThread::currentThread());
        most = std::max(most, ++atOnce);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2)); // overlap with the others
      QMutexLocker hold(&lock);
      --atOnce;
      return std::optional<QImage>(picture(4));
    });
  for (auto& f : futures) {
    f.waitForFinished();
    EXPECT_TRUE(f.result());
  }
  EXPECT_LE(drawers.size(), ThumbPool::threads);
  EXPECT_LE(most, ThumbPool::threads);
  EXPECT_FALSE(drawers.contains(QThread::currentThread()));
}

TEST(ThumbPool, APictureWhoseAskerLeftIsNeverDrawn) {
  auto gone = std::make_shared<std::atomic_bool>(true);
  bool drawn = false;
  auto f = ThumbPool::run(
      [&] {
        drawn = true;
        return std::optional<QImage>(picture(4));
      },
      gone);
  f.waitForFinished();
  EXPECT_FALSE(f.result());
  EXPECT_FALSE(drawn);
}

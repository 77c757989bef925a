// The mipmap levels made on the CPU: their sizes down to 1 × 1 as OpenGL counts them, and each
// pixel the rounded mean of the 2 × 2 block above it, channel by channel.
#include "KestrovaSpace/MipChain.h"

#include <gtest/gtest.h>

namespace {

std::vector<QSize> sizesOf(const std::vector<QImage>& levels) {
  std::vector<QSize> out;
  for (const QImage& l : levels) out.push_back(l.size());
  return out;
}

} // namespace

TEST(MipChain, LevelsHalveWithSidesRoundedDownToOne) {
  const struct {
    QSize picture;
    std::vector<QSize> levels;
  } cases[] = {
      {{1, 1}, {{1, 1}}},
      {{4, 4}, {{4, 4}, {2, 2}, {1, 1}}},
      {{5, 3}, {{5, 3}, {2, 1}, {1, 1}}},
      {{8, 1}, {{8, 1}, {4, 1}, {2, 1}, {1, 1}}},
      {{200, 150}, {{200, 150}, {100, 75}, {50, 37}, {25, 18}, {12, 9}, {6, 4}, {3, 2}, {1, 1}}},
  };
  for (const auto& c : cases) {
    QImage picture(c.picture, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    const auto levels = KestrovaSpace::mipChain(picture);
    EXPECT_EQ(sizesOf(levels), c.levels) << c.picture.width() << "x" << c.picture.height();
    for (const QImage& l : levels) EXPECT_EQ(l.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(levels.back().pixel(0, 0), qRgba(255, 0, 0, 255));
  }
  EXPECT_TRUE(KestrovaSpace::mipChain(QImage()).empty());
}

TEST(MipChain, APixelIsTheRoundedMeanOfItsBlockPerChannel) {
  // Premultiplied words: a transparent corner averages in as nothing, not as black paint.
  QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
  picture.setPixel(0, 0, 0xff'ff'00'00);
  picture.setPixel(1, 0, 0xff'00'ff'00);
  picture.setPixel(0, 1, 0x80'00'00'80);
  picture.setPixel(1, 1, 0x00'00'00'00);
  const auto levels = KestrovaSpace::mipChain(picture);
  ASSERT_EQ(levels.size(), 2u);
  // (255 + 255 + 128 + 0 + 2) / 4 = 160, (255 + 2) / 4 = 64, (255 + 2) / 4 = 64, (128 + 2) / 4 = 32.
  EXPECT_EQ(levels[1].pixel(0, 0), 0xa0'40'40'20u);
  // Another format comes out premultiplied: half-transparent white is 0x80808080.
  QImage straight(2, 2, QImage::Format_ARGB32);
  straight.fill(QColor(255, 255, 255, 128));
  EXPECT_EQ(KestrovaSpace::mipChain(straight)[1].pixel(0, 0), 0x80'80'80'80u);
}

#pragma once
// The mipmap levels of a texture's picture, made on the CPU: a software renderer runs each level
// of glGenerateMipmap as a draw of its own, and flushes every drawing queued before it.
#include <QImage>

#include <vector>

namespace KestrovaSpace {

// The picture as premultiplied ARGB32, then each level below it down to 1 × 1: half the size of
// the one above (rounded down, at least 1), each pixel the mean of the 2 × 2 block above it (on
// an odd side the last row or column is left out, as OpenGL's sizes do).
std::vector<QImage> mipChain(const QImage& picture);

} // namespace KestrovaSpace

#include "KestrovaRender/PngWriter.h"

#include "KestrovaRender/Parallel.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// Rows deflated as one piece: enough that the split costs next to nothing in size, few enough
// that a wide picture of a thousand rows still gives every thread work.
constexpr int kBandRows = 64;

void appendBigEndian(QByteArray& out, quint32 value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
  appendBigEndian(out, quint32(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start));
  appendBigEndian(out, quint32(crc));
}

// One row as PNG stores it: straight (not premultiplied) R, G, B, A.
void straightRow(const QImage& image, int y, unsigned char* out) {
  const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  for (int x = 0, w = image.width(); x < w; ++x) {
    const QRgb p = qAlpha(in[x]) == 255 ? in[x] : qUnpremultiply(in[x]);
    out[0] = uchar(qRed(p));
    out[1] = uchar(qGreen(p));
    out[2] = uchar(qBlue(p));
    out[3] = uchar(qAlpha(p));
    out += 4;
  }
}

struct Band {
  QByteArray deflated;
  uLong adler = 0;
  uLong length = 0; // filtered bytes, for combining the checksums
  bool ok = false;
};

// Rows [from, to) filtered with Sub and deflated as raw blocks; the last band ends the stream, the
// others end on a byte boundary so that the next band's blocks can follow them.
void deflateBand(const QImage& image, int from, int to, bool last, Band& band) {
  const size_t stride = size_t(image.width()) * 4;
  std::vector<unsigned char> row(stride), filtered(stride + 1);
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  band.adler = adler32(0, nullptr, 0);
  // A diagram deflates to a few percent: the room grows when needed rather than being reserved
  // for the worst case, which for a large picture would be as large as the picture itself.
  band.deflated.resize(qsizetype(stride * size_t(to - from) / 16 + 1024));
  bool ok = true;
  for (int y = from; y < to && ok; ++y) {
    straightRow(image, y, row.data());
    filtered[0] = 1; // Sub: each byte less the same channel of the pixel to its left
    for (size_t i = 0; i < stride; ++i) filtered[i + 1] = uchar(row[i] - (i >= 4 ? row[i - 4] : 0));
    band.adler = adler32(band.adler, filtered.data(), uInt(filtered.size()));
    band.length += uLong(filtered.size());
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    const int flush = y + 1 < to ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    int status = Z_OK;
    do {
      if (qsizetype(z.total_out) == band.deflated.size()) band.deflated.resize(band.deflated.size() * 2);
      z.next_out = reinterpret_cast<Bytef*>(band.deflated.data()) + z.total_out;
      z.avail_out = uInt(band.deflated.size() - qsizetype(z.total_out));
      status = deflate(&z, flush);
    } while (status != Z_STREAM_ERROR && z.avail_out == 0);
    ok = z.avail_in == 0 && (flush == Z_FINISH ? status == Z_STREAM_END : status == Z_OK || status == Z_BUF_ERROR);
  }
  band.deflated.resize(qsizetype(z.total_out));
  deflateEnd(&z);
  band.ok = ok;
}

} // namespace

namespace PngWriter {

std::optional<QByteArray> encode(const QImage& source) {
  if (source.isNull()) return std::nullopt;
  const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int height = image.height();
  const int bands = (height + kBandRows - 1) / kBandRows;
  std::vector<Band> parts(static_cast<size_t>(bands));
  const int threads = Parallel::parts(bands);
  // Each thread takes every threads-th band.
  Parallel::run(threads, [&](int first) {
    for (int b = first; b < bands; b += threads)
      deflateBand(image, b * kBandRows, std::min(height, (b + 1) * kBandRows), b == bands - 1, parts[size_t(b)]);
  });

  QByteArray idat;
  idat.append(char(0x78)).append(char(0x9C)); // deflate, 32K window, default level
  uLong adler = adler32(0, nullptr, 0);
  for (const Band& part : parts) {
    if (!part.ok) return std::nullopt;
    idat.append(part.deflated);
    adler = adler32_combine(adler, part.adler, z_off_t(part.length));
  }
  appendBigEndian(idat, quint32(adler));

  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray header;
  appendBigEndian(header, quint32(image.width()));
  appendBigEndian(header, quint32(height));
  header.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGBA
  appendChunk(out, "IHDR", header);
  appendChunk(out, "sRGB", QByteArray(1, char(0))); // perceptual
  QByteArray physical;
  appendBigEndian(physical, quint32(std::max(0, image.dotsPerMeterX())));
  appendBigEndian(physical, quint32(std::max(0, image.dotsPerMeterY())));
  physical.append(char(1)); // per meter
  appendChunk(out, "pHYs", physical);
  appendChunk(out, "IDAT", idat);
  appendChunk(out, "IEND", {});
  return out;
}

} // namespace PngWriter

#include "Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Gzip {

namespace {
constexpr unsigned char kFHCRC = 2, kFEXTRA = 4, kFNAME = 8, kFCOMMENT = 16;
constexpr unsigned char kReserved = 0xE0; // must be zero: a reader that does not know them refuses the member

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void putLe32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// zlib's counters are 32-bit: larger inputs go in pieces of this size.
constexpr qsizetype kChunk = qsizetype(1) << 30;
} // namespace

std::uint32_t crc32(const QByteArray& data) {
  std::uint32_t crc = ::crc32(0, nullptr, 0);
  const auto* p = reinterpret_cast<const Bytef*>(data.constData());
  for (qsizetype at = 0; at < data.size(); at += kChunk)
    crc = ::crc32(crc, p + at, uInt(std::min(kChunk, data.size() - at)));
  return crc;
}

std::optional<QByteArray> compress(const QByteArray& data) {
  z_stream z{};
  // Negative window bits: raw DEFLATE; the gzip framing is written here, the same every time.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  static const char header[10] = {'\x1F', '\x8B', '\x08', 0, 0, 0, 0, 0, 0, '\x03'};
  QByteArray out(header, 10);
  out.reserve(10 + qsizetype(deflateBound(&z, uLong(std::min(kChunk, data.size())))) + 8);
  const auto* p = reinterpret_cast<const Bytef*>(data.constData());
  qsizetype at = 0;
  char buffer[64 * 1024];
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0 && at < data.size()) {
      const qsizetype piece = std::min(kChunk, data.size() - at);
      z.next_in = const_cast<Bytef*>(p + at);
      z.avail_in = uInt(piece);
      at += piece;
    }
    const int flush = at < data.size() ? Z_NO_FLUSH : Z_FINISH;
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = deflate(&z, flush);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) break;
    out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    if (status == Z_BUF_ERROR) status = Z_OK; // no progress possible this round; more input follows
  }
  deflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  putLe32(out, crc32(data));
  putLe32(out, std::uint32_t(std::uint64_t(data.size()) & 0xFFFFFFFFu));
  return out;
}

std::optional<QByteArray> gunzip(const QByteArray& data, qsizetype cap) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
  const qsizetype n = data.size();
  if (n < 19) return std::nullopt;
  if (p[0] != 0x1F || p[1] != 0x8B || p[2] != 0x08) return std::nullopt;
  const unsigned char flags = p[3];
  if (flags & kReserved) return std::nullopt;
  const qsizetype end = n - 8; // the trailer of a member that fills the data
  qsizetype at = 10;
  if (flags & kFEXTRA) at = 12 + (qsizetype(p[10]) | qsizetype(p[11]) << 8);
  for (const unsigned char field : {kFNAME, kFCOMMENT}) {
    if (!(flags & field)) continue;
    const auto* zero = static_cast<const unsigned char*>(at < end ? std::memchr(p + at, 0, size_t(end - at)) : nullptr);
    if (!zero) return std::nullopt;
    at = zero - p + 1;
  }
  if (flags & kFHCRC) {
    // The low 16 bits of the CRC-32 of every header byte before it: a header damaged on the way is
    // refused even where its fields still parse.
    if (at + 2 > end) return std::nullopt;
    const std::uint32_t headerCrc = ::crc32(::crc32(0, nullptr, 0), p, uInt(at)) & 0xFFFF;
    if ((std::uint32_t(p[at]) | std::uint32_t(p[at + 1]) << 8) != headerCrc) return std::nullopt;
    at += 2;
  }
  if (at > end) return std::nullopt;

  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(p + at);
  z.avail_in = uInt(end - at);
  QByteArray out;
  std::uint32_t crc = ::crc32(0, nullptr, 0);
  int status = Z_OK;
  char chunk[64 * 1024];
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const auto produced = qsizetype(sizeof chunk - z.avail_out);
    if (out.size() + produced > cap) {
      status = Z_MEM_ERROR;
      break;
    }
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(chunk), uInt(produced));
    out.append(chunk, produced);
    if (status == Z_OK && produced == 0 && z.avail_in == 0) {
      status = Z_BUF_ERROR; // the stream ends before its last block
    }
  }
  const qsizetype used = qsizetype(z.total_in);
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  // The trailer follows the stream directly; the stream was given no more than end - at bytes,
  // so all 8 of it are there.
  const unsigned char* trailer = p + at + used;
  if (le32(trailer) != crc || le32(trailer + 4) != std::uint32_t(out.size())) return std::nullopt;
  return out;
}

} // namespace Gzip

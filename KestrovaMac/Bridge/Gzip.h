#pragma once
// Packing and unpacking of one gzip member (RFC 1952 framing around raw DEFLATE). Descriptions
// of diagrams and placed pictures go to the core this way, and come back from it so.
#include <QByteArray>

#include <cstdint>
#include <optional>

namespace Gzip {

inline constexpr qsizetype defaultCap = qsizetype(256) * 1024 * 1024;

// The inflated bytes; none for anything that is not sound gzip data: too short, a wrong magic or
// method, reserved flag bits set, a header that runs into the trailer or whose checksum (FHCRC)
// does not match, a stream that does not inflate or ends early, a trailer whose CRC-32 or length
// does not match, or output beyond `cap` bytes. Only the first member is unpacked; bytes after its trailer are ignored.
std::optional<QByteArray> gunzip(const QByteArray& data, qsizetype cap = defaultCap);

// One gzip member holding `data`: the fixed header 1F 8B 08 00 00000000 00 03, the raw DEFLATE
// body, then the CRC-32 and the length modulo 2^32, least significant byte first. None when zlib
// fails. Any size: the input goes to zlib in chunks that fit its 32-bit counters.
std::optional<QByteArray> compress(const QByteArray& data);
// The CRC-32 of zlib and PNG (reflected, polynomial 0xEDB88320); 0 for no bytes.
std::uint32_t crc32(const QByteArray& data);

} // namespace Gzip

#pragma once
// Unpacking of one gzip member (RFC 1952 framing around raw DEFLATE). Description files of
// diagrams and pictures of scenes arrive this way from the core.
#include <QByteArray>

#include <optional>

namespace Gzip {

inline constexpr qsizetype defaultCap = qsizetype(256) * 1024 * 1024;

// The inflated bytes; none for anything that is not sound gzip data: too short, a wrong magic or
// method, reserved flag bits set, a header that runs into the trailer or whose checksum (FHCRC)
// does not match, a stream that does not inflate or ends early, a trailer whose CRC-32 or length
// does not match, or output beyond `cap` bytes. Only the first member is unpacked; bytes after its trailer are ignored.
std::optional<QByteArray> gunzip(const QByteArray& data, qsizetype cap = defaultCap);

} // namespace Gzip

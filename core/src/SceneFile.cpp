/*
 * Hands out a scene's picture as gzip data. pictureGzip looks the record up, decodes its base64
 * text and passes on bytes that are already gzip, or has gzipStored wrap them; gzipStored closes
 * its output with the checksum from crc32. A missing record, bad text or empty data ends in an
 * empty optional. base64Encode goes the other way, from bytes to text. Nothing is kept between
 * calls but constant tables.
 */
#include "SceneFile.h"

#include <algorithm>
#include <array>

namespace kestrova::scene {

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> gzipStored(const std::vector<std::uint8_t>& bytes) {
  // The ten-byte gzip header carries no flags and no time stamp, so equal input gives equal
  // output.
  std::vector<std::uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
  const auto le32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Stored deflate blocks of at most 65,535 bytes; an empty input still needs its one final block.
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, bytes.size() - at);
    // Only the block that reaches the end carries the final mark: 70,000 bytes give blocks of
    // 65,535 and 4,465, and the second has it.
    const bool last = at + n == bytes.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    // The length is repeated inverted, as deflate requires for stored blocks.
    out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < bytes.size());
  le32(crc32(bytes));
  le32(static_cast<std::uint32_t>(bytes.size()));
  return out;
}

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (const char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+' || ch == '-') v = 62;
    else if (ch == '/' || ch == '_') v = 63;
    else if (ch == '=') {
      padding = true;
      continue;
    } else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
    else return std::nullopt;
    if (padding) return std::nullopt;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // A digit adds 6 bits, so at most one byte is ready: the count runs 6, 12 to 4, 10 to 2, 8 to
    // 0. Bits left over at the end of the text are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> pictureGzip(const Model& model, const std::string& key) {
  const Json* picture = model.pictures.find(key);
  if (!picture) return std::nullopt;
  auto bytes = base64Decode(text(*picture, "data"));
  if (!bytes || bytes->empty()) return std::nullopt;
  if (bytes->size() >= 2 && (*bytes)[0] == 0x1F && (*bytes)[1] == 0x8B) return bytes;
  return gzipStored(*bytes);
}

} // namespace kestrova::scene

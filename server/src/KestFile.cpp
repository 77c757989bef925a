/*
 * Writes and reads a signed container in which each variable part is preceded by its length.
 * packKest builds the bytes up to the signature, signs exactly those and appends the result.
 * openKest walks the same layout with a shrinking view and accepts nothing until the signature
 * holds.
 */
#include "KestFile.h"

#include "JsonDepth.h"

#include <cstdint>

namespace server {
namespace {

constexpr std::string_view magic = "KESTROVA-KEST1\n";

// Highest byte first: 300 in 4 bytes becomes 00 00 01 2C. Bits above the given width are dropped,
// so the value must fit.
void putNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}

std::optional<std::uint64_t> takeNumber(std::string_view& in, int bytes) {
  if (in.size() < std::size_t(bytes)) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<unsigned char>(in[std::size_t(i)]);
  in.remove_prefix(std::size_t(bytes));
  return value;
}

// The size is compared as 64 bits before it is narrowed, so an oversized length fails instead of
// wrapping.
std::optional<std::string_view> take(std::string_view& in, std::uint64_t size) {
  if (in.size() < size) return std::nullopt;
  const std::string_view out = in.substr(0, std::size_t(size));
  in.remove_prefix(std::size_t(size));
  return out;
}

} // namespace

std::string packKest(const Kest& kest, const SigningKey& key) {
  const std::string header = kest.header.dump();
  std::string out(magic);
  putNumber(out, header.size(), 4);
  out += header;
  putNumber(out, kest.file.size(), 8);
  out += kest.file;
  const std::string signature = key.sign(out);
  putNumber(out, signature.size(), 2);
  out += signature;
  return out;
}

std::optional<Kest> openKest(std::string_view bytes, const SigningKey& key) {
  std::string_view in = bytes;
  if (in.substr(0, magic.size()) != magic) return std::nullopt;
  in.remove_prefix(magic.size());
  const auto headerSize = takeNumber(in, 4);
  // Each step runs only if the one before succeeded, so a cut-off input falls through to the
  // single test below.
  const auto header = headerSize ? take(in, *headerSize) : std::nullopt;
  const auto fileSize = header ? takeNumber(in, 8) : std::nullopt;
  const auto file = fileSize ? take(in, *fileSize) : std::nullopt;
  if (!file) return std::nullopt;
  // Everything consumed so far: a 20-byte header and a 100-byte file give 15 + 4 + 20 + 8 + 100 =
  // 147 bytes.
  const std::string_view signedPart = bytes.substr(0, bytes.size() - in.size());
  const auto signatureSize = takeNumber(in, 2);
  const auto signature = signatureSize ? take(in, *signatureSize) : std::nullopt;
  // Bytes after the signature are refused, as they would not be covered by it. The header is
  // parsed only after this check.
  if (!signature || !in.empty() || !key.verify(signedPart, *signature)) return std::nullopt;
  Kest kest;
  auto parsedHeader = kestrova::parseBoundedJson(*header);
  if (!parsedHeader || !parsedHeader->is_object()) return std::nullopt;
  kest.header = std::move(*parsedHeader);
  kest.file = std::string(*file);
  return kest;
}

} // namespace server

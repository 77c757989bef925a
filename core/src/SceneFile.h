#pragma once
// Pictures that scenes refer to ("kestrova-file:<id>" in an image item): a pictures record keeps
// its image file as base64 text in "data", either as the file itself or already gzip-packed. The
// host asks for one picture at a time and gets it as gzip data.
#include "Model.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::scene {

// The picture's bytes as one gzip member; none when there is no such picture or its data is bad.
std::optional<std::vector<std::uint8_t>> pictureGzip(const Model& model, const std::string& key);

// One gzip member holding `bytes` (stored, not compressed: pictures are compressed already).
std::vector<std::uint8_t> gzipStored(const std::vector<std::uint8_t>& bytes);
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes);
std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// None when the text is not base64 (white space is skipped).
std::optional<std::vector<std::uint8_t>> base64Decode(const std::string& text);

} // namespace kestrova::scene

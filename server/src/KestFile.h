#pragma once
// A project file signed by the server (.kest): what it holds (a JSON header naming the project,
// revision, member and time) and the file, with an ECDSA signature over both. Layout:
//   "KESTROVA-KEST1\n", header length (4 bytes, big-endian), header, file length (8 bytes),
//   file, signature length (2 bytes), DER signature of everything before it.
#include "SigningKey.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace server {

struct Kest {
  nlohmann::json header;
  std::string file;
};

std::string packKest(const Kest& kest, const SigningKey& key);
// The contents when the layout holds and the signature is this server's; none otherwise.
std::optional<Kest> openKest(std::string_view bytes, const SigningKey& key);

} // namespace server

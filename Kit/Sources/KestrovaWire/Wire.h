#pragma once
// Values both ends of the sealed protocol share. Bytes travel in std::string, which Beast bodies
// use already and which converts to and from QByteArray without surprises.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Wire {

// Version word that opens every seal header and every authenticated-data block.
inline constexpr std::string_view version = "v1";
// Second field of a reply's authenticated data: marks the block as a reply, never a request.
inline constexpr std::string_view replyWord = "response";
// HKDF info of the sign-in key agreement (16 ASCII bytes).
inline constexpr std::string_view sealLabel = "kestrova-seal-v1";
// Content type of a sealed request or reply body.
inline constexpr std::string_view sealedType = "application/vnd.kestrova.sealed";
// Frame direction words of the sockets.
inline constexpr std::string_view toServer = "to";
inline constexpr std::string_view fromServer = "fro";

// Headers, lower-cased as HTTP compares them.
inline constexpr std::string_view sealHeader = "x-kestrova-seal";
inline constexpr std::string_view typeHeader = "x-kestrova-type";
inline constexpr std::string_view revisionHeader = "x-kestrova-revision";
inline constexpr std::string_view accessHeader = "x-kestrova-access";

// A seal is AES-256-GCM: 12-byte nonce, ciphertext, 16-byte tag.
inline constexpr std::size_t keySize = 32;
inline constexpr std::size_t ivSize = 12;
inline constexpr std::size_t tagSize = 16;
inline constexpr std::size_t sealOverhead = ivSize + tagSize;

// A sealed request is accepted this far either side of the server's clock.
inline constexpr std::int64_t windowMs = 5 * 60 * 1000;

// The cipher, the random source or a key operation failed; the message says which.
class CryptoError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace Wire

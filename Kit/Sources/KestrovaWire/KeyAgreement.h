#pragma once
// P-256 ECDH for the sign-in handshake. Public keys travel in the uncompressed X9.63 form:
// 0x04, then X and Y of 32 bytes each.
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace Wire {

class KeyPair {
public:
  // A fresh key pair. Throws CryptoError when the generator fails.
  static KeyPair generate();

  KeyPair(KeyPair&&) noexcept;
  KeyPair& operator=(KeyPair&&) noexcept;
  ~KeyPair();

  // The public key, 65 bytes.
  std::string publicKey() const;
  // The shared secret with a peer's public key: the 32-byte X coordinate of the agreed point.
  // Throws CryptoError when the peer key is not a valid uncompressed P-256 point.
  std::string agree(std::string_view peerPublicKey) const;

private:
  explicit KeyPair(EVP_PKEY* key);
  EVP_PKEY* key_ = nullptr;
};

// True when bytes are a valid uncompressed P-256 public point.
bool isPublicKey(std::string_view bytes);
// The same point as an OpenSSL key that the caller frees (EVP_PKEY_free); null when it is none.
EVP_PKEY* importPublicKey(std::string_view bytes);

// HKDF (RFC 5869) with SHA-256. Throws CryptoError when the KDF fails.
std::string hkdfSha256(std::string_view secret, std::string_view salt, std::string_view info, std::size_t length);

// The session key of a handshake: HKDF-SHA256 over the shared secret with the salt and the
// seal label, 32 bytes.
std::string sessionKey(std::string_view sharedSecret, std::string_view salt);

} // namespace Wire

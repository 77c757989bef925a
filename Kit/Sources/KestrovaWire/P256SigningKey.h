#pragma once
// ECDSA P-256 keys of personal API keys. The private key travels only as its raw 32-byte scalar
// (inside the token the member is shown once); the server keeps the public key in the
// uncompressed X9.63 form (65 bytes). Signatures are the raw r || s pair, 64 bytes, over the
// SHA-256 of the message.
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace Wire {

class P256SigningKey {
public:
  // A fresh key whose public point has the compact form: y is the smaller of y and p - y (the
  // scalar is replaced by n - d when it is not). Throws CryptoError when the generator fails.
  static P256SigningKey generate();
  // The key of a raw scalar (32 bytes, 0 < d < n). Throws CryptoError otherwise.
  static P256SigningKey fromScalar(std::string_view scalar);

  P256SigningKey(P256SigningKey&&) noexcept;
  P256SigningKey& operator=(P256SigningKey&&) noexcept;
  ~P256SigningKey();

  // The raw private scalar, 32 bytes big-endian.
  std::string scalar() const;
  // The public key, 65 bytes.
  std::string publicKey() const;
  // r || s, 64 bytes. Throws CryptoError when signing fails.
  std::string sign(std::string_view message) const;

private:
  P256SigningKey(EVP_PKEY* key, std::string scalar, std::string publicKey);
  EVP_PKEY* key_ = nullptr;
  std::string scalar_;
  std::string public_;
};

// True when `signature` (r || s, 64 bytes) is the signature of `message` under `publicKey` (a
// valid uncompressed P-256 point); false for anything malformed.
bool verifyP256(std::string_view publicKey, std::string_view message, std::string_view signature);

} // namespace Wire

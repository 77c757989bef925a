#pragma once
// The server's P-256 signing key for project files it hands out (.kest). It lives in a 0600 file
// in the data folder, made on first start; the public half is published so anyone can check a
// file's origin.
#include <filesystem>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace server {

class SigningKey {
public:
  // Reads the PEM key file, or makes it when it is missing. Throws when it cannot.
  explicit SigningKey(const std::filesystem::path& keyFile);
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  // ECDSA with SHA-256, DER-encoded.
  std::string sign(std::string_view bytes) const;
  bool verify(std::string_view bytes, std::string_view signature) const;
  // The public key: the uncompressed point (65 bytes) and as PEM.
  std::string publicKey() const;
  std::string publicKeyPem() const;

private:
  EVP_PKEY* key_ = nullptr;
};

} // namespace server

/*
 * Makes ephemeral P-256 key pairs, agrees on a secret with a peer's public key and stretches that
 * secret into a session key. Peer bytes pass through importPublic before any use, so agree,
 * isPublicKey and importPublicKey accept exactly the same keys. A handshake calls generate, sends
 * publicKey, then feeds the result of agree and a salt to sessionKey; both ends must use the same
 * salt to reach the same key.
 */
#include "KestrovaWire/KeyAgreement.h"

#include "KestrovaWire/Wire.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <utility>

namespace Wire {
namespace {

constexpr std::size_t publicKeySize = 65;

struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The peer key as an EVP_PKEY, checked to lie on the curve; none otherwise.
Pkey importPublic(std::string_view bytes) {
  // The size test comes first, so bytes[0] is not read from an empty view. Compressed points (33
  // bytes, 0x02 or 0x03) are refused here.
  if (bytes.size() != publicKeySize || bytes[0] != 0x04) return nullptr;
  char group[] = "prime256v1";
  // OSSL_PARAM takes non-const pointers and does not copy what they point to, so this copy and
  // group must live until EVP_PKEY_fromdata has run.
  std::string copy(bytes);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, copy.data(), copy.size()),
      OSSL_PARAM_construct_end(),
  };
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params) != 1) {
    return nullptr;
  }
  Pkey key(raw);
  PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  // A point off the curve would make the agreement unsound, so the key is handed out only after
  // OpenSSL's full public key check.
  if (!check || EVP_PKEY_public_check(check.get()) != 1) return nullptr;
  return key;
}

} // namespace

// Takes ownership of key; the destructor frees it.
KeyPair::KeyPair(EVP_PKEY* key) : key_(key) {}
// The source is left with a null key, which EVP_PKEY_free ignores, so the key is freed once. A
// moved-from pair can only be assigned to or destroyed.
KeyPair::KeyPair(KeyPair&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
KeyPair& KeyPair::operator=(KeyPair&& other) noexcept {
  if (this != &other) {
    EVP_PKEY_free(key_);
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}
KeyPair::~KeyPair() { EVP_PKEY_free(key_); }

KeyPair KeyPair::generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  if (!key) throw CryptoError("P-256 key generation failed");
  return KeyPair(key);
}

std::string KeyPair::publicKey() const {
  unsigned char* out = nullptr;
  const std::size_t len = EVP_PKEY_get1_encoded_public_key(key_, &out);
  if (len != publicKeySize || !out) {
    // OpenSSL allocated this buffer, so it has to be freed on the failing path as well; freeing
    // null does nothing.
    OPENSSL_free(out);
    throw CryptoError("the public key could not be written");
  }
  std::string bytes(reinterpret_cast<char*>(out), len);
  OPENSSL_free(out);
  return bytes;
}

std::string KeyPair::agree(std::string_view peerPublicKey) const {
  Pkey peer = importPublic(peerPublicKey);
  if (!peer) throw CryptoError("the peer key is not a P-256 point");
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key_, nullptr));
  std::size_t len = 0;
  // The first derive call, with a null buffer, only reports the length needed. P-256 has a 32-byte
  // field, so another length means the keys do not fit.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer_ex(ctx.get(), peer.get(), 1) != 1 ||
      EVP_PKEY_derive(ctx.get(), nullptr, &len) != 1 || len != 32) {
    throw CryptoError("the key agreement failed");
  }
  std::string secret(len, '\0');
  if (EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(secret.data()), &len) != 1 || len != 32) {
    throw CryptoError("the key agreement failed");
  }
  return secret;
}

bool isPublicKey(std::string_view bytes) { return importPublic(bytes) != nullptr; }

// Gives up ownership: the caller must free the result, as verifyP256 does by putting it in a Pkey.
EVP_PKEY* importPublicKey(std::string_view bytes) { return importPublic(bytes).release(); }

std::string hkdfSha256(std::string_view secret, std::string_view salt, std::string_view info, std::size_t length) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (!kdf) throw CryptoError("HKDF is not available");
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  // The context holds its own reference to the algorithm, so this one can go before the context is
  // used.
  EVP_KDF_free(kdf);
  if (!ctx) throw CryptoError("HKDF could not start");
  std::string s(secret), a(salt), i(info);
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, s.data(), s.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, a.data(), a.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, i.data(), i.size()),
      OSSL_PARAM_construct_end(),
  };
  std::string out(length, '\0');
  // HKDF with SHA-256 yields at most 255 * 32 = 8160 bytes; a greater length fails here and ends
  // in the throw below.
  const int ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), out.size(), params);
  EVP_KDF_CTX_free(ctx);
  if (ok != 1) throw CryptoError("HKDF failed");
  return out;
}

std::string sessionKey(std::string_view sharedSecret, std::string_view salt) {
  return hkdfSha256(sharedSecret, salt, sealLabel, keySize);
}

} // namespace Wire

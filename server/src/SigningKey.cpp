/*
 * Holds one EC key and uses it through OpenSSL to sign, to verify and to export the public half.
 * The constructor reads the key from its file even when it has just written it, so a new key
 * passes the same check as an old one. After that key_ stays as it is, and each method works with
 * a context or buffer of its own.
 */
#include "SigningKey.h"

#include "SecretBox.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

namespace server {
namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

// Copies the bytes out, because the memory belongs to the BIO and goes when it is freed.
std::string drain(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, std::size_t(size));
}

} // namespace

SigningKey::SigningKey(const std::filesystem::path& keyFile) {
  // Only a missing file leads to a new key. A damaged one throws further down instead of being
  // replaced, since signatures made with the old key would not verify under a new one.
  if (!std::filesystem::exists(keyFile)) {
    EVP_PKEY* fresh = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!fresh) throw std::runtime_error("cannot make the signing key");
    Bio out(BIO_new(BIO_s_mem()));
    // The result is kept and thrown on later, so that the raw key pointer is freed first on both
    // outcomes.
    const bool written = out && PEM_write_bio_PrivateKey(out.get(), fresh, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    EVP_PKEY_free(fresh);
    if (!written) throw std::runtime_error("cannot write the signing key");
    writePrivateFile(keyFile, drain(out.get()));
  }
  ::chmod(keyFile.c_str(), 0600);
  Bio in(BIO_new_file(keyFile.c_str(), "r"));
  if (!in) throw std::runtime_error("cannot read " + keyFile.string());
  key_ = PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr);
  if (!key_ || !EVP_PKEY_is_a(key_, "EC")) throw std::runtime_error("the signing key file is damaged: " + keyFile.string());
}

SigningKey::~SigningKey() { EVP_PKEY_free(key_); }

std::string SigningKey::sign(std::string_view bytes) const {
  MdCtx ctx(EVP_MD_CTX_new());
  std::size_t size = 0;
  // With no output buffer, the signing call only reports the largest size a signature can have.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  std::string out(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  // A DER signature varies in length: if 72 bytes were reserved and 70 written, two zero bytes
  // would otherwise trail it.
  out.resize(size);
  return out;
}

bool SigningKey::verify(std::string_view bytes, std::string_view signature) const {
  MdCtx ctx(EVP_MD_CTX_new());
  // An OpenSSL error gives false just as a wrong signature does; unlike sign, this throws nothing
  // for either.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
}

std::string SigningKey::publicKey() const {
  std::size_t size = 0;
  // The first call asks for the length, the second fills the buffer: 1 format byte and two 32-byte
  // coordinates make 65.
  if (EVP_PKEY_get_octet_string_param(key_, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, nullptr, 0, &size) != 1) {
    throw std::runtime_error("cannot read the public key");
  }
  std::string out(size, '\0');
  if (EVP_PKEY_get_octet_string_param(key_, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY,
                                      reinterpret_cast<unsigned char*>(out.data()), size, &size) != 1) {
    throw std::runtime_error("cannot read the public key");
  }
  out.resize(size);
  return out;
}

std::string SigningKey::publicKeyPem() const {
  Bio out(BIO_new(BIO_s_mem()));
  if (!out || PEM_write_bio_PUBKEY(out.get(), key_) != 1) throw std::runtime_error("cannot write the public key");
  return drain(out.get());
}

} // namespace server

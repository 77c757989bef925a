/*
 * Creates, rebuilds and uses P-256 signing keys, and verifies their signatures. Both factories
 * start from a scalar, compute its public point through Curve and hand both to keyOf for the
 * OpenSSL key; the object then keeps the key, the scalar and the point together. OpenSSL signs and
 * verifies in DER, while callers see a fixed 64-byte r || s, so sign and verifyP256 convert
 * between the two. Failures while making keys or signing throw CryptoError, whereas verifyP256
 * answers false.
 */
#include "KestrovaWire/P256SigningKey.h"

#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/Wire.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <memory>
#include <utility>

namespace Wire {
namespace {

constexpr std::size_t scalarSize = 32;
constexpr std::size_t pointSize = 65;

// The free function is a template argument, so the deleter holds no state and the unique_ptr
// aliases below stay the size of a plain pointer.
template <typename T, void (*Free)(T*)> struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Bn = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_clear_free>>;
using BnCtx = std::unique_ptr<BN_CTX, Deleter<BN_CTX, BN_CTX_free>>;
using Group = std::unique_ptr<EC_GROUP, Deleter<EC_GROUP, EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Deleter<EC_POINT, EC_POINT_free>>;
using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Sig = std::unique_ptr<ECDSA_SIG, Deleter<ECDSA_SIG, ECDSA_SIG_free>>;
using ParamBld = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;

struct OsslFree {
  void operator()(unsigned char* p) const { OPENSSL_free(p); }
};

// Reads the bytes as a big-endian number. The result is null when OpenSSL fails, so callers test
// it before use.
Bn bn(std::string_view bytes) {
  return Bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), nullptr));
}

// Writes n big-endian at a fixed width, padded with zeros on the left: a value that needs 31 bytes
// comes out as one zero byte and those 31. A value wider than size throws instead of being cut.
std::string bytesOf(const BIGNUM* n, std::size_t size) {
  std::string out(size, '\0');
  if (BN_bn2binpad(n, reinterpret_cast<unsigned char*>(out.data()), int(size)) != int(size)) {
    throw CryptoError("a number does not fit");
  }
  return out;
}

// The P-256 group with its field prime p and the order of its base point. The members are owned,
// so when the constructor throws, those already made are freed. ctx is scratch space that calls
// write to, so one Curve must not be shared between threads.
struct Curve {
  Group group{EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1)};
  BnCtx ctx{BN_CTX_new()};
  Bn p{BN_new()};
  Bn order{BN_new()};
  Curve() {
    if (!group || !ctx || !p || !order || EC_GROUP_get_curve(group.get(), p.get(), nullptr, nullptr, ctx.get()) != 1 ||
        EC_GROUP_get_order(group.get(), order.get(), ctx.get()) != 1) {
      throw CryptoError("the P-256 curve is not available");
    }
  }
  // The uncompressed public point d·G.
  std::string pointOf(const BIGNUM* d) {
    Point point(EC_POINT_new(group.get()));
    std::string out(pointSize, '\0');
    // With the last two operands null, EC_POINT_mul computes only the multiple of the curve's base
    // point.
    if (!point || EC_POINT_mul(group.get(), point.get(), d, nullptr, nullptr, ctx.get()) != 1 ||
        EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED,
                           reinterpret_cast<unsigned char*>(out.data()), out.size(), ctx.get()) != pointSize) {
      throw CryptoError("the public point could not be made");
    }
    return out;
  }
};

// Builds the OpenSSL key from both halves. Nothing here compares them, so point must come from
// pointOf for the same d.
Pkey keyOf(const BIGNUM* d, const std::string& point) {
  ParamBld bld(OSSL_PARAM_BLD_new());
  if (!bld || OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) != 1 ||
      OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, d) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) != 1) {
    throw CryptoError("the key could not be built");
  }
  // The builder keeps pointers to d and the point's bytes until this call copies them, so both
  // must stay alive up to here.
  Params params(OSSL_PARAM_BLD_to_param(bld.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_KEYPAIR, params.get()) != 1) {
    throw CryptoError("the key could not be built");
  }
  return Pkey(raw);
}

} // namespace

P256SigningKey::P256SigningKey(EVP_PKEY* key, std::string scalar, std::string publicKey)
    : key_(key), scalar_(std::move(scalar)), public_(std::move(publicKey)) {}
// Nulling the source's key leaves one owner, so the two destructors do not free it twice.
P256SigningKey::P256SigningKey(P256SigningKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), scalar_(std::move(other.scalar_)), public_(std::move(other.public_)) {}
P256SigningKey& P256SigningKey::operator=(P256SigningKey&& other) noexcept {
  if (this != &other) {
    EVP_PKEY_free(key_);
    key_ = std::exchange(other.key_, nullptr);
    scalar_ = std::move(other.scalar_);
    public_ = std::move(other.public_);
  }
  return *this;
}
P256SigningKey::~P256SigningKey() {
  EVP_PKEY_free(key_);
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about to
  // be released.
  OPENSSL_cleanse(scalar_.data(), scalar_.size());
}

P256SigningKey P256SigningKey::generate() {
  Curve curve;
  Bn d(BN_new());
  // 0 < d < n.
  if (!d || BN_priv_rand_range(d.get(), curve.order.get()) != 1) throw CryptoError("random source failed");
  // BN_priv_rand_range draws from 0 up to n - 1, so zero is possible, though hardly ever met, and
  // has to be drawn again.
  while (BN_is_zero(d.get())) {
    if (BN_priv_rand_range(d.get(), curve.order.get()) != 1) throw CryptoError("random source failed");
  }
  std::string point = curve.pointOf(d.get());
  // -P = (x, p - y) is the point of n - d: take whichever has the smaller y.
  Bn y = bn(std::string_view(point).substr(1 + scalarSize));
  Bn py(BN_new());
  if (!y || !py || BN_sub(py.get(), curve.p.get(), y.get()) != 1) throw CryptoError("the point could not be read");
  // The prime p is odd, so y and p - y are never equal. With a toy p of 23, y = 15 is above 23 -
  // 15 = 8 and the scalar is turned, while y = 8 is kept.
  if (BN_cmp(y.get(), py.get()) > 0) {
    if (BN_sub(d.get(), curve.order.get(), d.get()) != 1) throw CryptoError("the scalar could not be turned");
    // The point must be made anew from the turned scalar, or keyOf would get halves that do not
    // match.
    point = curve.pointOf(d.get());
  }
  Pkey key = keyOf(d.get(), point);
  return P256SigningKey(key.release(), bytesOf(d.get(), scalarSize), std::move(point));
}

P256SigningKey P256SigningKey::fromScalar(std::string_view scalar) {
  if (scalar.size() != scalarSize) throw CryptoError("a P-256 scalar has 32 bytes");
  Curve curve;
  Bn d = bn(scalar);
  // Zero gives the point at infinity, and a scalar of n or more would name the same point as a
  // smaller one.
  if (!d || BN_is_zero(d.get()) || BN_cmp(d.get(), curve.order.get()) >= 0) throw CryptoError("the scalar is out of range");
  // The scalar is kept as given and not turned as in generate, so this key's y may be the larger
  // one.
  std::string point = curve.pointOf(d.get());
  Pkey key = keyOf(d.get(), point);
  return P256SigningKey(key.release(), std::string(scalar), std::move(point));
}

std::string P256SigningKey::scalar() const { return scalar_; }
std::string P256SigningKey::publicKey() const { return public_; }

std::string P256SigningKey::sign(std::string_view message) const {
  MdCtx md(EVP_MD_CTX_new());
  std::size_t len = 0;
  // The null output buffer makes this call report only the greatest signature size.
  if (!md || EVP_DigestSignInit_ex(md.get(), nullptr, "SHA256", nullptr, nullptr, key_, nullptr) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw CryptoError("signing failed");
  }
  std::string der(len, '\0');
  // DER drops leading zeros, so the signature may be shorter than the bound; len now holds its
  // true length, which the parse below uses.
  if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(der.data()), &len,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw CryptoError("signing failed");
  }
  // d2i_ECDSA_SIG moves the pointer it is given, so it gets this separate one.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  Sig sig(d2i_ECDSA_SIG(nullptr, &p, long(len)));
  if (!sig) throw CryptoError("signing failed");
  // The get0 calls lend pointers into sig, which must outlive both conversions. Fixed widths put s
  // at byte 32 whatever the size of r.
  return bytesOf(ECDSA_SIG_get0_r(sig.get()), scalarSize) + bytesOf(ECDSA_SIG_get0_s(sig.get()), scalarSize);
}

bool verifyP256(std::string_view publicKey, std::string_view message, std::string_view signature) {
  if (signature.size() != 2 * scalarSize) return false;
  Pkey key(importPublicKey(publicKey));
  if (!key) return false;
  Sig sig(ECDSA_SIG_new());
  Bn r = bn(signature.substr(0, scalarSize));
  Bn s = bn(signature.substr(scalarSize));
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1) return false;
  // On success ECDSA_SIG_set0 has taken over both numbers, so they are let go here to avoid a
  // second free. When it fails, the smart pointers still own them.
  r.release();
  s.release();
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_ECDSA_SIG allocates the buffer itself; hold frees it.
  const int derLen = i2d_ECDSA_SIG(sig.get(), &der);
  if (derLen <= 0) return false;
  std::unique_ptr<unsigned char, OsslFree> hold(der);
  MdCtx md(EVP_MD_CTX_new());
  // EVP_DigestVerify returns 0 for a wrong signature and may return a negative value for an error,
  // so only exactly 1 counts as valid.
  return md && EVP_DigestVerifyInit_ex(md.get(), nullptr, "SHA256", nullptr, nullptr, key.get(), nullptr) == 1 &&
         EVP_DigestVerify(md.get(), der, std::size_t(derLen), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

} // namespace Wire

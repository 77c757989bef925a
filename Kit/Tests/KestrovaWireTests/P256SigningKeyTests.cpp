// P-256 signing keys of personal API keys: compact public points, the scalar round trip the token
// depends on, signatures checked against the right key only, and tokens read back exactly.
#include "KestrovaWire/KeySignIn.h"
#include "KestrovaWire/P256SigningKey.h"
#include "KestrovaWire/Wire.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>

namespace {

// p of P-256, big-endian.
const std::string fieldPrime = std::string("\xff\xff\xff\xff\x00\x00\x00\x01", 8) + std::string(12, '\0') +
                               std::string(12, '\xff');

bool yIsSmall(const std::string& point) {
  BIGNUM* p = BN_bin2bn(reinterpret_cast<const unsigned char*>(fieldPrime.data()), 32, nullptr);
  BIGNUM* y = BN_bin2bn(reinterpret_cast<const unsigned char*>(point.data()) + 33, 32, nullptr);
  BIGNUM* py = BN_new();
  BN_sub(py, p, y);
  const bool small = BN_cmp(y, py) <= 0;
  BN_free(p);
  BN_free(y);
  BN_free(py);
  return small;
}

TEST(P256SigningKey, FreshKeysAreCompactAndComeBackFromTheirScalar) {
  // Half of all points have the larger y, so forty keys would all be compact by chance once in 2^40.
  for (int i = 0; i < 40; ++i) {
    const auto key = Wire::P256SigningKey::generate();
    ASSERT_EQ(key.publicKey().size(), 65u);
    EXPECT_TRUE(yIsSmall(key.publicKey()));
    const auto again = Wire::P256SigningKey::fromScalar(key.scalar());
    EXPECT_EQ(again.publicKey(), key.publicKey());
    const std::string message = "message " + std::to_string(i);
    EXPECT_TRUE(Wire::verifyP256(key.publicKey(), message, again.sign(message)));
    EXPECT_FALSE(Wire::verifyP256(key.publicKey(), message + ".", again.sign(message)));
  }
}

TEST(P256SigningKey, OutOfRangeScalarsAndForeignSignaturesAreRefused) {
  EXPECT_THROW(Wire::P256SigningKey::fromScalar(std::string(32, '\0')), Wire::CryptoError);
  EXPECT_THROW(Wire::P256SigningKey::fromScalar(std::string(32, '\xff')), Wire::CryptoError);
  EXPECT_THROW(Wire::P256SigningKey::fromScalar(std::string(31, '\1')), Wire::CryptoError);
  const auto a = Wire::P256SigningKey::generate();
  const auto b = Wire::P256SigningKey::generate();
  EXPECT_FALSE(Wire::verifyP256(b.publicKey(), "m", a.sign("m")));
  EXPECT_FALSE(Wire::verifyP256(a.publicKey(), "m", a.sign("m").substr(1)));
  EXPECT_FALSE(Wire::verifyP256(std::string(65, '\4'), "m", a.sign("m")));
}

TEST(KeyToken, ReadsBackWhatItWritesAndNothingElse) {
  const auto key = Wire::P256SigningKey::generate();
  const std::string token = Wire::formatKeyToken("k0123", key.scalar());
  EXPECT_EQ(token.size(), 4u + 5 + 1 + 43);
  const auto parsed = Wire::parseKeyToken(token);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->keyId, "k0123");
  EXPECT_EQ(parsed->scalar, key.scalar());
  for (const std::string bad : {std::string("kst_.") + token.substr(10), token.substr(4), token + "A", "kst_k0123" + token.substr(9, 1)}) {
    EXPECT_FALSE(Wire::parseKeyToken(bad)) << bad;
  }
}

} // namespace

/*
 * Tests the layers that a sealed message rests on: strict base64, authenticated encryption, key
 * derivation and P-256 key agreement. Two key pairs agree on a shared secret, a salt turns that
 * into a session key, and sealing needs a 32-byte key. Bad input to sealing or agreement throws
 * CryptoError, while opening and decoding report failure through an empty result.
 */
#include "KestrovaWire/Base64.h"
#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/KeyAgreement.h"
#include "KestrovaWire/Random.h"
#include "KestrovaWire/Wire.h"

#include <gtest/gtest.h>

#include <set>

using namespace Wire;

namespace {

// Takes two digits at a time, so a lone last digit is dropped; a pair that doesn't start with a
// hex digit makes std::stoi throw.
std::string unhex(std::string_view h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
  return out;
}

} // namespace

TEST(Base64, RfcVectorsBothWays) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(base64(plain), coded);
    EXPECT_EQ(unbase64(coded), plain) << coded;
  }
}

TEST(Base64, RejectsAnythingButStrictStandardForm) {
  // "Zh==" and "Zm9=" have correct padding but non-zero leftover bits: h is 33, or 100001, and its
  // low four bits must be zero.
  for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v\n", "Zm-v", "Zm_v", "Zh==", "Zm9=", "=Zm9", "Zg==Zg=="}) {
    EXPECT_FALSE(unbase64(bad).has_value()) << bad;
  }
}

TEST(Cipher, SealOpensWithSameKeyAndDataOnly) {
  const std::string key = randomBytes(32);
  const std::string sealed = seal(key, "body", "aad");
  ASSERT_EQ(sealed.size(), 4 + sealOverhead);
  EXPECT_EQ(open(key, sealed, "aad"), "body");
  EXPECT_EQ(open(key, seal(key, "", "x"), "x"), "");

  EXPECT_FALSE(open(randomBytes(32), sealed, "aad"));   // wrong key
  EXPECT_FALSE(open(key, sealed, "aae"));               // other data
  EXPECT_FALSE(open(key.substr(0, 31), sealed, "aad")); // short key
  // A stride of 7 skips no byte, and since 7 and 8 share no factor it reaches each bit position in
  // turn: 0, 7, 14 (byte 1, bit 6).
  for (std::size_t bit = 0; bit < sealed.size() * 8; bit += 7) {
    std::string flipped = sealed;
    flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
    EXPECT_FALSE(open(key, flipped, "aad")) << "bit " << bit;
  }
  EXPECT_FALSE(open(key, sealed.substr(0, 27), "aad"));
  EXPECT_FALSE(open(key, "", "aad"));
}

TEST(Cipher, EverySealHasItsOwnNonce) {
  const std::string key = randomBytes(32);
  std::set<std::string> ivs;
  // The set drops duplicates, so 50 entries mean 50 different prefixes.
  for (int i = 0; i < 50; ++i) ivs.insert(seal(key, "same", "same").substr(0, ivSize));
  EXPECT_EQ(ivs.size(), 50u);
}

TEST(Cipher, KeyOfWrongLengthIsCipherFailure) {
  EXPECT_THROW(seal("", "x", ""), CryptoError);
  EXPECT_THROW(seal(std::string(16, 'k'), "x", ""), CryptoError);
}

TEST(Hkdf, Rfc5869CaseOne) {
  // 42 bytes exceed one 32-byte SHA-256 block, so the expansion must chain into a second.
  const std::string okm = hkdfSha256(std::string(22, '\x0b'), unhex("000102030405060708090a0b0c"),
                                     unhex("f0f1f2f3f4f5f6f7f8f9"), 42);
  EXPECT_EQ(hex(okm), "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
}

TEST(KeyAgreement, BothSidesDeriveTheSameKey) {
  const KeyPair a = KeyPair::generate();
  const KeyPair b = KeyPair::generate();
  ASSERT_EQ(a.publicKey().size(), 65u);
  EXPECT_EQ(a.publicKey()[0], '\x04');
  EXPECT_EQ(base64(a.publicKey()).size(), 88u);
  const std::string ab = a.agree(b.publicKey());
  EXPECT_EQ(ab.size(), 32u);
  EXPECT_EQ(ab, b.agree(a.publicKey()));
  const std::string salt = randomBytes(32);
  EXPECT_EQ(sessionKey(ab, salt), sessionKey(b.agree(a.publicKey()), salt));
  EXPECT_NE(sessionKey(ab, salt), sessionKey(ab, randomBytes(32)));
  EXPECT_EQ(sealLabel.size(), 16u);
}

TEST(KeyAgreement, RejectsKeysThatAreNotCurvePoints) {
  const KeyPair a = KeyPair::generate();
  std::string offCurve = KeyPair::generate().publicKey();
  // For one x only y and p − y lie on the curve, so changing y's last bit leaves it.
  offCurve[64] = char(offCurve[64] ^ 1);
  std::string compressed = a.publicKey().substr(0, 33);
  compressed[0] = '\x02';
  for (const std::string& bad : {std::string(), std::string(65, '\0'), offCurve, compressed}) {
    EXPECT_FALSE(isPublicKey(bad));
    EXPECT_THROW(a.agree(bad), CryptoError);
  }
  EXPECT_TRUE(isPublicKey(a.publicKey()));
}

TEST(Random, BelowStaysInRange) {
  for (int i = 0; i < 200; ++i) EXPECT_LT(randomBelow(10), 10u);
  EXPECT_THROW(randomBelow(0), std::invalid_argument);
}

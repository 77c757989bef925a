// The one gzip writer: its output is what the system's gzip reader and our own unpacking accept,
// with the trailer a standard reader checks.
#include "Bridge/Gzip.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random bytes
// hardly compress, so the packed form stays about as long as the input.
QByteArray noise(qsizetype n, unsigned seed) {
  std::mt19937 gen(seed);
  QByteArray out(n, Qt::Uninitialized);
  for (auto& c : out) c = char(gen() & 0xFF);
  return out;
}

// `gzip -t` on the bytes, and `gzip -dc` back.
std::pair<int, QByteArray> systemGzip(const QByteArray& packed) {
  // The directory and its file go when this returns. A file that cannot be opened gives -1, and
  // bytes that fail `gzip -t` come back as that exit code with no data, so unpacking runs only
  // after the check passes.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("x.gz"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {-1, {}};
  file.write(packed);
  file.close();
  QProcess test;
  test.start(QStringLiteral("gzip"), {QStringLiteral("-t"), path});
  test.waitForFinished(60000);
  if (test.exitCode() != 0) return {test.exitCode(), {}};
  QProcess unpack;
  unpack.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
  unpack.waitForFinished(60000);
  return {unpack.exitCode(), unpack.readAllStandardOutput()};
}

quint32 le32(const QByteArray& b, qsizetype at) {
  // Each byte goes through quint8 first: char may be signed, and a byte such as 0x80 would
  // otherwise widen to 0xFFFFFF80 and spoil the higher bits. The caller must leave four bytes from
  // `at` on.
  return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
         quint32(quint8(b[at + 3])) << 24;
}

} // namespace

TEST(Gzip, TheSystemReaderAcceptsEveryMemberAndGetsTheInputBack) {
  const struct {
    const char* what;
    QByteArray input;
  } cases[] = {
      {"1 byte", QByteArray("k")},
      {"300 bytes", QByteArray(300, 'a')},
      {"Korean text", QStringLiteral("# 설명서\n\n주문 흐름 · 규칙\n").toUtf8()},
      {"5 MiB of noise", noise(5 * 1024 * 1024, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto packed = Gzip::compress(c.input);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->left(10), QByteArray::fromHex("1f8b0800000000000003"));
    // The trailer is the last eight bytes: the checksum of the unpacked input, then its length,
    // both little-endian.
    EXPECT_EQ(le32(*packed, packed->size() - 8), Gzip::crc32(c.input));
    EXPECT_EQ(le32(*packed, packed->size() - 4), quint32(c.input.size()));
    const auto [code, back] = systemGzip(*packed);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(back, c.input);
    EXPECT_EQ(Gzip::gunzip(*packed), c.input);
  }
}

TEST(Gzip, ThreeHundredBytesEndWithTheirLength) {
  const auto packed = Gzip::compress(QByteArray(300, 'x'));
  ASSERT_TRUE(packed);
  // 300 is 0x0000012C, so with the lowest byte first it is stored as 2c 01 00 00.
  EXPECT_EQ(packed->right(4), QByteArray::fromHex("2c010000"));
}

TEST(Gzip, Crc32IsZlibsAndPngs) {
  EXPECT_EQ(Gzip::crc32({}), 0u);
  EXPECT_EQ(Gzip::crc32("123456789"), 0xCBF43926u); // the check value of CRC-32/ISO-HDLC
  EXPECT_EQ(Gzip::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

// Attachments for the assistant: which files are taken and how, at the edges of every limit —
// pictures sent as they came or made smaller, text files probed, decoded and cut — and the parts
// they make of a message.
#include "Assistant/ChatFile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

namespace {

// A quality of -1 leaves the choice to the encoder. Saving fails if Qt has no writer for the
// format, so a missing image plugin shows up here and not as a wrong result later.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
  return bytes;
}

// A picture that compresses well: stripes, not noise.
QImage striped(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  // Whole-number division makes squares of 40 by 40 pixels in two colours, large even areas that
  // PNG packs tightly. That keeps the file small enough to be padded to an exact size.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, (x / 40 + y / 40) % 2 ? 0xff3366cc : 0xfff0e0d0);
  return image;
}

// Random colours with full opacity leave a PNG encoder almost nothing to save: 1700 × 1700 pixels
// at three bytes each stay near 8.7 million bytes.
QImage noise(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  auto* rng = QRandomGenerator::global();
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = 0xff000000u | (rng->generate() & 0xffffffu);
  }
  return image;
}

// A PNG grown to exactly `total` bytes by a text chunk before its end, which readers skip.
QByteArray paddedPng(const QImage& image, qsizetype total) {
  QByteArray png = encode(image, "PNG");
  const qsizetype end = png.size() - 12; // the IEND chunk
  // A chunk costs 12 bytes besides its data: four each for length, type and checksum. The data
  // begins with the keyword "pad" and a zero byte, so a fill of at least 5 leaves one byte or more
  // of text.
  const qsizetype fill = total - png.size() - 12;
  EXPECT_GE(fill, 5);
  QByteArray chunk(4, '\0');
  qToBigEndian<quint32>(quint32(fill), chunk.data());
  QByteArray typed = QByteArray("tEXt") + QByteArray("pad") + '\0' + QByteArray(fill - 4, 'x');
  chunk += typed;
  QByteArray crc(4, '\0');
  // The checksum covers the type and the data but not the length. PNG stores both numbers in
  // big-endian order, and a reader may reject the file if either is wrong.
  qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), crc.data());
  chunk += crc;
  png.insert(end, chunk);
  EXPECT_EQ(png.size(), total);
  return png;
}

// Asks the reader for the size of the picture as it would be sent, after undoing the Base64. The
// picture is not decoded in full.
QSize sizeOfData(const ChatFile& f) {
  QByteArray bytes = QByteArray::fromBase64(*f.data);
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer);
  return reader.size();
}

// An empty string means the file was taken, which lets the tables below hold taken and refused
// files side by side.
QString refusalOf(const ChatFile::Result& r) { return std::holds_alternative<QString>(r) ? std::get<QString>(r) : QString(); }

class ChatFiles : public ::testing::Test {
protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // The file is closed when this object goes out of scope on return, so the bytes are on disk
    // before a caller reads the path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
};

} // namespace

TEST_F(ChatFiles, PicturesWithinBothLimitsGoAsTheyCameAndOthersAreMadeSmaller) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString mime;
    bool asTheyCame;
    QSize sent;
  };
  const QImage wide = striped(1600, 900);
  // The limits are 3 × 1,048,576 = 3,145,728 bytes and 1,600 pixels on the longer side, both
  // inclusive. One byte more keeps the size but is encoded anew. One pixel more scales the height
  // to 900 × 1600 / 1601 = 899.4, so 899. The small TIFF is within both limits and is converted
  // because of its format.
  const std::vector<Case> cases{
      {"3 MiB and 1,600 px", paddedPng(wide, 3145728), "image/png", true, {1600, 900}},
      {"one byte more", paddedPng(wide, 3145729), "image/png", false, {1600, 900}},
      {"one pixel more", encode(striped(1601, 900), "PNG"), "image/png", false, {1600, 899}},
      {"a JPEG within the limits", encode(striped(1200, 1600), "JPEG", 90), "image/jpeg", true, {1200, 1600}},
      {"a large PNG that stays large as PNG", encode(noise(1700, 1700), "PNG"), "image/jpeg", false, {1600, 1600}},
      {"a small TIFF", encode(striped(300, 200), "TIFF"), "image/jpeg", false, {300, 200}},
      {"a small WebP", encode(striped(300, 200), "WEBP"), "image/webp", true, {300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases get the same name, although some are JPEG, TIFF or WebP, so the expected type must
    // come from the bytes.
    const ChatFile f = ChatFile::picture(c.bytes, QStringLiteral("p.png"));
    EXPECT_EQ(f.kind, QStringLiteral("image"));
    EXPECT_EQ(f.mime, c.mime);
    // The size told is that of the original, also when a smaller version is sent.
    EXPECT_EQ(f.size, c.bytes.size());
    ASSERT_TRUE(f.data);
    // Compares the equality itself with the expected answer, so a picture that should have been
    // encoded anew fails if its bytes come through unchanged.
    EXPECT_EQ(QByteArray::fromBase64(*f.data) == c.bytes, c.asTheyCame);
    EXPECT_EQ(sizeOfData(f), c.sent);
    EXPECT_FALSE(f.thumbnail.isNull());
    ASSERT_TRUE(f.thumb);
    EXPECT_LE(QByteArray::fromBase64(*f.thumb).size(), ChatFile::previewBytes);
    EXPECT_LE(std::max(f.thumbnail.width(), f.thumbnail.height()), ChatFile::previewSide);
  }
}

TEST_F(ChatFiles, AFileIsTakenByItsExtensionAndRefusedWithASentenceNamingIt) {
  QByteArray text7999(9000, 'a'), text8000(9000, 'a');
  // The probe for zero bytes covers the first 8,000. Index 7999 is the last one inside it and
  // index 8000 the first one outside.
  text7999[7999] = '\0';
  text8000[8000] = '\0';
  const QByteArray heic = QByteArray::fromHex("0000001c667479706865696300000000") + QByteArray(200, '\x01');
  struct Case {
    QString name;
    QByteArray bytes;
    QString refusal; // empty: taken
    QString kind;
  };
  // The ending decides how a file is read, whatever its case. An SVG counts as text, and a .png
  // holding plain words is tried as a picture and refused as one that can't be read.
  const std::vector<Case> cases{
      {QStringLiteral("schema.SQL"), "create table t (id int);", {}, QStringLiteral("text")},
      {QStringLiteral("drawing.svg"), "<svg xmlns='http://www.w3.org/2000/svg'/>", {}, QStringLiteral("text")},
      {QStringLiteral("notes.c"), "int main() {}", {}, QStringLiteral("text")},
      {QStringLiteral("zero-at-7999.txt"), text7999, QStringLiteral("「zero-at-7999.txt」 — 글 파일이 아닙니다."), {}},
      {QStringLiteral("zero-at-8000.txt"), text8000, {}, QStringLiteral("text")},
      {QStringLiteral("blob.xyzzy"), QByteArray(64, '\x07'),
       QStringLiteral("「blob.xyzzy」 — 그림(PNG · JPEG · GIF · WebP)과 글 파일(SQL · 마크다운 · JSON · 코드 …)만 첨부할 수 있습니다."), {}},
      {QStringLiteral("photo.heic"), heic, QStringLiteral("「photo.heic」 — 읽지 못하는 그림입니다."), {}},
      {QStringLiteral("fake.png"), "not a picture at all", QStringLiteral("「fake.png」 — 읽지 못하는 그림입니다."), {}},
      {QStringLiteral("small.bmp"), encode(striped(20, 10), "BMP"), {}, QStringLiteral("image")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const auto r = ChatFile::tryRead(write(c.name, c.bytes));
    EXPECT_EQ(refusalOf(r), c.refusal);
    // Only files meant to be taken get here. std::get throws when the result holds a refusal,
    // which fails the test as well.
    if (c.refusal.isEmpty()) {
      EXPECT_EQ(std::get<ChatFile>(r).kind, c.kind);
      EXPECT_EQ(std::get<ChatFile>(r).name, c.name);
      EXPECT_EQ(std::get<ChatFile>(r).size, c.bytes.size());
    }
  }
}

TEST_F(ChatFiles, AFileTooLargeOrMissingIsRefusedBeforeAnythingIsRead) {
  const QString big = dir.filePath(QStringLiteral("huge.sql"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit is enough. The block around it closes the file before it is read.
    ASSERT_TRUE(f.resize(ChatFile::largestFile + 1)); // sparse: nothing is written
  }
  EXPECT_EQ(refusalOf(ChatFile::tryRead(big)), QStringLiteral("「huge.sql」 — 읽지 못했습니다."));
  EXPECT_EQ(refusalOf(ChatFile::tryRead(dir.filePath(QStringLiteral("gone.txt")))), QStringLiteral("「gone.txt」 — 읽지 못했습니다."));
  // A folder is refused with the same sentence as a missing file, named by the last part of its
  // path.
  EXPECT_EQ(refusalOf(ChatFile::tryRead(dir.path())), QStringLiteral("「%1」 — 읽지 못했습니다.").arg(QFileInfo(dir.path()).fileName()));
}

TEST_F(ChatFiles, TextsAreKeptUpToTwoHundredThousandCharactersAsAPersonCountsThem) {
  struct Case {
    const char* what;
    QString unit; // one user-perceived character
    qsizetype count;
    bool cut;
  };
  // Counting goes by visible characters, not by QChars. The letter with its accent is two QChars,
  // so the cut text is 400,000 long. A flag is four QChars, and 200,000 of them are kept whole at
  // 800,000.
  const std::vector<Case> cases{
      {"200,000 letters", QStringLiteral("가"), 200000, false},
      {"200,001 letters", QStringLiteral("가"), 200001, true},
      {"200,001 letters with a combining accent", QStringLiteral("e\u0301"), 200001, true},
      {"200,000 flags", QStringLiteral("🇰🇷"), 200000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray bytes = c.unit.repeated(c.count).toUtf8();
    const ChatFile f = ChatFile::read(write(QStringLiteral("long.md"), bytes));
    EXPECT_EQ(f.cut, c.cut);
    // The size is that of the whole file in bytes, even when the text was cut.
    EXPECT_EQ(f.size, bytes.size());
    ASSERT_TRUE(f.text);
    EXPECT_EQ(*f.text, c.unit.repeated(std::min<qsizetype>(c.count, 200000)));
  }
  // Not UTF-8: read as Latin-1.
  EXPECT_EQ(ChatFile::read(write(QStringLiteral("latin.txt"), "caf\xe9")).text, QStringLiteral("café"));
}

TEST_F(ChatFiles, MessagePartsAndSavedAttachments) {
  ChatFile picture = ChatFile::picture(encode(striped(40, 30), "PNG"), QStringLiteral("shot.png"));
  // A picture makes a part only when pictures are asked for and its data is still there; dropping
  // the data below takes the part away again.
  EXPECT_FALSE(picture.wire(false));
  const auto sent = picture.wire(true);
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["kind"], "image");
  EXPECT_EQ((*sent)["mime"], "image/png");
  EXPECT_EQ((*sent)["size"], picture.size);
  EXPECT_TRUE(sent->contains("thumb"));
  EXPECT_FALSE(sent->contains("text"));
  picture.data.reset();
  EXPECT_FALSE(picture.wire(true));

  ChatFile text = ChatFile::read(write(QStringLiteral("a.sql"), "select 1;"));
  text.cut = true;
  for (bool withPictures : {false, true}) {
    const auto part = text.wire(withPictures);
    ASSERT_TRUE(part);
    // The whole object is compared, so the cut mark set above must not appear in the part. The
    // choice about pictures makes no difference to a text.
    EXPECT_EQ(*part, (nlohmann::json{{"name", "a.sql"}, {"kind", "text"}, {"text", "select 1;"}, {"size", 9}}));
  }

  const ChatFile empty = ChatFile::fromHistory(nlohmann::json::object());
  EXPECT_EQ(empty.name, QStringLiteral("파일"));
  EXPECT_EQ(empty.kind, QStringLiteral("text"));
  EXPECT_EQ(empty.size, 0);
  // Goes out and back through the saved form. The preview returns, the full data does not, and the
  // id differs from that of the other restored file.
  const ChatFile back = ChatFile::fromHistory(*ChatFile::picture(encode(striped(40, 30), "PNG"), QStringLiteral("s.png")).wire(true));
  EXPECT_EQ(back.kind, QStringLiteral("image"));
  EXPECT_FALSE(back.data);
  EXPECT_FALSE(back.thumbnail.isNull());
  EXPECT_NE(back.id, empty.id);

  // The unit is chosen from the byte count before rounding. So 1,048,575 is still below a megabyte
  // and reads 1024.0 KB, though 1023.999 has been rounded up.
  for (const auto& [bytes, words] : std::vector<std::pair<qint64, const char*>>{
           {1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}})
    EXPECT_EQ(ChatFile::sizeWords(bytes), QLatin1String(words));
}

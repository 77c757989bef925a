#include "Assistant/ChatFile.h"

#include "KestrovaServer/Words.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace {

// Large enough for any picture under the file limit that a person means to send (128 megapixels),
// small enough that a crafted header can't make the decoder ask for gigabytes.
constexpr int allocationMegabytes = 512;

ChatFile::Refused unreadable(const QString& name) { return ChatFile::Refused(L(QStringLiteral("「{0}」 — 읽지 못했습니다."), name)); }
ChatFile::Refused notPicture(const QString& name) {
  return ChatFile::Refused(L(QStringLiteral("「{0}」 — 읽지 못하는 그림입니다."), name));
}
ChatFile::Refused notReduced(const QString& name) {
  return ChatFile::Refused(L(QStringLiteral("「{0}」 — 그림을 줄이지 못했습니다."), name));
}
ChatFile::Refused notText(const QString& name) { return ChatFile::Refused(L(QStringLiteral("「{0}」 — 글 파일이 아닙니다."), name)); }

std::optional<QString> mimeOfFormat(const QByteArray& format) {
  if (format == "png") return QStringLiteral("image/png");
  if (format == "jpeg" || format == "jpg") return QStringLiteral("image/jpeg");
  if (format == "gif") return QStringLiteral("image/gif");
  if (format == "webp") return QStringLiteral("image/webp");
  return std::nullopt;
}

QSize fitted(QSize size, int side) {
  if (std::max(size.width(), size.height()) <= side) return size;
  QSize out = size.scaled(side, side, Qt::KeepAspectRatio);
  return out.expandedTo(QSize(1, 1));
}

// The first picture of the bytes, its orientation applied, its longer side at most `side`. The
// decoder scales while it reads where it can (JPEG), so a large photo is never held whole.
QImage decoded(const QByteArray& bytes, int side) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  reader.setAllocationLimit(allocationMegabytes);
  if (const QSize raw = reader.size(); raw.isValid() && std::max(raw.width(), raw.height()) > side)
    reader.setScaledSize(fitted(raw, side));
  QImage image = reader.read();
  if (!image.isNull() && std::max(image.width(), image.height()) > side)
    image = image.scaled(fitted(image.size(), side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

// JPEG has no transparency: what is see-through is laid on white, not left to turn black.
QImage opaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return image;
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, image);
  return out;
}

std::optional<QByteArray> encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  const bool jpeg = qstrcmp(format, "jpeg") == 0;
  const QImage pixels = jpeg ? opaque(image) : image;
  // The pixels alone: text a picture carried (a PNG's comments, written again as JPEG comments)
  // neither travels nor swells a preview.
  const QImage bare(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), pixels.format());
  if (!writer.write(bare)) return std::nullopt;
  return bytes;
}

// The first `kept` user-perceived characters of a grapheme-split text, or none when it has no more.
std::optional<qsizetype> cutAt(const QString& text, qsizetype kept) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype at = 0;
  for (qsizetype count = 0; count < kept; ++count) {
    at = finder.toNextBoundary();
    if (at < 0) return std::nullopt;
  }
  return at < text.size() ? std::optional(at) : std::nullopt;
}

// The text with at most `kept` user-perceived characters, and whether anything was left out. The
// characters are counted in a generous beginning first, so a very long file is not split whole;
// a boundary before that beginning's end does not depend on what follows it.
std::pair<QString, bool> keptText(const QString& text, qsizetype kept) {
  if (text.size() <= kept) return {text, false};
  const qsizetype probe = std::min(text.size(), kept * 4);
  std::optional<qsizetype> at = cutAt(text.left(probe), kept);
  if (!at && probe < text.size()) at = cutAt(text, kept);
  if (!at) return {text, false};
  return {text.left(*at), true};
}

QString textIn(const nlohmann::json& o, const char* key, std::optional<QString> otherwise = std::nullopt) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  if (it != o.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
  return otherwise.value_or(QString());
}

std::optional<QString> optionalText(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  if (it != o.end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
  return std::nullopt;
}

} // namespace

ChatFile::Refused::Refused(QString words) : std::runtime_error(words.toStdString()), description(std::move(words)) {}

const QSet<QString>& ChatFile::textExtensions() {
  static const QSet<QString> all = [] {
    const QString list = QStringLiteral(
        "sql ddl txt md markdown csv tsv json jsonc yaml yml xml html htm css js mjs cjs ts tsx jsx java kt kts swift go rs py "
        "rb php c h cpp hpp cs scala sh bash zsh ps1 bat ini toml conf cfg properties env log gradle dockerfile graphql gql "
        "proto puml mmd vue svg");
    const QStringList words = list.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(words.begin(), words.end());
  }();
  return all;
}

ChatFile ChatFile::read(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const QString ext = info.suffix().toLower();
  // The type comes from the name alone, never from what the file holds.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  QFile file(path);
  // The size is looked at before anything is read: a huge file is never taken into memory.
  if (!info.isFile() || info.size() > largestFile || !file.open(QIODevice::ReadOnly)) throw unreadable(name);
  const QByteArray bytes = file.read(largestFile + 1);
  if (bytes.size() > largestFile || file.error() != QFileDevice::NoError) throw unreadable(name);

  const bool known = type.isValid() && !type.isDefault();
  if (known && type.name().startsWith(QLatin1String("image/")) && !type.name().startsWith(QLatin1String("image/svg")))
    return picture(bytes, name);
  if (!textExtensions().contains(ext) && !(known && type.inherits(QStringLiteral("text/plain"))))
    throw Refused(L(QStringLiteral("「{0}」 — 그림(PNG · JPEG · GIF · WebP)과 글 파일(SQL · 마크다운 · JSON · 코드 …)만 첨부할 수 있습니다."), name));
  if (bytes.left(zeroProbe).contains('\0')) throw notText(name);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  const auto [kept, cut] = keptText(text, textKept);
  ChatFile out;
  out.name = name;
  out.kind = QStringLiteral("text");
  out.text = kept;
  out.size = bytes.size();
  out.cut = cut;
  return out;
}

ChatFile ChatFile::picture(const QByteArray& bytes, const QString& name) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format().toLower();
  // No HEIC reader is counted on here, even where a plugin happens to be installed.
  if (!reader.canRead() || format == "heic" || format == "heif") throw notPicture(name);
  const QSize raw = reader.size();
  const int side = raw.isValid() ? std::max(raw.width(), raw.height()) : 0;
  const std::optional<QString> plainMime = mimeOfFormat(format);
  ChatFile out;
  out.name = name;
  out.kind = QStringLiteral("image");
  out.size = bytes.size();
  if (plainMime && bytes.size() <= plainBytes && raw.isValid() && side <= plainSide) {
    out.thumbnail = decoded(bytes, thumbnailSide);
    out.thumb = preview(out.thumbnail);
    out.mime = plainMime;
    out.data = bytes.toBase64();
    return out;
  }
  const QImage reduced = decoded(bytes, reducedSide);
  if (reduced.isNull()) throw notReduced(name);
  std::optional<QByteArray> sent;
  if (format == "png") {
    sent = encoded(reduced, "png");
    if (sent && sent->size() <= plainBytes) out.mime = QStringLiteral("image/png");
    else sent.reset();
  }
  if (!sent) {
    sent = encoded(reduced, "jpeg", reducedQuality);
    if (!sent) throw notReduced(name);
    out.mime = QStringLiteral("image/jpeg");
  }
  out.data = sent->toBase64();
  out.thumbnail = reduced.scaled(fitted(reduced.size(), thumbnailSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  out.thumb = preview(out.thumbnail);
  return out;
}

ChatFile::Result ChatFile::tryRead(const QString& path) {
  try {
    return read(path);
  } catch (const Refused& r) {
    return r.description;
  }
}

ChatFile::Result ChatFile::tryPicture(const QByteArray& bytes, const QString& name) {
  try {
    return picture(bytes, name);
  } catch (const Refused& r) {
    return r.description;
  }
}

std::optional<QByteArray> ChatFile::preview(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  const QImage small = std::max(picture.width(), picture.height()) > previewSide
                           ? picture.scaled(fitted(picture.size(), previewSide), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : picture;
  const auto bytes = encoded(small, "jpeg", previewQuality);
  if (!bytes || bytes->size() > previewBytes) return std::nullopt;
  return bytes->toBase64();
}

std::optional<nlohmann::json> ChatFile::wire(bool withPicture) const {
  if (kind == QLatin1String("image")) {
    if (!withPicture || !data) return std::nullopt;
    nlohmann::json part = {{"name", name.toStdString()},
                           {"kind", "image"},
                           {"mime", mime.value_or(QString()).toStdString()},
                           {"data", data->toStdString()},
                           {"size", size}};
    if (thumb) part["thumb"] = thumb->toStdString();
    return part;
  }
  return nlohmann::json{{"name", name.toStdString()}, {"kind", "text"}, {"text", text.value_or(QString()).toStdString()}, {"size", size}};
}

ChatFile ChatFile::fromHistory(const nlohmann::json& saved) {
  ChatFile out;
  out.name = textIn(saved, "name", L(QStringLiteral("파일")));
  out.kind = textIn(saved, "kind") == QLatin1String("image") ? QStringLiteral("image") : QStringLiteral("text");
  out.text = optionalText(saved, "text");
  out.mime = optionalText(saved, "mime");
  if (const auto t = optionalText(saved, "thumb")) {
    out.thumb = t->toLatin1();
    out.thumbnail = QImage::fromData(QByteArray::fromBase64(*out.thumb));
  }
  const auto size = saved.is_object() ? saved.find("size") : saved.end();
  if (size != saved.end() && size->is_number())
    out.size = size->is_number_integer() ? size->get<qint64>() : qint64(size->get<double>());
  return out;
}

QString ChatFile::sizeWords(qint64 bytes) {
  if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < 1048576) return QString::asprintf("%.1f KB", double(bytes) / 1024.0);
  return QString::asprintf("%.1f MB", double(bytes) / 1048576.0);
}

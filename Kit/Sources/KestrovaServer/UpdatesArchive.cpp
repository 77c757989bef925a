// Our own extractor of release archives (gzip'd ustar). It takes regular files and folders only,
// under clean relative names, within caps on entries and unpacked size; anything else refuses the
// whole archive and leaves nothing behind.
#include "KestrovaServer/Updates.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace Updates {

namespace {

[[noreturn]] void refuse(const QString& why) { throw Failure(Failure::Kind::image, why); }

// Zeros a packer may write after the archive's end (tar pads to whole records of 10 KiB).
constexpr qint64 trailingMost = 1 << 20;

// The archive's bytes: exactly one gzip stream, inflated with its checksum and length checked,
// and nothing in the file after it (zlib's own file reader would skip such bytes, or read a second
// stream on).
struct Gz {
  int fd = -1;
  z_stream z{};
  bool started = false;
  bool ended = false; // the stream's trailer has been read and checked
  QByteArray input = QByteArray(1 << 17, Qt::Uninitialized);

  ~Gz() {
    if (started) inflateEnd(&z);
    if (fd >= 0) ::close(fd);
  }
  [[noreturn]] static void broken(const QString& why) { refuse(L(QStringLiteral("압축을 풀지 못했습니다({0})"), why)); }
  void open(const QString& archive) {
    fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) broken(archive);
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) broken(QStringLiteral("zlib"));
    started = true;
  }
  // More of the file into the input; false at its end.
  bool fill() {
    ssize_t got;
    do got = ::read(fd, input.data(), size_t(input.size()));
    while (got < 0 && errno == EINTR);
    if (got < 0) broken(QString::fromLocal8Bit(std::strerror(errno)));
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = uInt(got);
    return got > 0;
  }
  // Up to n bytes; fewer only at the stream's end.
  size_t some(char* into, size_t n) {
    z.next_out = reinterpret_cast<Bytef*>(into);
    z.avail_out = uInt(n);
    while (z.avail_out > 0 && !ended) {
      if (z.avail_in == 0 && !fill()) broken(QStringLiteral("short archive"));
      const int code = inflate(&z, Z_NO_FLUSH);
      if (code == Z_STREAM_END) ended = true;
      else if (code != Z_OK && code != Z_BUF_ERROR) broken(QString::fromLatin1(z.msg ? z.msg : "damaged stream"));
    }
    return n - z.avail_out;
  }
  // Exactly n bytes, else a refusal (a short or damaged stream, or a bad checksum at its end).
  void read(char* into, size_t n) {
    if (some(into, n) != n) broken(QStringLiteral("short archive"));
  }
  // Reads on to the stream's true end: only zeros may follow the archive's end (a packer's padding,
  // at most `most` bytes), the stream must end whole, its checksum and length read, and the file
  // must end with it.
  void finish(char* buffer, size_t size, qint64 most) {
    qint64 seen = 0;
    while (!ended) {
      const size_t got = some(buffer, size);
      seen += qint64(got);
      if (seen > most || !std::all_of(buffer, buffer + got, [](char c) { return c == 0; }))
        broken(QStringLiteral("data past the end"));
    }
    if (z.avail_in > 0 || fill()) broken(QStringLiteral("data past the gzip stream"));
  }
};

qint64 octal(const char* field, size_t width) {
  qint64 value = 0;
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  bool any = false;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value > (qint64(1) << 40)) return -1;
    value = value * 8 + (field[i] - '0');
    any = true;
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return -1;
  return any ? value : -1;
}

QString fieldText(const char* field, size_t width) { return QString::fromUtf8(field, qsizetype(strnlen(field, width))); }

// The entry's name as clean relative parts, or none.
std::optional<QStringList> cleanName(const QString& raw) {
  if (raw.isEmpty() || raw.startsWith(u'/') || raw.contains(QChar(0)) || raw.contains(u'\\')) return std::nullopt;
  QStringList parts = raw.split(u'/');
  if (parts.last().isEmpty()) parts.removeLast(); // a folder's trailing slash
  if (!parts.isEmpty() && parts.first() == QLatin1String(".")) parts.removeFirst();
  if (parts.isEmpty()) return std::nullopt;
  for (const QString& part : parts)
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return std::nullopt;
  return parts;
}

void unpack(const QString& archive, const QString& into) {
  Gz gz;
  gz.open(archive);
  const QByteArray root = QFile::encodeName(into);
  int entries = 0;
  qint64 unpacked = 0;
  QByteArray data(1 << 20, Qt::Uninitialized);
  for (;;) {
    char header[512];
    gz.read(header, sizeof header);
    if (std::all_of(header, header + 512, [](char c) { return c == 0; })) { // the end
      gz.finish(data.data(), size_t(data.size()), trailingMost);
      return;
    }
    if (++entries > mostEntries) refuse(L(QStringLiteral("항목이 너무 많습니다(최대 {0})"), QString::number(mostEntries)));
    // The header's own checksum: the field counts as blanks.
    const qint64 stored = octal(header + 148, 8);
    qint64 sum = 0;
    for (int i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    if (stored != sum) refuse(L(QStringLiteral("항목 머리의 검사합이 맞지 않습니다")));
    if (std::memcmp(header + 257, "ustar", 5) != 0) refuse(L(QStringLiteral("ustar 형식이 아닙니다")));
    QString raw = fieldText(header, 100);
    const QString prefix = fieldText(header + 345, 155);
    if (!prefix.isEmpty()) raw = prefix + QLatin1Char('/') + raw;
    const std::optional<QStringList> parts = cleanName(raw);
    if (!parts) refuse(L(QStringLiteral("이름이 이상한 항목입니다({0})"), raw));
    const char type = header[156];
    const qint64 size = octal(header + 124, 12);
    const qint64 mode = octal(header + 100, 8);
    if (size < 0 || mode < 0) refuse(L(QStringLiteral("항목 머리가 이상합니다({0})"), raw));
    if (type != '0' && type != '\0' && type != '5')
      refuse(L(QStringLiteral("파일과 폴더만 받습니다({0})"), raw)); // links, devices, long-name extensions
    if (type == '5' && size != 0) refuse(L(QStringLiteral("항목 머리가 이상합니다({0})"), raw));
    unpacked += size;
    if (unpacked > largestUnpacked) refuse(L(QStringLiteral("풀면 너무 큽니다")));

    // Parent folders are ours: made here, never followed out of the tree.
    QByteArray path = root;
    for (qsizetype i = 0; i + 1 < parts->size(); ++i) {
      path += '/' + QFile::encodeName((*parts)[i]);
      if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST) refuse(L(QStringLiteral("폴더를 만들지 못했습니다({0})"), raw));
      struct stat st {};
      if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) refuse(L(QStringLiteral("이름이 이상한 항목입니다({0})"), raw));
    }
    path += '/' + QFile::encodeName(parts->last());
    if (type == '5') {
      if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST) refuse(L(QStringLiteral("폴더를 만들지 못했습니다({0})"), raw));
      struct stat st {};
      if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) refuse(L(QStringLiteral("이름이 이상한 항목입니다({0})"), raw));
      ::chmod(path.constData(), 0755);
      continue;
    }
    const mode_t fileMode = (mode & 0111) ? 0755 : 0644;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode);
    if (fd < 0) refuse(L(QStringLiteral("파일을 쓰지 못했습니다({0})"), raw)); // a second entry of one name, too
    std::unique_ptr<int, void (*)(int*)> closing(new int(fd), [](int* f) {
      ::close(*f);
      delete f;
    });
    qint64 left = size;
    while (left > 0) {
      const qint64 n = std::min<qint64>(left, data.size());
      gz.read(data.data(), size_t(n));
      if (::write(fd, data.constData(), size_t(n)) != n) refuse(L(QStringLiteral("파일을 쓰지 못했습니다({0})"), raw));
      left -= n;
    }
    ::fchmod(fd, fileMode); // whatever the process's mask
    const qint64 pad = (512 - size % 512) % 512;
    if (pad) gz.read(data.data(), size_t(pad));
  }
}

} // namespace

void extract(const QString& archive, const QString& into) {
  if (::mkdir(QFile::encodeName(into).constData(), 0755) != 0) refuse(L(QStringLiteral("폴더를 만들지 못했습니다({0})"), into));
  try {
    unpack(archive, into);
  } catch (...) {
    QDir(into).removeRecursively();
    throw;
  }
}

std::optional<Manifest> manifest(const QString& folder) {
  QFile file(QDir(folder).filePath(QStringLiteral("manifest.json")));
  if (!file.open(QIODevice::ReadOnly) || file.size() > 65536) return std::nullopt;
  const QByteArray bytes = file.readAll();
  const nlohmann::json value = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto text = [&value](const char* key) {
    const auto it = value.find(key);
    return it != value.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
  };
  return Manifest{text("identifier"), text("version"), text("build")};
}

std::optional<Manifest> runningManifest(const QString& executable) {
  const QString copy = QFileInfo(QFileInfo(executable).canonicalPath()).path();
  auto found = manifest(copy);
  if (!found || found->identifier != QLatin1String(identifier)) return std::nullopt;
  return found;
}

} // namespace Updates

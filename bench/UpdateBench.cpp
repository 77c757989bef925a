// kestrova-update-bench: the self-update's figures, one "name value" line each.
//   update.sha256_mib_s  digest speed over a 256 MiB file, MiB per second
//   update.install_ms    an installation of a 60 MB build: the archive checked again against its
//                        record, unpacked afresh and `current` swapped, in milliseconds
#include "KestrovaServer/Updates.h"

#include "../Kit/Tests/KestrovaServerTests/UpdateFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace UpdateFixtures;

namespace {
QByteArray noise(qint64 size) {
  QByteArray out(size, Qt::Uninitialized);
  std::mt19937_64 random(42);
  auto* words = reinterpret_cast<quint64*>(out.data());
  for (qint64 i = 0; i < size / 8; ++i) words[i] = random();
  return out;
}
} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString big = QDir(dir.path()).filePath(QStringLiteral("big.bin"));
  write(big, noise(qint64(256) << 20));
  Updates::sha256(big); // the file in the page cache, as a just-fetched archive is
  QElapsedTimer t;
  t.start();
  Updates::sha256(big);
  const double seconds = double(t.nsecsElapsed()) / 1e9;
  std::printf("update.sha256_mib_s %.0f\n", 256.0 / seconds);
  QFile::remove(big);

  const QString exe = makeLayout(QDir(dir.path()).filePath(QStringLiteral("kestrova")), QStringLiteral("2.0"), QStringLiteral("000000000001"));
  std::vector<Entry> entries{{"bin/", {}, '5', 0755},
                             {"manifest.json", manifestJson(QStringLiteral("2.1"), QStringLiteral("000000000002"))},
                             {"bin/kestrova", noise(40'000'000), '0', 0755}};
  for (int i = 0; i < 200; ++i) entries.push_back({"share/part" + std::to_string(i), noise(100'000)});
  const QByteArray archive = gzip(tar(entries), 1);
  const QString staged = QDir(dir.path()).filePath(QStringLiteral("staged.tar.gz"));
  write(staged, archive);
  const Updates::Release release = recordFor(archive, QStringLiteral("2.1"), QStringLiteral("000000000002"));
  t.restart();
  try {
    Updates::install(staged, release, exe);
  } catch (const Updates::Failure& f) {
    std::fprintf(stderr, "install failed: %s\n", qUtf8Printable(f.text));
    return 1;
  }
  std::printf("update.install_ms %lld\n", static_cast<long long>(t.elapsed()));
  return 0;
}

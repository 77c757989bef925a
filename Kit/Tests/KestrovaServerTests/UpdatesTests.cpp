// The update layer against real files and a scripted HTTP peer on loopback: the feed's rules and
// signature, the download's size and digest checks, the extractor's refusals and the swap of the
// installed layout.
#include "KestrovaServer/Updates.h"

#include "TestLoop.h"
#include "UpdateFixtures.h"
#include "../../../tests/Await.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// gtest looks for PrintTo in the namespace of the argument's type. QString lives in the global
// one, so this stays outside the anonymous namespace below, where the lookup would not find it.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace UpdateFixtures;
using Updates::Failure;
using Updates::Release;

// gtest builds a new fixture for each test, so each starts with an empty folder, its own signing
// key and its own network manager. A record signed in one test does not verify with the key of
// another.
class Updating : public ::testing::Test {
protected:
  void SetUp() override {
    TestLoop::app();
    // A fatal failure in SetUp makes gtest skip the test body, so no test writes below a folder
    // that could not be made.
    ASSERT_TRUE(dir.isValid());
  }
  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  // The defaults name the same version and build that most callers give releaseArchive, so that
  // record and contents agree. A caller that packs another build has to pass its number here or
  // make the record itself.
  Release signedRecord(const QByteArray& archive, const QString& version = QStringLiteral("2.1"),
                       const QString& build = QStringLiteral("000000000002")) const {
    return key.signedRelease(recordFor(archive, version, build));
  }
  // The failure a call throws, or none.
  template <typename F>
  static std::optional<Failure> failure(F&& f) {
    // Only Failure is caught. An exception of another type goes on to gtest and fails the test, so
    // it cannot pass for a refusal by the update layer. No value means that the call came to its
    // normal end.
    try {
      f();
    } catch (const Failure& e) {
      return e;
    }
    return std::nullopt;
  }
  // QDir::temp() works out the folder anew on each call, so a change of TMPDIR in the middle of a
  // test moves this listing too. The download test depends on that.
  QStringList partFiles() const {
    return QDir::temp().entryList({QStringLiteral("kestrova-update-*.part")}, QDir::Files);
  }

  QTemporaryDir dir;
  SigningKey key;
  QNetworkAccessManager network;
};

TEST_F(Updating, TheFeedAddressIsTrimmedAndPlainHttpReachesOnlyThisComputer) {
  const struct {
    const char* server;
    const char* feed; // empty: none
  } cases[] = {
      {"https://kestrova.example", "https://kestrova.example/download/latest.json"},
      {"  HTTPS://kestrova.example///\n", "https://kestrova.example/download/latest.json"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/download/latest.json"},
      {"http://localhost:9", "http://localhost:9/download/latest.json"},
      {"http://kestrova.example", ""}, // code over the network in clear
      {"ftp://kestrova.example", ""},
      {"https://", ""},
      {"kestrova.example", ""},
  };
  for (const auto& c : cases) {
    // A refused address comes back as no value and is compared as an empty string, which is what
    // the table holds for those rows.
    const auto url = Updates::feed(QString::fromUtf8(c.server));
    EXPECT_EQ(url ? url->toString() : QString(), QString::fromUtf8(c.feed)) << c.server;
  }
}

// The field rules come before the signature, and each has its own text. The expected texts
// therefore pin down which check refused a record and in what order the checks run.
TEST_F(Updating, TheRecordsRulesApplyInOrderAndEverySignedFieldIsCovered) {
  const QByteArray archive = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000002"));
  const Release good = signedRecord(archive);
  const QByteArray pem = key.publicPem();
  EXPECT_NO_THROW(Updates::checked(good, pem));

  // With resign set, the changed record gets a valid signature again, so only the field rule can
  // refuse it. Without it the old signature stays, and the changed fields must still satisfy the
  // field rules for the refusal to come from the signature.
  struct Case {
    const char* what;
    std::function<void(Release&)> change;
    bool resign;
    QString text;
  };
  const QString badSignature = QStringLiteral("서명이 맞지 않습니다");
  // The tampered version and build also rebuild the file name, since a name out of step with them
  // would be refused by the file name rule before the signature is looked at. The size limit is
  // 512 × 1048576 = 536870912 bytes, so 536870913 is the first size past it. In the row with two
  // broken rules the build number is reported, not the size.
  const QList<Case> cases = {
      {"eleven digits", [](Release& r) { r.build = QStringLiteral("00000000002"); }, true, QStringLiteral("빌드 번호가 이상합니다(00000000002)")},
      {"full-width digit", [](Release& r) { r.build = QStringLiteral("00000000000２"); }, true, QStringLiteral("빌드 번호가 이상합니다(00000000000２)")},
      {"letter in version", [](Release& r) { r.version = QStringLiteral("2.1b"); r.file = Updates::fileName(r.version, r.build); }, true,
       QStringLiteral("파일 이름이 이상합니다(Kestrova-2.1b-000000000002-linux-x86_64.tar.gz)")},
      {"file in other case", [](Release& r) { r.file = r.file.toLower(); }, true, QStringLiteral("파일 이름이 이상합니다(kestrova-2.1-000000000002-linux-x86_64.tar.gz)")},
      {"upper-case digest", [](Release& r) { r.sha256 = r.sha256.toUpper(); }, true, QStringLiteral("SHA-256 이 이상합니다")},
      {"size 0", [](Release& r) { r.size = 0; }, true, QStringLiteral("크기가 이상합니다(0)")},
      {"size past 512 MiB", [](Release& r) { r.size = 536870913; }, true, QStringLiteral("크기가 이상합니다(536870913)")},
      {"other platform", [](Release& r) { r.platform = QStringLiteral("linux-aarch64"); }, true, QStringLiteral("다른 시스템용 판입니다(linux-aarch64)")},
      {"two rules broken: the first wins", [](Release& r) { r.build = QStringLiteral("x"); r.size = 0; }, true, QStringLiteral("빌드 번호가 이상합니다(x)")},
      // Each signed field changed after signing.
      {"version tampered", [](Release& r) { r.version = QStringLiteral("2.2"); r.file = Updates::fileName(r.version, r.build); }, false, badSignature},
      {"build tampered", [](Release& r) { r.build = QStringLiteral("000000000003"); r.file = Updates::fileName(r.version, r.build); }, false, badSignature},
      {"size tampered", [](Release& r) { r.size += 1; }, false, badSignature},
      {"digest tampered", [](Release& r) { r.sha256[0] = r.sha256[0] == u'a' ? u'b' : u'a'; }, false, badSignature},
      {"signature not base64", [](Release& r) { r.signature = QStringLiteral("%%%"); }, false, badSignature},
      {"signature empty", [](Release& r) { r.signature.clear(); }, false, badSignature},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the good record, so no change carries over into the
    // next one.
    Release r = good;
    c.change(r);
    if (c.resign) r = key.signedRelease(r);
    const auto f = failure([&] { Updates::checked(r, pem); });
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->kind, Failure::Kind::feed) << c.what;
    EXPECT_EQ(f->text, c.text) << c.what;
  }
  // Another key's signature, and no key at all.
  SigningKey other;
  // A signature by another key and a missing key give the same text as a damaged signature. Both
  // checks use the unchanged good record, so nothing but the key can be the cause.
  EXPECT_EQ(failure([&] { Updates::checked(good, other.publicPem()); })->text, badSignature);
  EXPECT_EQ(failure([&] { Updates::checked(good, QByteArray()); })->text, badSignature);
}

// The optional fields are under the signature as well. The test alters each of them on a record
// that has all three, then puts them into a record that was signed with none.
TEST_F(Updating, TheWholeRecordIsSigned) {
  const QByteArray archive = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000002"));
  Release full = recordFor(archive, QStringLiteral("2.1"), QStringLiteral("000000000002"));
  full.minimumSystem = QStringLiteral("2.31");
  full.published = QStringLiteral("2026-12-01T09:00:00Z");
  full.notes = QStringLiteral("고친 것:\n- 저장이 빨라졌습니다");
  full = key.signedRelease(full);
  const QByteArray pem = key.publicPem();
  EXPECT_NO_THROW(Updates::checked(full, pem));
  // Read back from its JSON, as the feed gives it, it still holds.
  EXPECT_NO_THROW(Updates::checked(Release::fromJson(nlohmann::json::parse(full.toJson().dump())), pem));

  // These changes run twice, on the full record and on the bare one, so each must work on a record
  // whose optional fields are absent. That is why the added line starts from value_or: without
  // notes it sets them to a single line break.
  const struct {
    const char* what;
    std::function<void(Release&)> change;
  } cases[] = {
      {"notes changed", [](Release& r) { r.notes = QStringLiteral("고친 것: 없음"); }},
      {"notes removed", [](Release& r) { r.notes.reset(); }},
      {"notes emptied", [](Release& r) { r.notes = QString(); }},
      {"a line added to the notes", [](Release& r) { r.notes = r.notes.value_or(QString()) + QStringLiteral("\n"); }},
      {"minimum system raised", [](Release& r) { r.minimumSystem = QStringLiteral("99.0"); }},
      {"minimum system removed", [](Release& r) { r.minimumSystem.reset(); }},
      {"published changed", [](Release& r) { r.published = QStringLiteral("2027-01-01T00:00:00Z"); }},
      {"published removed", [](Release& r) { r.published.reset(); }},
  };
  for (const auto& c : cases) {
    Release r = full;
    c.change(r);
    const auto f = failure([&] { Updates::checked(r, pem); });
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->text, QStringLiteral("서명이 맞지 않습니다")) << c.what;
  }
  // A record signed without them takes none on the way.
  const Release bare = signedRecord(archive);
  for (const auto& c : cases) {
    Release r = bare;
    c.change(r);
    // Taking a field away from a record that lacks it leaves the record equal to bare, whose
    // signature still holds. Those cases have nothing to refuse and are passed over.
    if (r == bare) continue;
    EXPECT_TRUE(failure([&] { Updates::checked(r, pem); })) << c.what;
  }
}

// Both questions are put to plain values, without a feed or a signature: whether one build number
// is newer than another, and whether a release runs on a given system version.
TEST_F(Updating, NewerBuildsAndTheMinimumSystem) {
  // Equal builds are not newer. A candidate of eleven or thirteen digits is turned down even
  // against the lower build 1, while a running build that is empty or "-" gives way to a
  // well-formed candidate. The last pair, 10 against 9, needs the full width compared and not just
  // the final digit.
  const struct {
    const char* candidate;
    const char* current;
    bool newer;
  } builds[] = {
      {"000000000002", "000000000001", true},  {"000000000002", "000000000002", false}, {"000000000001", "000000000002", false},
      {"000000000002", "", true},              {"000000000002", "-", true},             {"00000000002", "000000000001", false},
      {"0000000000002", "000000000001", false}, {"000000000010", "000000000009", true},
  };
  for (const auto& b : builds)
    EXPECT_EQ(Updates::isNewer(QString::fromLatin1(b.candidate), QString::fromLatin1(b.current)), b.newer) << b.candidate << " " << b.current;

  // Parts count from the left: 2.37 is refused on 2.36.9 because the minor number decides before
  // the patch is reached, and a lone 3 is refused on 2.99.9. A minimum that is empty or not a
  // number sets no limit.
  const struct {
    const char* minimum; // null: none
    int major, minor, patch;
    bool runs;
  } systems[] = {
      {nullptr, 2, 36, 0, true}, {"2.36", 2, 36, 0, true}, {"2.37", 2, 36, 9, false}, {"2.36.1", 2, 36, 1, true},
      {"abc", 2, 36, 0, true},   {"", 2, 36, 0, true},     {"3", 2, 99, 9, false},
  };
  for (const auto& s : systems) {
    Release r;
    // A null pointer leaves the field absent, while an empty string sets it to an empty text. The
    // table expects both to run.
    if (s.minimum) r.minimumSystem = QString::fromLatin1(s.minimum);
    EXPECT_EQ(Updates::runs(r, s.major, s.minor, s.patch), s.runs) << (s.minimum ? s.minimum : "none");
  }
}

// One peer answers every request of this test. The replies go from a good feed through the size
// limit and HTTP errors to wrong JSON and a broken signature.
TEST_F(Updating, TheFeedIsReadOverLoopbackAndRefusedWhenBadOrLarge) {
  const QByteArray archive = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000002"));
  const Release good = signedRecord(archive);
  const QByteArray body = QByteArray::fromStdString(good.toJson().dump());
  const QByteArray pem = key.publicPem();
  Peer peer;
  // Sends one request and returns what came of it: a release, no release, or the failure. Keeping
  // the failure as a value lets a single expression check either outcome.
  const auto ask = [&](Peer::Reply reply) -> std::variant<std::optional<Release>, Failure> {
    // The whole script is replaced, so an unused reply from an earlier request cannot answer this
    // one.
    peer.replies = {reply};
    try {
      return await(Updates::latest(peer.base(), &network, pem));
    } catch (const Failure& f) {
      return f;
    }
  };
  // An unexpected success becomes a text that equals none of the expected ones, so the comparison
  // fails with a readable message instead of throwing on the wrong variant member.
  const auto text = [](const std::variant<std::optional<Release>, Failure>& v) {
    return std::holds_alternative<Failure>(v) ? std::get<Failure>(v).text : QStringLiteral("(no failure)");
  };

  auto found = ask({200, body});
  ASSERT_TRUE(std::holds_alternative<std::optional<Release>>(found)) << text(found).toStdString();
  EXPECT_EQ(std::get<std::optional<Release>>(found), good);
  EXPECT_EQ(peer.paths.last(), QStringLiteral("/download/latest.json"));
  // A 404 means that nothing has been published yet. It gives an empty optional, whereas the 500
  // and 204 further down are failures.
  found = ask({404, "no release"});
  ASSERT_TRUE(std::holds_alternative<std::optional<Release>>(found));
  EXPECT_FALSE(std::get<std::optional<Release>>(found)) << "no release published is not a failure";

  // JSON allows spaces before the closing brace, so the feed can grow without a change to any
  // signed value. A body of 500 bytes loses its brace (499), gains 65036 spaces (65535) and gets
  // the brace back, which makes 65536.
  QByteArray padded = body;
  padded.chop(1);
  padded += QByteArray(0x10000 - padded.size() - 1, ' ') + "}";
  ASSERT_EQ(padded.size(), 0x10000);
  EXPECT_TRUE(std::holds_alternative<std::optional<Release>>(ask({200, padded}))) << "exactly 64 KiB is read";
  // One more space makes 65537 bytes. The text would still parse and its signature would still
  // hold, so the size alone is the reason for the refusal.
  EXPECT_EQ(text(ask({200, padded + " "})), QStringLiteral("너무 큽니다"));
  EXPECT_EQ(text(ask({500, "oops"})), QStringLiteral("서버 응답 500"));
  // 204 is a success in HTTP but brings no feed. It must not be taken for "no release" as 404 is.
  EXPECT_EQ(text(ask({204, ""})), QStringLiteral("서버 응답 204"));
  EXPECT_EQ(text(ask({200, "[1,2]"})), QStringLiteral("모르는 형식입니다"));
  nlohmann::json fractional = good.toJson();
  // A fractional size is refused as a wrong format and not rounded to an integer. The text differs
  // from the signature one, so the reading of the JSON stops it first.
  fractional["size"] = 1.5;
  EXPECT_EQ(text(ask({200, QByteArray::fromStdString(fractional.dump())})), QStringLiteral("모르는 형식입니다"));
  nlohmann::json noNotes = good.toJson();
  // A null in the JSON reads as an absent field. The record was signed without notes, so its
  // signature still holds.
  noNotes["notes"] = nullptr;
  EXPECT_TRUE(std::holds_alternative<std::optional<Release>>(ask({200, QByteArray::fromStdString(noNotes.dump())})));
  nlohmann::json tampered = good.toJson();
  // 64 letters a have the form of a digest, so the digest rule is satisfied and the refusal has to
  // come from the signature.
  tampered["sha256"] = std::string(64, 'a');
  EXPECT_EQ(text(ask({200, QByteArray::fromStdString(tampered.dump())})), QStringLiteral("서명이 맞지 않습니다"));
  // The address rule applies to the request itself too: plain http to a named host ends with the
  // address text and not with a network error.
  EXPECT_EQ(failure([&] { await(Updates::latest(QStringLiteral("http://kestrova.example"), &network, pem)); })->text,
            QStringLiteral("서버 주소가 이상합니다"));
}

// Good downloads come first, then wrong bodies, then a cancelled transfer. After each failure
// neither the target nor a part file may remain.
TEST_F(Updating, TheDownloadKeepsOnlyAnArchiveOfTheAnnouncedSizeAndDigest) {
  // The bytes are left unset because the loop below writes every one of them. The short case cuts
  // the archive at 100000 bytes, so the packed archive has to be longer than that.
  QByteArray noise(300000, Qt::Uninitialized);
  quint32 seed = 7;
  // The fixed seed gives the same bytes on every run. quint32 arithmetic wraps by definition, and
  // the shift by 24 keeps the top eight bits of each step.
  for (char& c : noise) c = char((seed = seed * 1103515245 + 12345) >> 24); // stays large when packed
  const QByteArray archive = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000002"), noise);
  const Release r = signedRecord(archive);
  Peer peer;
  // Nothing in the test creates this nested folder, so the first good download also shows that the
  // target folder is made on demand.
  const QString folder = path(QStringLiteral("staging/000000000002"));
  // Part files go to the temporary folder, which other tests' downloads share when they run side
  // by side: this one looks at a temporary folder of its own.
  const QTemporaryDir ownTemp;
  ASSERT_TRUE(ownTemp.isValid());
  const QByteArray formerTemp = qgetenv("TMPDIR");
  qputenv("TMPDIR", ownTemp.path().toLocal8Bit());
  // The guard also runs when an ASSERT leaves the test early, so later tests in this process get
  // their temporary folder back. It is declared after ownTemp and therefore runs before that
  // folder is deleted.
  const auto restoreTemp = qScopeGuard([&] {
    if (formerTemp.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", formerTemp);
  });
  const QStringList partsBefore = partFiles();
  // Runs one download against one reply. No value means success, which is why the good cases
  // expect false. The callback keeps the highest progress value seen, if the caller asked for it.
  const auto fetch = [&](Peer::Reply reply, qint64* most = nullptr) -> std::optional<Failure> {
    peer.replies = {reply};
    return failure([&] {
      await(Updates::download(r, peer.base(), folder, [most](qint64 n) { if (most) *most = std::max(*most, n); }, &network));
    });
  };
  const QString target = QDir(folder).filePath(r.file);

  qint64 most = 0;
  EXPECT_FALSE(fetch({200, archive}, &most));
  EXPECT_EQ(peer.paths.last(), QStringLiteral("/download/") + r.file);
  EXPECT_EQ(QFileInfo(target).size(), r.size);
  // Progress counts received bytes and ends at the announced size, so a progress bar can reach its
  // full length.
  EXPECT_EQ(most, r.size);
  write(target, "an earlier file");
  EXPECT_FALSE(fetch({200, archive})) << "an earlier file of that name is replaced";
  EXPECT_EQ(Updates::sha256(target), r.sha256);
  // The failing cases below check that no file has the target's name, so the good file has to go
  // first.
  QFile::remove(target);

  struct Case {
    const char* what;
    Peer::Reply reply;
    Failure::Kind kind;
    QString text;
  };
  QByteArray changed = archive;
  // Flipping one bit in the middle keeps the length, so the size check passes and only the digest
  // can notice it.
  changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
  // A body that differs from the announced archive is an image failure, whether it is too long,
  // too short or altered. An HTTP error status is a download failure.
  const QList<Case> cases = {
      {"over", {200, archive + QByteArray(70000, 'y')}, Failure::Kind::image, QStringLiteral("feed 의 크기보다 큽니다")},
      {"short", {200, archive.left(100000)}, Failure::Kind::image,
       QStringLiteral("크기가 다릅니다(100000 / %1 바이트)").arg(r.size)},
      {"digest", {200, changed}, Failure::Kind::image, QStringLiteral("SHA-256 이 다릅니다")},
      {"404", {404, "no"}, Failure::Kind::download, QStringLiteral("서버 응답 404")},
  };
  for (const Case& c : cases) {
    // The highest value is cleared for each case, since the one left by an earlier transfer would
    // hide what this one reported.
    most = 0;
    const auto f = fetch(c.reply, &most);
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->kind, c.kind) << c.what;
    EXPECT_EQ(f->text, c.text) << c.what;
    // Even the body that is 70000 bytes too long must not report more progress than the announced
    // size.
    EXPECT_LE(most, r.size) << c.what;
    EXPECT_FALSE(QFile::exists(target)) << c.what;
    EXPECT_EQ(partFiles(), partsBefore) << c.what << ": no part file stays";
  }

  // Cancelled mid-transfer: the stopper goes, the transfer ends, nothing stays.
  peer.replies = {{200, archive, -1, true}};
  // This object stands for whoever asked for the download. Its destruction is the signal to
  // cancel, so the test holds a plain pointer that it can delete at a chosen moment.
  auto* stopper = new QObject;
  bool ended = false;
  std::optional<Failure> cancelled;
  auto running = [&]() -> QCoro::Task<void> {
    try {
      // The first progress call deletes the stopper while the transfer is still running. The
      // pointer is then cleared, so a further call deletes nothing.
      co_await Updates::download(r, peer.base(), folder, [&](qint64) { delete stopper; stopper = nullptr; }, &network, stopper);
    } catch (const Failure& f) {
      cancelled = f;
    }
    // Set after success and failure alike, so the wait below ends in both cases. Whether the
    // transfer was really cancelled is told by the stored failure.
    ended = true;
  }();
  ASSERT_TRUE(TestLoop::until([&] { return ended; }));
  ASSERT_TRUE(cancelled);
  // A cancelled transfer has the same kind as an HTTP error: the transfer did not come to its end,
  // and nothing is said about the archive.
  EXPECT_EQ(cancelled->kind, Failure::Kind::download);
  EXPECT_EQ(partFiles(), partsBefore);
  EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Updating, TheDigestReadsAcrossItsChunks) {
  const struct {
    qint64 size;
    const char* digest;
  } cases[] = {
      {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& c : cases) {
    // A file without bytes still has to give a digest and not an error.
    write(path(QStringLiteral("empty")), QByteArray(c.size, 0));
    EXPECT_EQ(Updates::sha256(path(QStringLiteral("empty"))), QString::fromLatin1(c.digest));
  }
  // Across the 1 MiB read: the same bytes hashed whole by the key's own digest.
  for (const qint64 size : {qint64(1048576), qint64(1048577)}) {
    QByteArray bytes(size, 0);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(i * 31 + 7);
    write(path(QStringLiteral("chunked")), bytes);
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr);
    EXPECT_EQ(Updates::sha256(path(QStringLiteral("chunked"))), QString::fromLatin1(QByteArray(reinterpret_cast<char*>(digest), 32).toHex())) << size;
  }
}

// One good archive is unpacked and its file modes are checked. Then each refused archive must fail
// with an image failure and leave no output folder, even where a valid entry comes before the bad
// one.
TEST_F(Updating, TheExtractorTakesFilesAndFoldersAndRefusesEverythingElseWholly) {
  const QString good = path(QStringLiteral("good.tar.gz"));
  // The names may start with "./", and doc/ has no entry of its own, so the extractor has to
  // create the parent folder for readme.txt.
  write(good, gzip(tar({{"./bin/", {}, '5', 0700}, {"./bin/run", "#!/bin/sh\n", '0', 0700}, {"doc/readme.txt", "hello", '0', 0666}})));
  const QString into = path(QStringLiteral("out"));
  ASSERT_NO_THROW(Updates::extract(good, into));
  const auto mode = [](const QString& p) {
    // The structure starts zeroed, so a path that cannot be read gives mode 0, which equals none
    // of the expected modes.
    struct stat st {};
    ::stat(QFile::encodeName(p).constData(), &st);
    // The mask drops the file type and keeps the permission bits together with setuid, setgid and
    // sticky, so an unwanted special bit would show in the comparison.
    return st.st_mode & 07777;
  };
  // The stored modes are not taken over as they are: 0700 becomes 0755 for the program and its
  // folder, and 0666 becomes 0644 for the text.
  EXPECT_EQ(mode(QDir(into).filePath(QStringLiteral("bin/run"))), 0755u);
  EXPECT_EQ(mode(QDir(into).filePath(QStringLiteral("doc/readme.txt"))), 0644u);
  EXPECT_EQ(mode(QDir(into).filePath(QStringLiteral("bin"))), 0755u);

  std::vector<Entry> many;
  // The loop includes its upper bound and so makes mostEntries + 1 files, the smallest count that
  // has to be refused.
  for (int i = 0; i <= Updates::mostEntries; ++i) many.push_back({"f" + std::to_string(i), {}});
  QByteArray corrupt = gzip(tar({{"a", QByteArray(5000, 'a')}}));
  // A gzip stream ends with four bytes of checksum and four of length. The sixth byte from the end
  // lies in the checksum, so the data still unpacks correctly and only the final comparison can
  // fail.
  corrupt[corrupt.size() - 6] = char(corrupt[corrupt.size() - 6] ^ 0xff); // the gzip trailer's checksum
  // An archive longer than the reader's buffers, whose stream is cut after the archive's end (its
  // trailer gone), or goes on past it with more than padding.
  QByteArray noise(3 << 20, 0);
  for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) >> 5 ^ i);
  const QByteArray long_ = gzip(tar({{"a", noise}}), 1);
  // Eight bytes are the whole trailer. The tar archive inside is complete, but nothing is left to
  // confirm it with, so reaching the end of the archive must not count as success.
  const QByteArray cutAfterEnd = long_.left(long_.size() - 8);
  // Here the extra block is packed inside the gzip stream, behind the end of the tar archive. The
  // rows that add bytes after the gzip stream cover the other place for surplus data.
  const QByteArray pastEnd = gzip(tar({{"a", noise}}) + QByteArray(512, 'x'), 1);
  // In the symbolic link row a good file comes first, so the refusal also has to remove what was
  // already unpacked. The 1 GiB row carries one byte of data and a size of 1073741825, so the
  // stated size is what counts. gzip allows several streams in a row, but this extractor takes
  // exactly one.
  const struct {
    const char* what;
    QByteArray bytes;
  } refused[] = {
      {"symbolic link", gzip(tar({{"a", "x"}, {"link", {}, '2'}}))},
      {"hard link", gzip(tar({{"link", {}, '1'}}))},
      {"device", gzip(tar({{"dev", {}, '3'}}))},
      {"fifo", gzip(tar({{"fifo", {}, '6'}}))},
      {"long-name extension", gzip(tar({{"././@LongLink", "x", 'L'}}))},
      {"dot-dot", gzip(tar({{"bin/../../escape", "x"}}))},
      {"absolute", gzip(tar({{"/tmp/escape", "x"}}))},
      {"header checksum", gzip(tar({{"a", "x", '0', 0644, true}}))},
      {"twice the same name", gzip(tar({{"a", "x"}, {"a", "y"}}))},
      {"past 1 GiB unpacked", gzip(tar({{"big", "x", '0', 0644, false, (1LL << 30) + 1}}))},
      {"too many entries", gzip(tar(many))},
      {"gzip checksum", corrupt},
      {"cut short", gzip(tar({{"a", QByteArray(5000, 'a')}})).left(40)},
      {"cut after the archive's end", cutAfterEnd},
      {"data past the archive's end", pastEnd},
      {"bytes after the gzip stream", gzip(tar({{"a", "x"}})) + QByteArray("trailing")},
      {"zeros after the gzip stream", gzip(tar({{"a", "x"}})) + QByteArray(64, 0)},
      {"a second gzip stream after the first", gzip(tar({{"a", "x"}})) + gzip(QByteArray(512, 0))},
      {"not gzip", QByteArray("plain text, not an archive")},
  };
  for (const auto& c : refused) {
    const QString archive = path(QStringLiteral("bad.tar.gz"));
    write(archive, c.bytes);
    // The same output name serves every case. The check below that it does not exist also gives
    // the next case a clean start.
    const QString out = path(QStringLiteral("refused"));
    const auto f = failure([&] { Updates::extract(archive, out); });
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->kind, Failure::Kind::image) << c.what;
    EXPECT_FALSE(QFileInfo::exists(out)) << c.what << ": no folder left";
    // From the output folder, bin/../../escape leads to a file beside it in the test's own folder,
    // which is where this looks for it.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escape")))) << c.what;
  }
}

// The steps build on one another: refused installs must leave the layout untouched, the good one
// then switches `current`, and the last checks rely on that switch.
TEST_F(Updating, AnInstallationSwapsCurrentAndKeepsThePreviousCopy) {
  const QString root = path(QStringLiteral("kestrova"));
  const QString exe = makeLayout(root, QStringLiteral("2.0"), QStringLiteral("000000000001"));
  ASSERT_EQ(Updates::cannotReplace(exe), std::nullopt);
  const auto layout = Updates::layoutOf(exe);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->build, QStringLiteral("000000000001"));
  // What the running copy was released as (the about box and the updater read it).
  const auto released = Updates::runningManifest(exe);
  ASSERT_TRUE(released);
  EXPECT_EQ(released->version, QStringLiteral("2.0"));
  EXPECT_EQ(released->build, QStringLiteral("000000000001"));
  // A path outside a layout gives no manifest, which callers have to expect, and it does not
  // throw.
  EXPECT_FALSE(Updates::runningManifest(path(QStringLiteral("elsewhere/bin/kestrova"))));

  const QByteArray archive = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000002"));
  const Release r = signedRecord(archive);
  const QString staged = path(r.file);
  write(staged, archive);
  // Reads the link anew on each call, so the value taken before the refused installs can be
  // compared with the one after them.
  const auto current = [&] { return QFileInfo(QDir(root).filePath(QStringLiteral("current"))).symLinkTarget(); };
  const QString before = current();

  // A staged archive changed since it was checked, or a record that does not match the contents.
  QByteArray changed = archive;
  // The flipped bit leaves the length as it was, so the digest is what shows that the staged file
  // is no longer the one that was checked.
  changed[10] = char(changed[10] ^ 1);
  write(path(QStringLiteral("changed.tar.gz")), changed);
  EXPECT_EQ(failure([&] { Updates::install(path(QStringLiteral("changed.tar.gz")), r, exe); })->text, QStringLiteral("SHA-256 이 다릅니다"));
  const QByteArray otherBuild = releaseArchive(QStringLiteral("2.1"), QStringLiteral("000000000003"));
  write(path(QStringLiteral("other.tar.gz")), otherBuild);
  // The record takes its digest from the archive of build 3 but names build 2. The digest check
  // therefore passes, and the refusal has to come from comparing the record with what the archive
  // holds.
  Release mismatched = recordFor(otherBuild, QStringLiteral("2.1"), QStringLiteral("000000000002"));
  const auto f = failure([&] { Updates::install(path(QStringLiteral("other.tar.gz")), mismatched, exe); });
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind, Failure::Kind::signature);
  EXPECT_EQ(current(), before);
  // Hidden folders are listed as well, so a leftover working folder whose name begins with a dot
  // would also be seen.
  EXPECT_EQ(QDir(QDir(root).filePath(QStringLiteral("versions"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("000000000001")})
      << "nothing half-unpacked stays";

  ASSERT_NO_THROW(Updates::install(staged, r, exe));
  // Both sides are resolved to real paths, so the check holds whether the link was written as a
  // relative or an absolute path.
  EXPECT_EQ(QFileInfo(QDir(root).filePath(QStringLiteral("current"))).canonicalFilePath(),
            QFileInfo(QDir(root).filePath(QStringLiteral("versions/000000000002"))).canonicalFilePath());
  EXPECT_TRUE(QFileInfo(QDir(root).filePath(QStringLiteral("current/bin/kestrova"))).isExecutable());
  EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("versions/000000000001/bin/kestrova")))) << "the old copy stays";
  EXPECT_EQ(Updates::manifest(QDir(root).filePath(QStringLiteral("current")))->build, QStringLiteral("000000000002"));

  // Outside the layout, or a layout whose `current` names another copy: not replaceable.
  write(path(QStringLiteral("loose")), "#!/bin/sh\n");
  EXPECT_TRUE(Updates::cannotReplace(path(QStringLiteral("loose"))));
  // This copy was the one in use until the install above. `current` now names build 2, so the
  // older program is no longer the one that an update may replace.
  EXPECT_TRUE(Updates::cannotReplace(QDir(root).filePath(QStringLiteral("versions/000000000001/bin/kestrova"))));
  // The staged archive and its record are the ones that were just installed, so only the location
  // of the program can cause this refusal.
  const auto refused = failure([&] { Updates::install(staged, r, path(QStringLiteral("loose"))); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, Failure::Kind::install);
}

} // namespace

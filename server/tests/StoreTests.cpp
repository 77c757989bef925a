/*
 * Exercises the server's storage and security pieces: password hashing, replay protection,
 * migrations, locking, key files, sessions, invites, SQL translation and option parsing. Tests
 * that need a database build a fixture holding a temporary directory, a settable clock and a
 * migrated store. Expiry is tested by raising the fixture's time between calls, never by sleeping,
 * so the steps inside a test depend on their order. Persistence is tested by building a second
 * object over the same database or file and asking it the same question.
 */
#include "Database.h"
#include "TestStore.h"
#include "Invites.h"
#include "Members.h"
#include "Migrations.h"
#include "NonceBook.h"
#include "Options.h"
#include "StoreDialect.h"
#include "PasswordHash.h"
#include "SecretBox.h"
#include "Sessions.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace server;
namespace fs = std::filesystem;

namespace {

// A directory of its own for one test, under a random name so that parallel runs do not collide.
// It goes with everything in it when the object ends, so whatever holds files open inside must be
// destroyed first.
struct TempDir {
  TempDir() : path(fs::temp_directory_path() / ("kestrova-host-" + Wire::hex(Wire::randomBytes(6)))) {
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// Keeps only the permission bits, dropping the file type. When stat fails the zeroed struct gives
// 0, so a missing file fails a comparison with 0600 instead of passing unnoticed.
unsigned mode(const fs::path& p) {
  struct stat st{};
  stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

// Member order matters. The directory exists before the database opens, and since members are
// destroyed in reverse, the database closes before its directory is removed.
struct Store {
  TempDir dir;
  std::int64_t now = 1'700'000'000'000;
  // Reads now through this at every call, so a test moves time for all objects given this clock by
  // changing one field. A copied Store would still follow the original's time.
  NowMs clock = [this] { return now; };
  Database db{freshTestStoreOr((dir.path / "db.sqlite3").string())};
  Store() { migrate(db); }
};

} // namespace

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndItsOwnFormat) {
  const std::string stored = hashPassword("correct horse battery", {10, 8, 1});
  EXPECT_EQ(stored.rfind("scrypt$10$8$1$", 0), 0u);
  EXPECT_TRUE(verifyPassword("correct horse battery", stored));
  EXPECT_FALSE(verifyPassword("correct horse batterx", stored));
  EXPECT_FALSE(verifyPassword("", stored));
  EXPECT_NE(hashPassword("same", {10, 8, 1}), hashPassword("same", {10, 8, 1})); // salted
  std::string flipped = stored;
  // Puts B in place of an A and A in place of anything else, so the character is certain to change
  // whatever the random salt produced.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(verifyPassword("correct horse battery", flipped));
  // Malformed records must give false, not an exception: empty, fields missing, another scheme, a
  // cost out of range, a salt that cannot be decoded.
  for (const char* bad : {"", "scrypt", "bcrypt$10$8$1$AAAA$AAAA", "scrypt$99$8$1$AAAA$AAAA", "scrypt$10$8$1$!!$AAAA"}) {
    EXPECT_FALSE(verifyPassword("x", bad)) << bad;
  }
  // The verifier is given no cost, so it has to take it from the stored string; hashes made at
  // different costs can live side by side.
  EXPECT_TRUE(verifyPassword("default cost", hashPassword("default cost")));
}

TEST(PasswordHash, AcceptableLengths) {
  EXPECT_FALSE(passwordAcceptable("123456789"));
  EXPECT_TRUE(passwordAcceptable("1234567890"));
  EXPECT_TRUE(passwordAcceptable("비밀번호는열글자입니다")); // ten code points, thirty bytes
  // Nine syllables take 27 bytes in UTF-8, so a minimum of ten counted in bytes would let this
  // through. The refusal shows that characters are counted.
  EXPECT_FALSE(passwordAcceptable("비밀번호아홉글자임"));
  EXPECT_FALSE(passwordAcceptable(std::string(4097, 'a')));
}

TEST(NonceBook, KnowsANonceForAWholeWindowWhateverTimeItCarries) {
  constexpr std::int64_t window = 300000;
  NonceBook book(window);
  const std::int64_t now = 1'000'000'000;
  EXPECT_TRUE(book.remember("a", now, now));
  EXPECT_TRUE(book.remember("b", now, now));
  // Each pair is the time the nonce claims and the time it arrives. The last claims a time a full
  // window back, yet is refused too: changing the claimed time does not make a known nonce new.
  const struct {
    std::int64_t t;
    std::int64_t arrival;
  } reuses[] = {{now, now + 10}, {now + 1000, now + 1000}, {now + 4 * 60'000, now + 4 * 60'000}, {now - window, now + 1}};
  for (const auto& r : reuses) EXPECT_FALSE(book.remember("a", r.t, r.arrival)) << r.t - now;
  // Dated ahead: known for a window after its own time.
  EXPECT_TRUE(book.remember("ahead", now + window, now));
  EXPECT_EQ(book.size(), 3u);
  // A window on, the nonces of then are forgotten; the one dated ahead is still known.
  EXPECT_TRUE(book.remember("c", now + window + 1000, now + window + 1000));
  // At 1,000,301,000 the entries a and b, known until 1,000,300,000, are gone. The one dated
  // 1,000,300,000 stays until 1,000,600,000, which leaves it and c.
  EXPECT_EQ(book.size(), 2u);
  EXPECT_FALSE(book.remember("ahead", now + window + 1000, now + window + 1000));
  EXPECT_TRUE(book.remember("a", now + window + 1000, now + window + 1000));
}

TEST(Migrations, FreshStoreReachesTheLatestVersionOnce) {
  Store s;
  EXPECT_EQ(s.db.userVersion(), int(migrations().size()));
  // The fixture has already migrated, so this second run must find nothing to do.
  migrate(s.db);
  EXPECT_EQ(s.db.userVersion(), int(migrations().size()));
  // A version above the known migrations means a schema this code does not understand, so
  // migrating refuses it.
  s.db.setUserVersion(99);
  EXPECT_THROW(migrate(s.db), DatabaseError);
}

TEST(Database, StatementsOfThreadsThatTookNoLockStillTakeTurnsOnTheConnection) {
  Store s;
  s.db.exec("CREATE TABLE turns (n INTEGER NOT NULL)");
  // Two threads writing and reading without lock(), as a background thread and a hasty caller
  // may: each statement and transaction holds the connection until it ends.
  const auto work = [&](int from) {
    // The threads write 0 to 199 and 1000 to 1199. The ranges do not overlap, so each value is
    // found exactly once and the total is 400.
    for (int i = from; i < from + 200; ++i) {
      Transaction t(s.db);
      s.db.prepare("INSERT INTO turns (n) VALUES (?)").bind(1, std::int64_t(i)).run();
      auto count = s.db.prepare("SELECT COUNT(*) FROM turns WHERE n = ?");
      count.bind(1, std::int64_t(i));
      // A failed ASSERT returns from the lambda only. That thread stops early, and the total at
      // the end comes up short as well.
      ASSERT_TRUE(count.step());
      EXPECT_EQ(count.integer(0), 1);
      t.commit();
      // Matches no row, since n is never negative. It adds a write outside the transaction without
      // disturbing the counts.
      s.db.exec("UPDATE turns SET n = n WHERE n < 0");
    }
  };
  std::thread a(work, 0), b(work, 1000);
  // Both joins come before the final count, and before the store and the lambda's captures go out
  // of scope.
  a.join();
  b.join();
  auto all = s.db.prepare("SELECT COUNT(*) FROM turns");
  ASSERT_TRUE(all.step());
  EXPECT_EQ(all.integer(0), 400);
}

TEST(SecretBox, KeyFileIsPrivateAndSecretsAreBoundToTheirRow) {
  TempDir dir;
  const fs::path file = dir.path / "conf" / "master.key";
  // Neither the directory nor the key file exists yet; the constructor makes both, with the modes
  // checked below.
  const SecretBox box(file);
  EXPECT_EQ(mode(file), 0600u);
  EXPECT_EQ(mode(file.parent_path()), 0700u);
  const std::string sealed = box.seal("secret", "row-1");
  EXPECT_EQ(box.open(sealed, "row-1"), "secret");
  // The label given when sealing must be given again when opening. A sealed value copied to
  // another row therefore yields nothing, even with the right key.
  EXPECT_FALSE(box.open(sealed, "row-2"));
  EXPECT_EQ(SecretBox(file).open(sealed, "row-1"), "secret"); // the same key is read back
  // Loosened on purpose: constructing a box over an existing file must tighten its mode again.
  chmod(file.c_str(), 0644);
  SecretBox again(file);
  EXPECT_EQ(mode(file), 0600u);
  // The temporary stream closes at the end of the statement, so the damaged text is on disk before
  // the next constructor reads it.
  std::ofstream(file) << "damaged\n";
  // A damaged file must throw, not be replaced by a new key, which would leave everything sealed
  // earlier unreadable. The braces are needed: with parentheses the statement would declare a
  // variable named file.
  EXPECT_THROW(SecretBox{file}, std::runtime_error);
}

TEST(Sessions, LifeOfASession) {
  Store s;
  const SecretBox box(std::string(32, 'k'));
  Members members(s.db, s.clock);
  const auto me = members.create("me@example.com", "me", "MEMBER", "h");
  const auto other = members.create("other@example.com", "other", "MEMBER", "h");
  // The 64-bit type carries into the products below: 30 days are 2,592,000,000 ms, more than a
  // 32-bit int holds.
  constexpr std::int64_t day = 24LL * 3600 * 1000;
  Sessions sessions(s.db, box, s.clock, 30 * day);

  const std::string key(32, 'x');
  const std::string a = sessions.create(me.id, key, "MACOS");
  const std::string b = sessions.create(me.id, key, "MACOS");
  const std::string c = sessions.create(other.id, key, "MACOS");
  EXPECT_EQ(a.size(), 43u);
  ASSERT_TRUE(sessions.find(a));
  EXPECT_EQ(sessions.find(a)->key, key);
  EXPECT_FALSE(sessions.find("never issued"));
  EXPECT_FALSE(sessions.find(""));

  // Read back from the database by another instance, the key sealed at rest.
  Sessions fresh(s.db, box, s.clock, 30 * day);
  EXPECT_EQ(fresh.find(b)->memberId, me.id);
  auto raw = s.db.prepare("SELECT key_sealed FROM sessions");
  while (raw.step()) EXPECT_EQ(raw.text(0).find(key), std::string::npos);
  // With another key the stored session key cannot be unsealed, and the session counts as not
  // found.
  EXPECT_FALSE(Sessions(s.db, SecretBox(std::string(32, 'z')), s.clock, 30 * day).find(a));

  // Password change: every other session of the member ends.
  EXPECT_EQ(sessions.revokeOthers(me.id, Sessions::idOf(a)), 1);
  EXPECT_TRUE(sessions.find(a)->live(s.now));
  // A revoked session is still returned by find, so callers must ask live() and not take a found
  // session for a valid one.
  EXPECT_FALSE(sessions.find(b)->live(s.now));
  EXPECT_TRUE(sessions.find(c)->live(s.now));

  // Use slides the end forward; thirty idle days end it.
  s.now += 20 * day;
  EXPECT_TRUE(sessions.find(a)->live(s.now));
  // Created on day 0 to end on day 30, the session now ends on day 50. No separate call renewed
  // it.
  EXPECT_EQ(sessions.find(a)->expiresAt, s.now + 30 * day);
  // Day 51, one day past the end. Looking up an ended session must not revive it, in this instance
  // or in a new one reading the database.
  s.now += 31 * day;
  const auto ended = sessions.find(a);
  ASSERT_TRUE(ended); // still known, so its refusal can be sealed
  EXPECT_FALSE(ended->live(s.now));
  EXPECT_FALSE(Sessions(s.db, box, s.clock, 30 * day).find(a)->live(s.now));

  sessions.revoke(Sessions::idOf(c));
  EXPECT_FALSE(sessions.find(c)->live(s.now));
  // Ended sessions are forgotten after a month.
  s.now += 40 * day;
  sessions.purge();
  EXPECT_FALSE(sessions.find(a));
  EXPECT_FALSE(sessions.find(c));
}

TEST(Invites, CodesAndTheStartCode) {
  EXPECT_EQ(normalizeCode(" abcd-efgh jkmn\n"), "ABCDEFGHJKMN");
  const std::string code = makeCode();
  EXPECT_EQ(code.size(), 14u);
  EXPECT_EQ(code[4], '-');

  Store s;
  Invites invites(s.db, s.clock);
  const auto issued = invites.issue(2, std::nullopt, "admin");
  EXPECT_TRUE(invites.usable(issued.code));
  // A code is accepted with or without its hyphens, so a person may type it either way.
  EXPECT_TRUE(invites.usable(normalizeCode(issued.code)));
  s.now += 3LL * 24 * 3600 * 1000;
  EXPECT_FALSE(invites.usable(issued.code)); // expired

  const fs::path file = s.dir.path / "conf" / "kestrova" / "bootstrap-invite.txt";
  invites.keepStartCode(file, false);
  EXPECT_EQ(mode(file), 0600u);
  std::string start;
  std::getline(std::ifstream(file), start);
  EXPECT_EQ(invites.usable(start)->kind, "START");
  // While the file is there the code in it is kept, so calling this at every start does not change
  // the code.
  invites.keepStartCode(file, false);
  std::string same;
  std::getline(std::ifstream(file), same);
  EXPECT_EQ(same, start);
  // The clock has not moved since the first start code, so the renewal below comes from the
  // missing file and not from expiry.
  fs::remove(file);
  invites.keepStartCode(file, false);
  std::string renewed;
  std::getline(std::ifstream(file), renewed);
  EXPECT_NE(renewed, start);
  EXPECT_FALSE(invites.usable(start)); // only the newest start code counts
  // With true no start code is wanted any more, and the file holding it is deleted.
  invites.keepStartCode(file, true);
  EXPECT_FALSE(fs::exists(file));
}

// The one table of spellings: SQL written once reads the same on PostgreSQL.
TEST(StoreDialect, PostgresSpellsWhatSqliteWritesOtherwise) {
  // Plain question marks are numbered from the left, while numbered ones keep their number even
  // when repeated. LIKE becomes ILIKE because SQLite's LIKE ignores ASCII case, and INTEGER
  // becomes BIGINT because SQLite integers hold 64 bits.
  const struct {
    const char* sqlite;
    const char* postgres;
  } cases[] = {
      {"SELECT a FROM t WHERE b = ? AND c = ?", "SELECT a FROM t WHERE b = $1 AND c = $2"},
      {"WHERE x = ?2 AND y = ?1 OR z = ?2", "WHERE x = $2 AND y = $1 OR z = $2"},
      // Question marks in quoted text and names stay.
      {"SELECT '?', \"a?\" FROM t WHERE b = ?", "SELECT '?', \"a?\" FROM t WHERE b = $1"},
      {"SELECT 'it''s ?' WHERE a = ?", "SELECT 'it''s ?' WHERE a = $1"},
      {"name LIKE ?1 ESCAPE '\\'", "name ILIKE $1 ESCAPE '\\'"},
      {"SELECT r FROM revisions INDEXED BY revisions_edit WHERE a = ?", "SELECT r FROM revisions WHERE a = $1"},
      {"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, b BLOB, n INTEGER) WITHOUT ROWID",
       "CREATE TABLE t (id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, b BYTEA, n BIGINT)"},
  };
  for (const auto& c : cases) EXPECT_EQ(forPostgres(c.sqlite), c.postgres) << c.sqlite;
  // Tables with an implicit row id in SQLite get one that counts up; the others do not.
  const std::string schema = schemaForPostgres("CREATE TABLE a (id TEXT PRIMARY KEY);\n"
                                               "CREATE TABLE b (k TEXT, PRIMARY KEY (k)) WITHOUT ROWID;\n"
                                               "CREATE TABLE c (id INTEGER PRIMARY KEY AUTOINCREMENT);");
  EXPECT_NE(schema.find("CREATE TABLE a (rowid BIGINT GENERATED ALWAYS AS IDENTITY, id TEXT PRIMARY KEY)"), std::string::npos);
  EXPECT_NE(schema.find("CREATE TABLE b (k TEXT, PRIMARY KEY (k))"), std::string::npos);
  // In SQLite an INTEGER PRIMARY KEY is itself the row id, so table c needs no extra column.
  EXPECT_EQ(schema.find("CREATE TABLE c (rowid"), std::string::npos);
}

TEST(Options, CommandLine) {
  const Options o = parseOptions({"--data", "/d", "--listen", "127.0.0.1:0", "--body-limit", "4096"});
  EXPECT_EQ(o.data, "/d");
  // Port 0 is valid and asks the system for a free port.
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.bodyLimit, 4096u);
  // The brackets separate the address's own colons from the one before the port, and are not part
  // of the host.
  EXPECT_EQ(parseOptions({"--data", "/d", "--listen", "[::1]:8080"}).host, "::1");
  EXPECT_EQ(Options{}.bodyLimit, 64u << 20);
  const Options snapshots =
      parseOptions({"--data", "/d", "--listen", "127.0.0.1:0", "--snapshot-every", "5000", "--snapshot-idle", "2"});
  EXPECT_EQ(snapshots.snapshotEvery, 5000);
  // Given in seconds, kept in milliseconds; the socket idle time below works the same way.
  EXPECT_EQ(snapshots.snapshotIdleMs, 2000);
  const Options sockets = parseOptions({"--data", "/d", "--listen", "127.0.0.1:0", "--sockets-per-member", "3",
                                        "--socket-queue-bytes", "65536", "--socket-idle", "30"});
  EXPECT_EQ(sockets.socketsPerMember, 3);
  EXPECT_EQ(sockets.socketQueueBytes, 65536u);
  EXPECT_EQ(sockets.socketIdleMs, 30'000);
  EXPECT_EQ(Options{}.socketsPerMember, 8);
  EXPECT_EQ(parseOptions({"--data", "/d", "--listen", "127.0.0.1:0", "--max-connections", "500"}).maxConnections, 500);
  // The default is 0, yet an explicit 0 is refused below, so 0 can only mean that the option was
  // not given.
  EXPECT_EQ(Options{}.maxConnections, 0);
  EXPECT_EQ(parseOptions({"--data", "/d", "--listen", "127.0.0.1:0", "--store", "postgresql://k@db:5432/kestrova"}).store,
            "postgresql://k@db:5432/kestrova");
  EXPECT_EQ(Options{}.store, "");
  // Data directory and listen address are both required. The other entries break one rule each,
  // such as a port above 65535, a certificate on its own, an unknown option or a zero limit.
  const std::vector<std::vector<std::string>> bad{
      {"--data", "/d", "--listen", "127.0.0.1:1", "--store", "/d/kestrova.sqlite3"},
      {"--data", "/d", "--listen", "127.0.0.1:1", "--store", "mysql://k@db/kestrova"},
      {},
      {"--data", "/d"},
      {"--listen", "127.0.0.1:1"},
      {"--data", "/d", "--listen", "127.0.0.1"},
      {"--data", "/d", "--listen", "127.0.0.1:70000"},
      {"--data", "/d", "--listen", "127.0.0.1:1", "--tls-cert", "c"},
      {"--data", "/d", "--listen", "127.0.0.1:1", "--what", "x"},
      {"--data"},
      {"--data", "/d", "--listen", "127.0.0.1:1", "--snapshot-every", "0"},
      {"--data", "/d", "--listen", "127.0.0.1:1", "--sockets-per-member", "0"},
      {"--data", "/d", "--listen", "127.0.0.1:1", "--max-connections", "0"},
  };
  for (const auto& args : bad) EXPECT_THROW(parseOptions(args), UsageError);
}

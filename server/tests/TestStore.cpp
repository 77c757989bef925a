/*
 * Decides from the environment which store a test gets. On SQLite the address functions answer an
 * empty string; on PostgreSQL freshTestStore takes the base address, creates a schema there and
 * returns an address that selects it. An environment registered before main runs skips the tests
 * when PostgreSQL is asked for without a port.
 */
#include "TestStore.h"

#include "Database.h"

#include "KestrovaWire/Cipher.h"
#include "KestrovaWire/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace server {

bool testOnPostgres() {
  const char* store = std::getenv("KESTROVA_TEST_STORE");
  return store && std::string_view(store) == "postgresql";
}

std::string testPostgresBase() {
  if (!testOnPostgres()) return {};
  const char* port = std::getenv("KESTROVA_TEST_PG_PORT");
  return port ? "postgresql://kestrova@127.0.0.1:" + std::string(port) + "/postgres" : std::string();
}

std::string freshTestStore() {
  if (!testOnPostgres()) return {};
  const std::string base = testPostgresBase();
  if (base.empty()) throw std::runtime_error("KESTROVA_TEST_PG_PORT is not set");
  // Eight bytes make sixteen hex digits; the leading letter keeps the name a plain SQL identifier
  // even when the first digit is a number.
  const std::string schema = "t" + Wire::hex(Wire::randomBytes(8));
  Database(base).exec("CREATE SCHEMA " + schema);
  return base + "?options=-csearch_path%3D" + schema;
}

std::string freshTestStoreOr(const std::string& sqliteFile) { return testOnPostgres() ? freshTestStore() : sqliteFile; }

namespace {

// Without the throwaway PostgreSQL the PostgreSQL run has nothing to run on: every test skips, as
// the other SQL tests do.
class PostgresAtHand : public ::testing::Environment {
public:
  void SetUp() override {
    if (testOnPostgres() && testPostgresBase().empty()) {
      GTEST_SKIP() << "KESTROVA_TEST_PG_PORT is not set: start the servers with tests/sql/start-databases.sh "
                      "(scripts/test does)";
    }
  }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new PostgresAtHand);

} // namespace

} // namespace server

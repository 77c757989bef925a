// Random projects edited by random accepted edits (with undo and redo among them) are written to a
// project file and read back unchanged: every text, every 64-bit integer and every double to its
// last digit. The members' models match the server's all along.
#include "CoreError.h"
#include "EditServer.h"
#include "ModelBuilder.h"
#include "ModelCheck.h"
#include "NativeSql.h"
#include "ProjectFile.h"
#include "RandomEdits.h"

#include <gtest/gtest.h>

#include <map>

using namespace kestrova;

namespace {

struct Member {
  Session session;
  std::string id;
  // The member starts from the server's model itself: the file's own round trip is what the test
  // checks at the end.
  Member(const std::string& clientId, const Model& model) : id(clientId) { session.model() = model; }
};

} // namespace

TEST(RoundTripProperty, RandomProjectsAfterRandomEditsReadBackAsTheyWereWritten) {
  int accepted = 0, steps = 0;
  std::map<std::string, int> kinds; // accepted edits by operation
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    RandomEdits random(seed);
    const Model start = random.project();
    EditServer server(start);
    Member a("ma", start), b("mb", start);
    auto catchUp = [&] {
      for (Member* m : {&a, &b})
        for (const Json& change : server.since(m->session.revision())) m->session.applyRemote(change);
    };
    for (int i = 0; i < 40; ++i, catchUp()) {
      Member& m = random.chance(0.5) ? a : b;
      if (random.chance(0.15)) {
        const Json stepped = m.session.stepBack(random.chance(0.3), server.revision(), m.id);
        if (stepped.is_null()) continue;
        try {
          m.session.adopt(server.post(stepped["body"]));
          ++steps;
        } catch (const CoreError&) {
          // Taking the edit back would orphan what the other member added since (a column of a
          // table made here): the server refuses, and the member takes the server's model again.
          m.session.model() = server.model();
        }
        continue;
      }
      const auto [op, args] = random.edit(m.session.model());
      std::string body;
      try {
        body = m.session.opBody(op, args, m.id);
      } catch (const CoreError&) {
        continue; // refused where it was made: nothing was sent
      }
      try {
        m.session.applyAnswer(server.post(body));
        ++accepted;
        ++kinds[op];
      } catch (const CoreError& e) {
        ADD_FAILURE() << "seed " << seed << ": the server refused what the member's core accepted: " << e.what();
      }
    }
    ASSERT_TRUE(a.session.model() == server.model()) << "seed " << seed;
    ASSERT_TRUE(b.session.model() == server.model()) << "seed " << seed;
    EXPECT_TRUE(checkModel(server.model())["ok"].get<bool>()) << "seed " << seed << checkModel(server.model()).dump();

    NativeSqlDb db(projectBytes(server.model()));
    const ReadResult read = readProject(db, "random.vpp");
    EXPECT_EQ(read.warnings, 0) << "seed " << seed;
    const Json written = modelDocument(server.model()), back = modelDocument(read.model);
    EXPECT_EQ(Json::diff(roundedNumbers(written), roundedNumbers(back)), Json::array()) << "seed " << seed;
    EXPECT_EQ(Json::diff(written, back), Json::array()) << "seed " << seed << ": numbers lost digits";
  }
  // The generator is meant to exercise the executor, not to be refused.
  EXPECT_GT(accepted, 24 * 15);
  EXPECT_GE(kinds.size(), 18u) << Json(kinds).dump();
  EXPECT_GT(steps, 24);
}

// Random projects opened, edited and written by the script build of the core (the WebAssembly
// executor in JavaScriptCore, sql.js for the files), every body run by the native executor as the
// server runs it: the file the script core writes reads back natively as the server's model, every
// text and number exact.
#include "RealCoreSupport.h"

#include "CoreError.h"
#include "ModelBuilder.h"
#include "RandomEdits.h"

using namespace CoreTest;
using namespace RealCore;

TEST(RealCoreRoundTrip, RandomProjectsEditedInTheScriptCoreWriteWhatTheServerHolds) {
  int accepted = 0;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    kestrova::RandomEdits random(seed);
    const kestrova::Model start = random.project();
    auto engine = RealCore::start();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(need(wait(engine->open(projectFile(start), QStringLiteral("random.vpp"))), "open"));
    kestrova::EditServer server(start);
    for (int i = 0; i < 25; ++i) {
      if (random.chance(0.15)) {
        const auto stepped = wait(engine->stepBack(random.chance(0.3), server.revision()));
        if (!stepped.value || !*stepped.value) continue;
        const kestrova::Json answer = server.post((*stepped.value)->body.toStdString());
        ASSERT_TRUE(need(wait(engine->adopt(QByteArray::fromStdString(answer.dump()))), "adopt")) << "seed " << seed;
        continue;
      }
      auto [op, args] = random.edit(server.model());
      const auto body = wait(engine->opBody(QString::fromStdString(op), CoreEngine::EditArgs(args.begin(), args.end())));
      if (!body.value) continue; // refused where it was made
      kestrova::Json answer;
      try {
        answer = server.post(body.value->toStdString());
      } catch (const kestrova::CoreError& e) {
        ADD_FAILURE() << "seed " << seed << ": the server refused what the script core accepted: " << e.what();
        continue;
      }
      ASSERT_TRUE(need(wait(engine->applyAnswer(QByteArray::fromStdString(answer.dump()))), "applyAnswer"));
      ++accepted;
    }
    const auto file = need(wait(engine->exportVpp()), "exportVpp");
    ASSERT_TRUE(file);
    const kestrova::Json written = kestrova::modelDocument(server.model());
    const kestrova::Json back = kestrova::modelDocument(read(*file));
    EXPECT_EQ(kestrova::Json::diff(kestrova::roundedNumbers(written), kestrova::roundedNumbers(back)),
              kestrova::Json::array()) << "seed " << seed;
    EXPECT_EQ(kestrova::Json::diff(written, back), kestrova::Json::array()) << "seed " << seed << ": numbers lost digits";
  }
  EXPECT_GT(accepted, 4 * 10);
}

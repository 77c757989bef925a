// A server killed in the middle of a burst of edits loses none of the revisions it answered, and
// what it stored opens again whole.
#include "EndToEnd.h"
#include "ProjectMember.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <sqlite3.h>

namespace {

class Crash : public EndToEnd {
protected:
  // Snapshots fall due several times during the burst.
  QStringList extraOptions() const override { return {QStringLiteral("--snapshot-every"), QStringLiteral("7")}; }
};

std::string integrity(const QString& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

} // namespace

TEST_F(Crash, KilledInABurstKeepsEveryAnsweredRevision) {
  const auto admin = signUpAdmin();
  const kestrova::Model sample = kestrova::sampleProject();
  const std::vector<uint8_t> bytes = kestrova::projectBytes(sample);
  const QString id = await(admin->upload(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                                         QStringLiteral("shop.vpp"), std::nullopt))
                         .projectId;
  ProjectMember m(admin, id, "ma");
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));

  std::vector<long long> answered;
  for (int i = 0; i < 30; ++i) answered.push_back(m.edit("move", {diagram, {shape}, {1, 1}}).at("revision"));
  // The next edits are on their way when the process dies.
  auto inFlight = m.send(m.body("move", {diagram, {shape}, {1, 1}}));
  auto alsoInFlight = m.send(m.body("renameNode", {elementNamed(sample, "DBTable", "orders"), "x"}));
  server->kill();
  // Either may have been answered just before; an answered one counts like the others.
  for (auto* sent : {&inFlight, &alsoInFlight}) {
    try {
      answered.push_back(parsed(await(std::move(*sent))).at("revision"));
    } catch (const ServerError& e) {
      EXPECT_EQ(e.kind(), ServerError::Kind::network);
    }
  }
  std::sort(answered.begin(), answered.end());

  EXPECT_EQ(integrity(dir.path() + QStringLiteral("/kestrova.sqlite3")), "ok");
  ASSERT_TRUE(server->start()) << server->output().toStdString();

  const ProjectHistory history = await(admin->history(id, std::nullopt, 500, std::nullopt));
  EXPECT_GE(history.revision, answered.back());
  std::vector<long long> stored;
  for (const HistoryItem& item : history.items) stored.push_back(item.revision);
  for (const long long r : answered) EXPECT_NE(std::find(stored.begin(), stored.end(), r), stored.end()) << r;

  // The project opens whole, and what the member holds catches up to it exactly.
  m.catchUp();
  EXPECT_EQ(m.applied, history.revision);
  EXPECT_TRUE(m.serverModel() == m.session.model());
  EXPECT_EQ(m.edit("move", {diagram, {shape}, {1, 1}}).at("revision"), history.revision + 1);
}

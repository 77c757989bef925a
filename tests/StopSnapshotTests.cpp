// A clean stop writes the snapshot of every project in memory even when one of them cannot be
// written, stops with exit code 0, and the project whose snapshot failed loses nothing.
#include "EndToEnd.h"
#include "ProjectMember.h"

#include "SampleProject.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

class StopSnapshots : public EndToEnd {
protected:
  // Snapshots only on the stop.
  QStringList extraOptions() const override {
    return {QStringLiteral("--snapshot-every"), QStringLiteral("1000"), QStringLiteral("--snapshot-idle"),
            QStringLiteral("86400")};
  }

  // Runs SQL on the server's store beside the server, as an operator's tool would.
  void store(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + QStringLiteral("/kestrova.sqlite3")).toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  long long latestSnapshot(const QString& projectId) {
    sqlite3* db = nullptr;
    long long revision = -1;
    if (sqlite3_open_v2((dir.path() + QStringLiteral("/kestrova.sqlite3")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      const QByteArray id = projectId.toUtf8();
      if (sqlite3_prepare_v2(db, "SELECT MAX(revision) FROM snapshots WHERE project_id = ?", -1, &s, nullptr) == SQLITE_OK &&
          sqlite3_bind_text(s, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW) {
        revision = sqlite3_column_int64(s, 0);
      }
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return revision;
  }
};

} // namespace

TEST_F(StopSnapshots, OneFailingSnapshotDoesNotCostTheOthersTheirs) {
  const auto admin = signUpAdmin();
  const kestrova::Model sample = kestrova::sampleProject();
  const std::vector<uint8_t> bytes = kestrova::projectBytes(sample);
  const QByteArray file(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  const std::string diagram = erDiagram(sample);
  const std::string shape = shapeOf(sample, elementNamed(sample, "DBTable", "customer"));

  std::vector<std::unique_ptr<ProjectMember>> members;
  for (int i = 0; i < 3; ++i) {
    const QString id = await(admin->upload(file, QStringLiteral("shop.vpp"), std::nullopt)).projectId;
    members.push_back(std::make_unique<ProjectMember>(admin, id, "m" + std::to_string(i)));
    for (int k = 0; k < 3; ++k) members.back()->edit("move", {diagram, {shape}, {1, 1}});
  }
  // The server writes the snapshots in the order of the ids: the first one fails, as on a broken
  // disk, and the others come after it.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a->projectId < b->projectId; });
  const QString failing = members.front()->projectId;
  store("CREATE TRIGGER refuse BEFORE INSERT ON snapshots WHEN NEW.project_id = '" + failing.toStdString() +
        "' BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");

  EXPECT_EQ(server->stop(), 0);
  EXPECT_TRUE(server->output().contains(QStringLiteral("project snapshots not written: 1"))) << server->output().toStdString();
  EXPECT_EQ(latestSnapshot(failing), 1);
  for (std::size_t i = 1; i < members.size(); ++i) EXPECT_EQ(latestSnapshot(members[i]->projectId), 4) << i;

  // The failing project still opens at its last revision: its changes are all in the log.
  store("DROP TRIGGER refuse;");
  ASSERT_TRUE(server->start()) << server->output().toStdString();
  for (const auto& m : members) {
    EXPECT_TRUE(m->serverModel() == m->session.model()) << m->projectId.toStdString();
    EXPECT_EQ(m->edit("move", {diagram, {shape}, {1, 1}}).at("revision"), 5);
  }
}

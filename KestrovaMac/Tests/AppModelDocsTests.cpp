// Which diagrams have a description, kept by the window model on the real core: read with the
// project, read again after every applied change (another member's too), and the counter that
// makes open description views load again raised every time.
#include "WindowTestSupport.h"

#include "SampleProject.h"

#include <QSignalSpy>

using namespace WindowTest;

namespace {

class Descriptions : public Fixture {
protected:
  void SetUp() override {
    Fixture::SetUp();
    model = kestrova::sampleProject();
    for (const auto* d : model.diagrams.ordered())
      if ((*d)["name"] == "도메인 클래스") classes = QString::fromStdString((*d)["id"].get<std::string>());
    ASSERT_FALSE(classes.isEmpty());
    model.documents.put({{"id", classes.toStdString()}, {"text", "# 도메인"}});
    path = files.filePath(QStringLiteral("described.vpp"));
    ASSERT_TRUE(writeBytes(path, RealCore::projectFile(model)));
    m = window();
  }
  kestrova::Model model;
  QString classes;
  QString path;
  std::unique_ptr<AppModel> m;
};

} // namespace

TEST_F(Descriptions, AreReadWithTheProjectAndAfterEveryAppliedChange) {
  QSignalSpy ticks(m.get(), &AppModel::docTickChanged);
  QSignalSpy sets(m.get(), &AppModel::docIdsChanged);
  run(m->openLocal(path));
  ASSERT_TRUE(m->opened());
  EXPECT_EQ(m->docIds(), QSet<QString>{classes});
  EXPECT_EQ(sets.count(), 1);
  EXPECT_GE(m->docTick(), 1);
  EXPECT_EQ(ticks.count(), m->docTick());

  // Nothing changed: the counter rises all the same, the set does not signal.
  int tick = m->docTick();
  run(m->refreshDocs());
  EXPECT_EQ(m->docTick(), tick + 1);
  EXPECT_EQ(sets.count(), 1);

  // Another member deletes the described diagram: its description goes with it.
  kestrova::EditServer server(model);
  const kestrova::Json body = {{"op", "deleteDiagram"}, {"args", kestrova::Json::array({classes.toStdString()})}, {"client", "other"},
                               {"seq", 1}, {"base", server.revision()}, {"ids", "other-1"}, {"time", 0}};
  const auto answer = server.post(body.dump());
  tick = m->docTick();
  const auto applied = run(m->remoteChange(QByteArray::fromStdString(answer.dump()), 1, m->opened()->id,
                                           QStringLiteral("Lee"), QStringLiteral("다이어그램 삭제")));
  ASSERT_TRUE(applied && *applied);
  EXPECT_TRUE(m->docIds().isEmpty());
  EXPECT_EQ(sets.count(), 2);
  EXPECT_GT(m->docTick(), tick);
}

TEST_F(Descriptions, WithoutAProjectNoDiagramHasOne) {
  run(m->refreshDocs()); // no project, no engine
  EXPECT_TRUE(m->docIds().isEmpty());
  EXPECT_EQ(m->docTick(), 1);

  run(m->openLocal(path));
  ASSERT_EQ(m->docIds(), QSet<QString>{classes});
  const auto closed = run(m->closeProject());
  ASSERT_TRUE(closed && *closed);
  const int tick = m->docTick();
  run(m->refreshDocs());
  EXPECT_TRUE(m->docIds().isEmpty());
  EXPECT_EQ(m->docTick(), tick + 1);
}

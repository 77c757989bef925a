// A person's road through a server project's history: tables dragged make revisions; the history
// sheet lists them grouped under the member, names and unnames a version; a restore asked for
// from the sheet makes the next revision equal to the chosen one and undo takes it back; a
// restore to what the project already is adds nothing; a comparison shows its counts in the
// banner until it is turned off; a past revision opens read-only in a window of its own, whose
// banner restores and then shows the current revision.
#include "PersonRoad.h"

#include "History/HistoryBanner.h"
#include "History/HistorySheet.h"

#include "NativeSql.h"
#include "ProjectFile.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

class PersonRoadHistory : public PersonRoad {
protected:
  // The sample opened and stored on the server with File ▸ Upload, in edit mode.
  void uploadSample() {
    launch();
    signUp();
    openFile(sample);
    ASSERT_TRUE(until([&] { return model().opened() && canvas(); })) << why();
    menu("file.upload");
    ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision == 1 && canvas(); })) << why();
    projectId = model().opened()->id;
    click("toolbar.edit");
    ASSERT_TRUE(until([&] { return model().editing(); })) << why();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // One table dragged a little: one revision more.
  void dragATable(int step) {
    const std::int64_t before = *model().opened()->revision;
    QString table;
    for (const SceneShape& s : canvas()->scene().shapes)
      if (s.type == u"DBTable" && table.isEmpty()) table = s.id;
    ASSERT_FALSE(table.isEmpty());
    const QPointF from = canvas()->shapeById(table)->frame.center();
    dragOn(from, from + QPointF(30 + step, 10));
    ASSERT_TRUE(until([&] { return settled(100) && model().opened()->revision == before + 1; })) << why();
  }

  kestrova::Model revisionModel(std::int64_t revision) {
    const ProjectFile file = await(serverClient()->revisionFile(projectId, revision));
    const QByteArray bytes = file.bytes();
    kestrova::NativeSqlDb db(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return kestrova::readProject(db, "r.vpp").model;
  }

  std::int64_t serverRevision() { return await(serverClient()->history(projectId, std::nullopt, 1, std::nullopt)).revision; }

  HistorySheet* openSheet(WindowRoot& in) {
    HistorySheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = in.findChild<HistorySheet*>()) && sheet->isVisible(); }));
    return sheet;
  }

  // The confirmation's action button, pressed as soon as the alert shows.
  void confirmWith(const QString& action) {
    answer<QMessageBox>("alert.confirm", [action](QMessageBox& box) {
      for (QAbstractButton* b : box.buttons())
        if (b->text() == action) QTest::mouseClick(b, Qt::LeftButton);
    });
  }

  // The theme button pressed until the application draws dark (or light).
  void theme(bool dark) {
    for (int i = 0; i < 3 && (QApplication::palette().color(QPalette::Window).lightness() < 128) != dark; ++i) {
      click("theme");
      QTest::qWait(200);
    }
  }

  QString projectId;
};

} // namespace

TEST_F(PersonRoadHistory, TheSheetRestoresComparesNamesAndOpensAPastRevision) {
  uploadSample();
  for (int i = 0; i < 6; ++i) dragATable(i);
  ASSERT_EQ(model().opened()->revision, 7);
  const kestrova::Model at3 = revisionModel(3), at5 = revisionModel(5), at7 = serverModel(projectId);

  // Diagram ▸ History: revisions newest first, one group of this member.
  menu("diagram.history");
  HistorySheet* sheet = openSheet(window());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.row.7")) != nullptr; }));
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("history.group.0")));
  EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("history.group.1"))) << "one member's edits minutes apart are one group";
  EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("history.restore.7"))) << "the current revision has no restore";

  // A name for r3: blanks keep "붙이기" off; the name is stored trimmed.
  click("history.name.3", sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QLineEdit*>(QStringLiteral("history.versionName")); }));
  type("history.versionName", QStringLiteral("   "), sheet);
  EXPECT_FALSE(find<QPushButton>(*sheet, "history.addName")->isEnabled());
  type("history.versionName", QStringLiteral("  review v1 "), sheet);
  click("history.addName", sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.version.3")) != nullptr; }));
  const auto versions = await(serverClient()->history(projectId, std::nullopt, 1, std::nullopt)).versions;
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].name, QStringLiteral("review v1"));
  theme(false);
  shot(QStringLiteral("history-sheet-light"), sheet);
  theme(true);
  shot(QStringLiteral("history-sheet-dark"), sheet);
  theme(false);
  click("history.unname.3", sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.version.3")) == nullptr; }));

  // Restore r3: the sheet closes, the question is answered, r8 equals r3.
  confirmWith(QStringLiteral("되돌리기"));
  click("history.restore.3", sheet);
  ASSERT_TRUE(until([&] { return model().opened()->revision == 8 && settled(100); })) << why();
  EXPECT_TRUE(serverModel(projectId) == at3);
  EXPECT_EQ(model().notice().value_or(QString()), QStringLiteral("r3 판으로 되돌렸습니다 — 실행 취소로 되돌릴 수 있습니다."));

  // Undo brings r7's content back as r9.
  chord(QKeySequence(Qt::CTRL | Qt::Key_Z));
  ASSERT_TRUE(until([&] { return serverRevision() == 9 && settled(100); })) << why();
  EXPECT_TRUE(serverModel(projectId) == at7);

  // The history tells the undo from the restore it took back.
  menu("diagram.history");
  sheet = openSheet(window());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.row.9")) != nullptr; }));
  const auto labelOf = [&](int revision) {
    QStringList texts;
    if (auto* row = sheet->findChild<QWidget*>(QStringLiteral("history.row.%1").arg(revision)))
      for (QLabel* l : row->findChildren<QLabel*>()) texts << l->toolTip();
    return texts;
  };
  EXPECT_TRUE(labelOf(8).contains(QStringLiteral("r3 판으로 되돌리기"))) << labelOf(8).join(u'|').toStdString();
  EXPECT_TRUE(labelOf(9).contains(QStringLiteral("실행 취소 — r3 판으로 되돌리기"))) << labelOf(9).join(u'|').toStdString();
  shot(QStringLiteral("history-undo-restore"), sheet);
  click("history.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<HistorySheet*>() || !window().findChild<HistorySheet*>()->isVisible(); }));

  // r7 is what the project now holds: restoring it adds nothing.
  menu("diagram.history");
  sheet = openSheet(window());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.restore.7")) != nullptr; }));
  confirmWith(QStringLiteral("되돌리기"));
  click("history.restore.7", sheet);
  ASSERT_TRUE(until([&] { return model().notice() == QStringLiteral("지금과 r7 판이 같아 바꿀 것이 없습니다."); })) << why();
  EXPECT_EQ(serverRevision(), 9);

  // Compare with r5: the banner's counts are the core's.
  menu("diagram.history");
  sheet = openSheet(window());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.compare.5")) != nullptr; }));
  click("history.compare.5", sheet);
  auto* banner = window().findChild<HistoryBanner*>();
  ASSERT_TRUE(banner);
  ASSERT_TRUE(until([&] { return banner->state() == QStringLiteral("compare") && banner->counts().has_value(); })) << why();
  const auto counts = await(model().engine()->compareCounts(*model().diagramId()));
  ASSERT_TRUE(counts);
  EXPECT_EQ(banner->counts()->changed, counts->changed);
  EXPECT_EQ(banner->counts()->added, counts->added);
  EXPECT_EQ(banner->counts()->removed, counts->removed);
  EXPECT_GT(counts->changed, 0) << "the table dragged after r5 counts as changed";
  shot(QStringLiteral("history-compare-light"));
  theme(true);
  shot(QStringLiteral("history-compare-dark"));
  theme(false);
  click("compare.off", banner);
  ASSERT_TRUE(until([&] { return !model().compared() && banner->state().isEmpty(); }));

  // View r5: a window of its own, read-only, whose banner restores r5 and then shows the current revision.
  menu("diagram.history");
  sheet = openSheet(window());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->findChild<QWidget*>(QStringLiteral("history.view.5")) != nullptr; }));
  WindowRoot* first = &window();
  click("history.view.5", sheet);
  WindowRoot* past = nullptr;
  ASSERT_TRUE(until([&] {
    for (WindowRoot* w : app->windows())
      if (w != first && w->model() && w->model()->past() && w->model()->past()->revision == 5 && w->model()->scene()) past = w;
    return past != nullptr;
  })) << why();
  EXPECT_FALSE(past->model()->canEdit());
  click("history.close", sheet);
  auto* pastBanner = past->findChild<HistoryBanner*>();
  ASSERT_TRUE(pastBanner);
  ASSERT_TRUE(until([&] { return pastBanner->state() == QStringLiteral("past") && pastBanner->isVisible(); }));
  EXPECT_TRUE(past->findChild<QPushButton*>(QStringLiteral("past.restore")));
  shot(QStringLiteral("history-past-light"), past);
  theme(true);
  shot(QStringLiteral("history-past-dark"), past);
  theme(false);
  confirmWith(QStringLiteral("되돌리기"));
  click("past.restore", past);
  ASSERT_TRUE(until([&] { return !past->model()->past() && past->model()->opened() && past->model()->opened()->revision == 10; }))
      << past->model()->error().value_or(QString()).toStdString();
  EXPECT_TRUE(serverModel(projectId) == at5);
  EXPECT_EQ(serverRevision(), 10);
}

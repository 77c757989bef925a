// A person's road through the ERwin import: File ▸ Open… on an ERwin model saved as XML shows the
// import sheet, and its import button makes a new server project of it under the busy cover: one
// diagram per subject area, the tables where the file had them, the subtype drawn as a
// generalization, then the save panel. Under the cover the window's edits and Undo do nothing;
// a project taken away on the server halfway (the member's other computer moved it to the trash)
// ends the import with the failure text and without the save panel.
#include "PersonRoad.h"

#include "ErwinFixtures.h"
#include "Imports/ErwinSheet.h"

#include "KestrovaServer/SealedRequest.h"
#include "KestrovaServer/Words.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace {

const nlohmann::json* boxOf(const kestrova::Model& m, const std::string& diagram, const std::string& table) {
  const std::string element = kestrova::elementNamed(m, "DBTable", table);
  for (const std::string& id : m.shapes.with("element", element))
    if (kestrova::text(*m.shapes.find(id), "diagram") == diagram) return m.shapes.find(id);
  return nullptr;
}

std::map<std::string, std::string> diagramsByName(const kestrova::Model& m) {
  std::map<std::string, std::string> out;
  for (const auto& [id, d] : m.diagrams.rows()) out[kestrova::text(d, "name")] = id;
  return out;
}

// One request sent as the client seals it, over a plain socket and without the event loop, so
// that nothing of the window runs while it goes; the reply's status line.
QByteArray sentAlone(const KestrovaClient& client, int port, const QString& method, const QString& path) {
  const PreparedRequest r =
      prepareRequest(client.session(), client.key(), method, path, std::nullopt, QStringLiteral("application/json"), clockMs());
  QByteArray bytes = r.method + ' ' + r.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
  bytes += "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
  for (const auto& [name, value] : r.headers) bytes += name + ": " + value + "\r\n";
  const QByteArray body = r.body.value_or(QByteArray());
  bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  const QByteArray reply = sendBytes(port, bytes);
  return reply.left(reply.indexOf("\r\n"));
}

} // namespace

class PersonRoadErwin : public PersonRoad {
protected:
  // File ▸ Open… on the fixture saved as Shop.erwin; the import sheet shown.
  ErwinSheet* openFixture(const char* fixture) {
    const QString path = dir.filePath(QStringLiteral("Shop.erwin"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(kestrova::erwinfixtures::xml(fixture)));
    file.close();
    answer<QFileDialog>("panel.open", [path](QFileDialog& panel) {
      if (auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field->setText(path);
      static_cast<QDialog&>(panel).accept();
    });
    menu("file.open");
    ErwinSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<ErwinSheet*>()) && sheet->isVisible(); })) << why();
    return sheet;
  }
  // The shortcut the menu bar shows for its item of that objectName.
  QKeySequence shortcutOf(const char* name) const {
    for (QMenu* m : window().menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->objectName() == QLatin1String(name)) return a->shortcut();
    return {};
  }
  // A chord typed at once into the front window, which the window system makes the active one
  // first; nothing else of the window runs meanwhile.
  void chordNow(const QKeySequence& keys) {
    if (QApplication::activeWindow() != &window()) QApplication::setActiveWindow(&window());
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &window()) target = &window();
    QTest::keyClick(target, keys[0].key(), keys[0].keyboardModifiers());
  }
  // Runs `act` once, at the moment the busy cover first reads `text` (during this test only: what
  // `act` reaches ends with the test's body).
  void whenCoverReads(const QString& text, std::function<void()> act) {
    auto done = std::make_shared<bool>(false);
    watching << QObject::connect(&model(), &AppModel::tidyingChanged, app.get(), [this, text, act, done] {
      if (*done || !model().tidying() || model().tidying()->text != text) return;
      *done = true;
      act();
    });
  }
  void TearDown() override {
    for (const auto& c : watching) QObject::disconnect(c);
    PersonRoad::TearDown();
  }
  QList<QMetaObject::Connection> watching;
  QString areaText(int n, const char* name) const {
    return L(QStringLiteral("ERwin — 주제 영역 {0} / {1} 「{2}」…"), QString::number(n), QStringLiteral("3"), QString::fromUtf8(name));
  }
};

TEST_F(PersonRoadErwin, ThreeSubjectAreasBecomeThreeDiagramsOfANewProject) {
  launch();
  signUp();
  ErwinSheet* sheet = openFixture("threeAreas");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->width(), 480);
  auto* summary = sheet->findChild<QWidget*>(QStringLiteral("erwin.summary"));
  ASSERT_TRUE(summary);
  QStringList texts;
  for (auto* label : summary->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("5 · 컬럼 10"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("2 · 일반화(서브타입) 1"))) << texts.join(u'|').toStdString();
  shot(QStringLiteral("erwin-sheet"), sheet);

  auto panels = std::make_shared<int>(0);
  answer<QFileDialog>("panel.save", [panels](QFileDialog& panel) {
    ++*panels;
    panel.reject();
  });
  // Under the cover, halfway: a new table by its key chord, then Undo by its key chord.
  auto notices = std::make_shared<QStringList>();
  QObject::connect(&model(), &AppModel::noticeChanged, app.get(), [this, notices] {
    if (model().notice()) *notices << *model().notice();
  });
  const QKeySequence insertTable = shortcutOf("insert.table"), undo = shortcutOf("edit.undo");
  ASSERT_FALSE(insertTable.isEmpty() || undo.isEmpty());
  bool typed = false;
  whenCoverReads(areaText(2, "Sales"), [&] {
    typed = true;
    chordNow(insertTable);
    chordNow(undo);
  });
  click("erwin.import", sheet);
  ASSERT_TRUE(until([&] { return model().tidying().has_value(); })) << why();
  shot(QStringLiteral("erwin-busy"));
  ASSERT_TRUE(until([&] { return *panels > 0; }, 60000)) << why();
  ASSERT_TRUE(until([&] { return !model().tidying(); })) << why();
  EXPECT_FALSE(model().error()) << model().error()->toStdString();
  ASSERT_TRUE(settled()) << why();
  ASSERT_TRUE(model().opened() && model().opened()->revision) << why();
  EXPECT_TRUE(typed);
  EXPECT_TRUE(notices->contains(L(QStringLiteral("ERwin 파일을 넣는 중입니다 — 끝난 뒤에 편집하세요.")))) << notices->join(u'|').toStdString();

  const kestrova::Model stored = serverModel(model().opened()->id);
  auto diagrams = diagramsByName(stored);
  ASSERT_EQ(diagrams.size(), 3u);
  ASSERT_TRUE(diagrams.count("Main") && diagrams.count("Sales") && diagrams.count("People"));
  // Neither the table typed under the cover nor an Undo of the import's steps reached the project.
  EXPECT_EQ(stored.elements.with("type", "DBTable").size(), 5u);
  ASSERT_TRUE(boxOf(stored, diagrams["Main"], "ITEM"));
  EXPECT_EQ(kestrova::number(*boxOf(stored, diagrams["Main"], "ITEM"), "x"), 840);
  EXPECT_EQ(kestrova::number(*boxOf(stored, diagrams["Sales"], "ITEM"), "y"), 400);
  EXPECT_EQ(kestrova::number(*boxOf(stored, diagrams["People"], "EMPLOYEE"), "y"), 380);
  EXPECT_FALSE(boxOf(stored, diagrams["People"], "ORDERS"));
  EXPECT_EQ(stored.elements.with("type", "Generalization").size(), 1u);

  // The window shows the first diagram, its subtype line drawn.
  ASSERT_TRUE(until([&] {
    if (!canvas() || model().diagramId() != QString::fromStdString(diagrams["Main"])) return false;
    for (const auto& s : canvas()->scene().shapes)
      if (s.type == u"Generalization") return true;
    return false;
  })) << why();
  shot(QStringLiteral("erwin-imported"));
}

TEST_F(PersonRoadErwin, AnEditRefusedHalfwayEndsTheImportWithItsReason) {
  launch();
  signUp();
  const auto elsewhere = serverClient(); // the member's other computer
  ErwinSheet* sheet = openFixture("threeAreas");
  ASSERT_TRUE(sheet);
  auto panels = std::make_shared<int>(0);
  answer<QFileDialog>("panel.save", [panels](QFileDialog& panel) {
    ++*panels;
    panel.reject();
  });
  // When the third subject area begins, the project goes to the trash from elsewhere: the import's
  // next edit (that area's diagram) is refused by the server.
  QString project;
  QByteArray trashed;
  whenCoverReads(areaText(3, "People"), [&] {
    project = model().opened() ? model().opened()->id : QString();
    trashed = sentAlone(*elsewhere, server->port(), QStringLiteral("POST"),
                        QStringLiteral("/projects/") + KestrovaClient::segment(project) + QStringLiteral("/trash"));
  });
  click("erwin.import", sheet);
  // The import's project is a server project the window follows live: the trash ends that too, so
  // the window ends up saying that the project is gone, whichever of the two it heard first.
  const QString failed = L(QStringLiteral("ERwin 파일을 다 넣지 못했습니다: {0}"), QString());
  const QString gone = QStringLiteral("더 볼 수 없습니다");
  ASSERT_TRUE(until([&] { return !model().tidying() && model().opened() && model().opened()->gone; }, 60000)) << why();
  EXPECT_EQ(trashed, "HTTP/1.1 200 OK");
  ASSERT_TRUE(model().error());
  EXPECT_TRUE(model().error()->startsWith(failed) || model().error()->contains(gone)) << why();
  shot(QStringLiteral("erwin-failed"));

  // The import stopped there: no save panel, the project still the window's, with what was done.
  ASSERT_TRUE(settled()) << why();
  EXPECT_EQ(*panels, 0);
  EXPECT_EQ(model().opened()->id, project);
  await(elsewhere->restoreProject(project));
  const kestrova::Model stored = serverModel(project);
  auto diagrams = diagramsByName(stored);
  EXPECT_EQ(diagrams.size(), 2u);
  ASSERT_TRUE(diagrams.count("Main") && diagrams.count("Sales"));
  EXPECT_TRUE(boxOf(stored, diagrams["Sales"], "ITEM"));
  EXPECT_EQ(stored.elements.with("type", "DBTable").size(), 5u);
  // The stages after the failure did not run: no generalization drawn.
  EXPECT_EQ(stored.elements.with("type", "Generalization").size(), 0u);
}

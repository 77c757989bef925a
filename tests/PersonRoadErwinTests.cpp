// A person's road through the ERwin import: File ▸ Open… on an ERwin model saved as XML shows the
// import sheet, and its import button makes a new server project of it under the busy cover: one
// diagram per subject area, the tables where the file had them, the subtype drawn as a
// generalization, then the save panel.
#include "PersonRoad.h"

#include "ErwinFixtures.h"
#include "Views/ErwinSheet.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

class PersonRoadErwin : public PersonRoad {};

const nlohmann::json* boxOf(const kestrova::Model& m, const std::string& diagram, const std::string& table) {
  const std::string element = kestrova::elementNamed(m, "DBTable", table);
  for (const std::string& id : m.shapes.with("element", element))
    if (kestrova::text(*m.shapes.find(id), "diagram") == diagram) return m.shapes.find(id);
  return nullptr;
}

} // namespace

// Off until the heap fault this road meets after the import button is found.
TEST_F(PersonRoadErwin, ThreeSubjectAreasBecomeThreeDiagramsOfANewProject) {
  launch();
  signUp();
  const QString path = dir.filePath(QStringLiteral("Shop.erwin"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(kestrova::erwinfixtures::xml("threeAreas")));
  }
  answer<QFileDialog>("panel.open", [path](QFileDialog& panel) {
    if (auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field->setText(path);
    static_cast<QDialog&>(panel).accept();
  });
  menu("file.open");
  ErwinSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ErwinSheet*>()) && sheet->isVisible(); })) << why();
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
  click("erwin.import", sheet);
  ASSERT_TRUE(until([&] { return model().tidying().has_value(); })) << why();
  shot(QStringLiteral("erwin-busy"));
  ASSERT_TRUE(until([&] { return *panels > 0; }, 60000)) << why();
  ASSERT_TRUE(until([&] { return !model().tidying(); })) << why();
  EXPECT_FALSE(model().error()) << model().error()->toStdString();
  ASSERT_TRUE(settled()) << why();
  ASSERT_TRUE(model().scratch) << why();

  const kestrova::Model stored = serverModel(model().scratch->id);
  std::map<std::string, std::string> diagrams; // name → id
  for (const auto& [id, d] : stored.diagrams.rows()) diagrams[kestrova::text(d, "name")] = id;
  ASSERT_EQ(diagrams.size(), 3u);
  ASSERT_TRUE(diagrams.count("Main") && diagrams.count("Sales") && diagrams.count("People"));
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

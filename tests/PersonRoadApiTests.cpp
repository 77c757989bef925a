// A person's road through the OpenAPI import: Alt+Shift+O and Tools ▸ API ▸ OpenAPI/Swagger
// import open the sheet over a class diagram, a Swagger document pasted into it is read by the
// real core, and drawing it adds its resources and classes on the server as one edit that
// Edit ▸ Undo takes back.
#include "PersonRoad.h"

#include "ApiDoc/ImportApiSheet.h"
#include "Views/CodeText.h"
#include "Exports/ExportSheet.h"

#include "ApiContract.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace {

class PersonRoadApi : public PersonRoad {
protected:
  ImportApiSheet* sheet() {
    ImportApiSheet* found = nullptr;
    EXPECT_TRUE(until([&] { return (found = window().findChild<ImportApiSheet*>()) && found->isVisible(); })) << why();
    return found;
  }
  static std::size_t count(const kestrova::Model& m, const std::string& type) {
    std::size_t n = 0;
    for (const kestrova::Json* e : m.elements.ordered()) n += e->value("type", std::string()) == type;
    return n;
  }
};

QString fixture(const char* name) {
  QFile file(QStringLiteral(KESTROVA_API_FIXTURES "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

} // namespace

TEST_F(PersonRoadApi, APastedSwaggerDocumentIsDrawnAsOneEdit) {
  launch();
  signUp();
  openSampleForEditing();
  openFromList(QStringLiteral("도메인 클래스"));

  // The shortcut opens the sheet; its close button closes it.
  chord(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_O));
  ImportApiSheet* first = sheet();
  ASSERT_TRUE(first);
  shot(QStringLiteral("api-import-empty"), first);
  click("api.close", first);
  ASSERT_TRUE(until([&] { return !window().findChild<ImportApiSheet*>() && !model().dialog(); })) << why();

  // The menu opens it again; the document goes in as the person pastes it.
  menu("tools.importApi");
  ImportApiSheet* s = sheet();
  ASSERT_TRUE(s);
  auto* editor = find<CodeText>(*s, "api.editor");
  ASSERT_TRUE(editor);
  QApplication::clipboard()->setText(fixture("warehouse-2.0.yaml"));
  // The sheet is a window of its own: the click focuses its editor, the chord goes to it.
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
  QTest::keySequence(editor, QKeySequence::Paste);
  auto* put = find<QPushButton>(*s, "api.put");
  ASSERT_TRUE(put);
  ASSERT_TRUE(until([&] { return put->isEnabled(); })) << why();
  shot(QStringLiteral("api-import-read"), s);
  click("api.put", s);
  ASSERT_TRUE(until([&] { return s->report().has_value(); })) << why();
  shot(QStringLiteral("api-import-drawn"), s);
  ASSERT_TRUE(settled()) << why();

  ASSERT_TRUE(model().scratch) << why();
  const kestrova::Model after = serverModel(model().scratch->id);
  EXPECT_GE(count(after, "RestResource"), 3u);
  EXPECT_GE(count(after, "Dependency"), 3u);

  click("api.close", s);
  ASSERT_TRUE(until([&] { return !window().findChild<ImportApiSheet*>(); })) << why();
  shot(QStringLiteral("api-import-canvas"));
  // The whole drawing is one step back.
  menu("edit.undo");
  ASSERT_TRUE(until([&] { return count(serverModel(model().scratch->id), "RestResource") == count(after, "RestResource") - 3; })) << why();
  const kestrova::Model undone = serverModel(model().scratch->id);
  EXPECT_EQ(count(undone, "Class"), count(after, "Class") - 2);
  EXPECT_EQ(count(undone, "Dependency"), count(after, "Dependency") - 3);
}

// A real API document drawn on the class diagram and generated again from it (Tools ▸ API ▸
// OpenAPI/Swagger 생성…, as JSON) keeps its contract: each operation's id, parameters with their
// types, 64-bit integers and enum values, its responses with their array bodies, and the
// document's title and version. What the diagram has no place for is named in the sheet first.
TEST_F(PersonRoadApi, ARealDocumentDrawnAndGeneratedAgainKeepsItsContract) {
  launch();
  signUp();
  openSampleForEditing();
  openFromList(QStringLiteral("도메인 클래스"));
  menu("tools.importApi");
  ImportApiSheet* s = sheet();
  ASSERT_TRUE(s);
  auto* editor = find<CodeText>(*s, "api.editor");
  ASSERT_TRUE(editor);
  const QString document = fixture("readme-petstore-3.0.json");
  QApplication::clipboard()->setText(document);
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
  QTest::keySequence(editor, QKeySequence::Paste);
  auto* put = find<QPushButton>(*s, "api.put");
  ASSERT_TRUE(until([&] { return put->isEnabled(); })) << why();
  auto* notKept = find<QLabel>(*s, "api.notKept");
  ASSERT_TRUE(until([&] { return notKept->isVisible(); })) << why();
  EXPECT_TRUE(notKept->text().contains(QStringLiteral("security"))) << notKept->text().toStdString();
  shot(QStringLiteral("api-import-not-kept"), s);
  click("api.put", s);
  ASSERT_TRUE(until([&] { return s->report().has_value(); })) << why();
  ASSERT_TRUE(settled()) << why();
  click("api.close", s);
  ASSERT_TRUE(until([&] { return !window().findChild<ImportApiSheet*>() && !model().dialog(); })) << why();

  menu("tools.generateApi");
  ExportSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ExportSheet*>()) && sheet->isVisible(); }));
  click("export.format.true", sheet);
  ASSERT_TRUE(until([&] { return sheet->shown() == sheet->generations() && sheet->text().trimmed().startsWith(u'{'); })) << why();
  const kestrova::Json generated = kestrova::Json::parse(sheet->text().toStdString(), nullptr, false);
  ASSERT_TRUE(generated.is_object());
  const kestrova::Json was = kestrova::apiContract(kestrova::Json::parse(document.toStdString()));
  const kestrova::Json now = kestrova::apiContract(generated);
  EXPECT_EQ(now["title"], "Swagger Petstore");
  EXPECT_EQ(now["version"], "1.0.0");
  for (const auto& [key, op] : was["operations"].items()) EXPECT_EQ(now["operations"][key], op) << key;
  EXPECT_EQ(now["schemas"]["Pet"], was["schemas"]["Pet"]);
  shot(QStringLiteral("api-generated-again"), sheet);
}

// A person's road through the API document of a class diagram: the petstore's resources drawn
// through the import sheet, "API 문서" on the diagram bar puts the YAML beside its reference page
// in the canvas's place, the three layouts from the pane's picker, a block opened on the page
// selecting its lines, and "다이어그램에서 보기" bringing the canvas back.
#include "PersonRoad.h"

#include "ApiDoc/ApiDocPaneView.h"
#include "ApiDoc/ImportApiSheet.h"
#include "Main/DiagramPane.h"
#include "Views/CodeText.h"

#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QTextBlock>

namespace {

class PersonRoadApiDoc : public PersonRoad {
protected:
  ApiDocPaneView* pane() const { return window().findChild<ApiDocPaneView*>(); }
  QString centre() const { return window().findChild<DiagramPane*>()->centre(); }
};

QString fixture(const char* name) {
  QFile file(QStringLiteral(KESTROVA_API_FIXTURES "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

} // namespace

TEST_F(PersonRoadApiDoc, TheDiagramBarShowsTheApiDocumentInItsLayouts) {
  launch();
  signUp();
  openSampleForEditing();
  openFromList(QStringLiteral("도메인 클래스"));

  // REST resources on the class diagram, through the import sheet.
  chord(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_O));
  ImportApiSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ImportApiSheet*>()) && sheet->isVisible(); })) << why();
  auto* source = find<CodeText>(*sheet, "api.editor");
  ASSERT_TRUE(source);
  QApplication::clipboard()->setText(fixture("petstore-3.0.yaml"));
  QTest::mouseClick(source->viewport(), Qt::LeftButton, {}, QPoint(40, 20));
  QTest::keySequence(source, QKeySequence::Paste);
  click("api.put", sheet);
  ASSERT_TRUE(until([&] { return sheet->report().has_value(); })) << why();
  click("api.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ImportApiSheet*>() && canvas(); })) << why();
  ASSERT_TRUE(settled()) << why();

  // The bar's toggle puts the document in the canvas's place.
  click("bar.apidoc");
  ASSERT_TRUE(until([&] { return pane() && pane()->isVisible() && pane()->page() && !pane()->lines().isEmpty(); })) << why();
  EXPECT_EQ(centre(), "apidoc");
  EXPECT_EQ(canvas(), nullptr);
  ApiDocPaneView* p = pane();
  EXPECT_TRUE(p->text().contains(QStringLiteral("/pets"))) << p->text().left(200).toStdString();
  ASSERT_TRUE(until([&] { return !p->editor()->tokens().isEmpty(); })) << why();
  shot(QStringLiteral("apidoc-split"));

  // The picker's three layouts.
  QWidget* column = find(*p, "apidoc.pageColumn");
  click("apidoc.layout.editor");
  EXPECT_TRUE(p->editor()->isVisible());
  EXPECT_FALSE(column->isVisible());
  shot(QStringLiteral("apidoc-editor"));
  click("apidoc.layout.viewer");
  EXPECT_FALSE(p->editor()->isVisible());
  EXPECT_TRUE(column->isVisible());
  shot(QStringLiteral("apidoc-viewer"));
  click("apidoc.layout.split");
  EXPECT_TRUE(p->editor()->isVisible() && column->isVisible());

  // An operation opened on the page selects its lines in the YAML.
  const auto op = std::find_if(p->lines().begin(), p->lines().end(),
                               [](const ApiDocLine& l) { return !l.key.startsWith(QLatin1Char('#')); });
  ASSERT_NE(op, p->lines().end());
  const ApiDocLine line = *op;
  const QByteArray header = (QStringLiteral("apidoc.op.") + line.key).toUtf8();
  click(header.constData(), p->page());
  ASSERT_TRUE(until([&] { return p->page()->open().contains(line.key); })) << why();
  const QTextCursor selected = p->editor()->textCursor();
  EXPECT_EQ(p->editor()->document()->findBlock(selected.selectionStart()).blockNumber(), line.from);
  EXPECT_EQ(p->editor()->document()->findBlock(selected.selectionEnd() - 1).blockNumber(), line.to);
  shot(QStringLiteral("apidoc-open"));

  // Back to the canvas from the page.
  const QByteArray reveal = (QStringLiteral("apidoc.reveal.") + line.key).toUtf8();
  click(reveal.constData(), p->page());
  ASSERT_TRUE(until([&] { return !pane() && canvas() && canvas()->isVisible(); })) << why();
  EXPECT_EQ(centre(), "canvas");
  EXPECT_FALSE(model().apiDoc());
  shot(QStringLiteral("apidoc-back"));
}

// A person's roads through the exports: File ▸ Export writes the shown diagram as markdown, HTML,
// SVG and PNG and the whole project as markdown and HTML, each to the path typed into the save
// panel; a cancelled panel writes nothing and leaves the items on. Tools ▸ DB ▸ DDL opens the
// export sheet, whose text follows its options and is saved under the name it suggests; Tools ▸
// API ▸ OpenAPI opens it for an OpenAPI document in YAML or JSON. The exported pages show every
// diagram and the description rendered, as an HTML reader reads them.
#include "DescriptionRoad.h"

#include "Exports/ExportSheet.h"

#include "KestrovaServer/Words.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <deque>

namespace {

// One save panel answered per path queued, in order: a panel is answered once only. (An answer
// that stays armed after its panel closed would type its old, existing path into the next
// panel, whose overwrite question then opens inside it while the answer keeps accepting.)
struct SavePaths {
  std::deque<std::optional<QString>> next; // absent: cancel that panel
  int answered = 0;
  int whileOn = 0; // panels answered while an export item of the menu bar was still on
};

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool xmlAccepts(const QString& path) {
  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
  return xmllint.waitForFinished(20000) && xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;
}

// What xmllint's HTML reader finds at an XPath in the file: a number, a text, or the nodes.
QString xpath(const QString& path, const QString& expression) {
  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--xpath"), expression, path});
  if (!xmllint.waitForFinished(20000)) return {};
  return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
}

int dpi(const QByteArray& png) {
  const QImage image = QImage::fromData(png, "PNG");
  return qRound(image.dotsPerMeterX() * 0.0254);
}

// The items a person reaches from these: the menus the bar holds now, not those it replaced and
// that wait to be deleted.
QList<QAction*> reachable(const QList<QAction*>& actions) {
  QList<QAction*> out;
  for (QAction* a : actions) {
    out << a;
    if (a->menu()) out << reachable(a->menu()->actions());
  }
  return out;
}

} // namespace

class PersonRoadExport : public DescriptionRoad {
protected:
  // Every save panel that shows is answered from `paths`, the first waiting path typed into its
  // name field; with none waiting it is left alone. The fixture's one-panel answer stays armed
  // until a tick finds its panel gone, and a quick export can open the next panel before that.
  void answerSaves(const std::shared_ptr<SavePaths>& paths) {
    auto* timer = new QTimer(app.get());
    QObject::connect(timer, &QTimer::timeout, timer, [this, paths] {
      if (paths->next.empty()) return;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<QFileDialog*>(w);
        if (!panel || panel->objectName() != QStringLiteral("panel.save") || !panel->isVisible()) continue;
        const std::optional<QString> path = paths->next.front();
        paths->next.pop_front();
        ++paths->answered;
        // One export at a time: while its panel is up, no other can be chosen.
        for (QAction* a : reachable(window().menuBar()->actions()))
          if (a->objectName().startsWith(QStringLiteral("export.")) && a->isEnabled()) ++paths->whileOn;
        if (!path) {
          panel->reject();
          return;
        }
        // A folder keeps the suggested name, as a person picks only where it goes.
        if (auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
          field->setText(path->endsWith(u'/') ? *path + field->text() : *path);
        static_cast<QDialog*>(panel)->accept();
        return;
      }
    });
    timer->start(100);
  }
};

TEST_F(PersonRoadExport, TheExportMenuWritesTheDiagramAndTheWholeProject) {
  launch();
  signUp();
  openFile(sample);
  ASSERT_TRUE(until([&] { return model().scene() != nullptr; })) << why();
  const QString diagram = model().scene()->name;
  const QString project = model().opened()->name;
  const auto paths = std::make_shared<SavePaths>();
  answerSaves(paths);

  // Item, file, what the file must hold.
  const struct {
    const char* item;
    const char* file;
    std::function<bool(const QString&, const QByteArray&)> holds;
  } cases[] = {
      {"export.png", "d.png",
       [](const QString&, const QByteArray& b) { return b.startsWith("\x89PNG\r\n") && dpi(b) == 144; }},
      {"export.svg", "d.svg", [](const QString& path, const QByteArray& b) { return b.contains("<svg") && xmlAccepts(path); }},
      {"export.html", "d.html", [](const QString&, const QByteArray& b) { return b.startsWith("<!DOCTYPE html>"); }},
      {"export.md", "d.md", [&](const QString&, const QByteArray& b) { return b.contains(diagram.toUtf8()); }},
      {"export.project.md", "p.md", [&](const QString&, const QByteArray& b) { return b.contains(project.toUtf8()); }},
      {"export.project.html", "p.html",
       [&](const QString&, const QByteArray& b) { return b.startsWith("<!DOCTYPE html>") && b.contains(project.toUtf8()); }},
  };
  int panels = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    paths->next.push_back(path);
    menu(c.item);
    ++panels;
    ASSERT_TRUE(until([&] { return paths->answered == panels && QFile::exists(path) && !model().exporting(); })) << why();
    EXPECT_TRUE(c.holds(path, readAll(path)));
    EXPECT_EQ(model().notice(), L(QStringLiteral("저장했습니다 — {0}"), QString::fromLatin1(c.file)));
  }
  shot(QStringLiteral("export-written"));

  // A cancelled panel writes nothing and leaves the items on.
  const QStringList before = QDir(dir.path()).entryList(QDir::Files);
  paths->next.push_back(std::nullopt);
  menu("export.svg");
  ASSERT_TRUE(until([&] { return paths->answered == panels + 1 && !model().exporting(); })) << why();
  paths->next.push_back(std::nullopt);
  menu("export.svg"); // still there and on
  ASSERT_TRUE(until([&] { return paths->answered == panels + 2 && !model().exporting(); })) << why();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
  EXPECT_EQ(paths->whileOn, 0) << "an export item was on while an export ran";
}

TEST_F(PersonRoadExport, TheExportSheetMakesSqlAndSavesItUnderItsName) {
  launch();
  signUp();
  newProject(QStringLiteral("Shop"));
  menu("insert.table");
  ASSERT_TRUE(until([&] { return !canvas()->scene().shapes.empty(); })) << why();
  ASSERT_TRUE(settled()) << why();
  const auto paths = std::make_shared<SavePaths>();
  answerSaves(paths);

  menu("tools.generateDdl");
  ExportSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ExportSheet*>()) && sheet->isVisible(); }));
  auto* summary = find<QLabel>(*sheet, "export.summary");
  ASSERT_TRUE(until([&] { return summary->text().startsWith(QStringLiteral("CREATE TABLE 1 ")); })) << summary->text().toStdString();
  click("export.scope.true", sheet);
  ASSERT_TRUE(until([&] { return find<QLabel>(*sheet, "card.title")->text() == QStringLiteral("Shop-ddl-postgresql.sql"); }));
  ASSERT_TRUE(until([&] { return sheet->shown() == sheet->generations(); }));
  shot(QStringLiteral("export-sheet-sql"), sheet);

  click("export.copy", sheet);
  EXPECT_TRUE(until([&] { return sheet->findChild<QAbstractButton*>(QStringLiteral("export.copied")) != nullptr; }));
  paths->next.push_back(dir.path() + u'/');
  click("export.save", sheet);
  const QString saved = dir.filePath(QStringLiteral("Shop-ddl-postgresql.sql"));
  ASSERT_TRUE(until([&] { return QFile::exists(saved); })) << why();
  EXPECT_EQ(QString::fromUtf8(readAll(saved)), sheet->text());
  EXPECT_TRUE(readAll(saved).contains("CREATE TABLE"));
  click("export.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ExportSheet*>() && !model().dialog(); }));

  // Tools ▸ API ▸ OpenAPI: the same sheet for an OpenAPI document, saved as YAML, then as JSON.
  menu("tools.generateApi");
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ExportSheet*>()) && sheet->isVisible(); }));
  EXPECT_EQ(find<QLabel>(*sheet, "band.title")->text(), L(QStringLiteral("OpenAPI/Swagger 생성")));
  EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("export.dialect")));
  click("export.scope.true", sheet);
  ASSERT_TRUE(until([&] { return sheet->shown() == sheet->generations() && !sheet->text().isEmpty(); })) << why();
  EXPECT_EQ(find<QLabel>(*sheet, "card.title")->text(), QStringLiteral("Shop-openapi.yaml"));
  // The project has no class diagram: the summary says where REST resources come from.
  EXPECT_EQ(find<QLabel>(*sheet, "export.summary")->text(),
            L(QStringLiteral("이 범위에 REST 리소스가 없습니다 — 클래스 다이어그램의 「REST 서비스」를 고르세요")));
  shot(QStringLiteral("export-sheet-swagger"), sheet);
  paths->next.push_back(dir.path() + u'/');
  click("export.save", sheet);
  const QString yaml = dir.filePath(QStringLiteral("Shop-openapi.yaml"));
  ASSERT_TRUE(until([&] { return QFile::exists(yaml); })) << why();
  EXPECT_EQ(QString::fromUtf8(readAll(yaml)), sheet->text());
  EXPECT_TRUE(readAll(yaml).contains("openapi"));
  click("export.format.true", sheet);
  ASSERT_TRUE(until([&] { return sheet->shown() == sheet->generations() && sheet->text().trimmed().startsWith(u'{'); })) << why();
  paths->next.push_back(dir.path() + u'/');
  click("export.save", sheet);
  const QString json = dir.filePath(QStringLiteral("Shop-openapi.json"));
  ASSERT_TRUE(until([&] { return QFile::exists(json); })) << why();
  EXPECT_EQ(QString::fromUtf8(readAll(json)), sheet->text());
  click("export.close", sheet);
  ASSERT_TRUE(until([&] { return !window().findChild<ExportSheet*>() && !model().dialog(); }));
}

TEST_F(PersonRoadExport, ExportedDocumentsHoldTheDiagramsAndTheDescriptionAsWritten) {
  launch();
  signUp();
  openSampleForEditing();
  ASSERT_TRUE(until([&] { return model().scene() != nullptr; })) << why();
  const qsizetype diagrams = model().opened()->diagrams.size();
  menu("diagram.doc");
  ASSERT_TRUE(until([&] { return shown("doc.pane") && shown("doc.none"); }));
  writeDescription(QStringLiteral("# 개요\n\n**굵게** 와 *기울임* 과 [링크](https://example.com/docs) 와 "
                                  "![주문 흐름](https://example.com/flow.png)\n\n1. 하나\n2. 둘\n   - 안쪽\n\n"
                                  "| 열 | 값 |\n|---|--:|\n| a | 1 |\n\n> 인용된 말\n\n"
                                  "```mermaid\nsequenceDiagram\nA->>B: hi\n```\n"));
  if (HasFatalFailure()) return;
  const auto paths = std::make_shared<SavePaths>();
  answerSaves(paths);
  const auto exported = [&](const char* item, const char* file) {
    const QString path = dir.filePath(QString::fromLatin1(file));
    paths->next.push_back(path);
    menu(item);
    EXPECT_TRUE(until([&] { return QFile::exists(path) && !model().exporting(); })) << item << why();
    return path;
  };

  // The diagram's page: its drawing and the description's Mermaid code as pictures, the
  // description rendered, as an HTML reader reads the file.
  const QString page = exported("export.html", "d.html");
  const QString svgPictures = QStringLiteral("count(//div[@class='picture']/img[starts-with(@src,'data:image/svg+xml;base64,')])");
  EXPECT_EQ(xpath(page, svgPictures), QStringLiteral("2"));
  const QString in = QStringLiteral("//div[@class='description']");
  const std::pair<const char*, const char*> holds[] = {
      {"/h3", "개요"},
      {"//strong", "굵게"},
      {"//em", "기울임"},
      {"//a[@href='https://example.com/docs']", "링크"},
      {"//img[@src='https://example.com/flow.png']/@alt", "주문 흐름"},
      {"/ol/li[2]/ul/li", "안쪽"},
      {"//table/thead/tr/th[2]", "값"},
      {"//table/tbody/tr/td[@style='text-align:right']", "1"},
      {"/blockquote/p", "인용된 말"},
  };
  for (const auto& [where, text] : holds)
    EXPECT_EQ(xpath(page, QStringLiteral("string(") + in + QString::fromLatin1(where) + QStringLiteral(")")), QString::fromUtf8(text))
        << where;
  // Each picture is a drawing an XML reader accepts.
  const QString first = xpath(page, QStringLiteral("string((//div[@class='picture']/img)[1]/@src)"));
  const QString drawing = dir.filePath(QStringLiteral("picture.svg"));
  {
    QFile svg(drawing);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(QByteArray::fromBase64(first.section(u',', 1).toLatin1()));
  }
  EXPECT_TRUE(xmlAccepts(drawing));
  EXPECT_TRUE(readAll(drawing).contains("<svg"));

  // The project's page: every diagram drawn.
  const QString project = exported("export.project.html", "p.html");
  EXPECT_EQ(xpath(project, svgPictures), QString::number(diagrams + 1));
  EXPECT_EQ(xpath(project, QStringLiteral("string(") + in + QStringLiteral("//em)")), QStringLiteral("기울임"));

  // Markdown: the description's headings under the diagram's own, the column types as they are.
  const QByteArray md = readAll(exported("export.md", "d.md"));
  EXPECT_TRUE(md.contains("\n### 개요\n")) << md.toStdString();
  EXPECT_FALSE(md.contains("\n# 개요"));
  EXPECT_TRUE(md.contains("DECIMAL(12,2)"));
  EXPECT_FALSE(md.contains("DECIMAL(12-2)"));
  EXPECT_TRUE(md.contains("![주문 흐름](https://example.com/flow.png)"));
}

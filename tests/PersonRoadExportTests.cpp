// A person's roads through the exports: File ▸ Export writes the shown diagram as markdown, HTML,
// SVG and PNG and the whole project as markdown and HTML, each to the path typed into the save
// panel; a cancelled panel writes nothing and leaves the items on. Tools ▸ DB ▸ DDL opens the
// export sheet, whose text follows its options and is saved under the name it suggests; Tools ▸
// API ▸ OpenAPI opens it for an OpenAPI document in YAML or JSON.
#include "PersonRoad.h"

#include "Views/ExportSheet.h"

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

class PersonRoadExport : public PersonRoad {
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

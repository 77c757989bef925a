// A person's roads through the files: a new project saved with Ctrl+S stays on the server as a
// project of its own, a picture chosen in the file panel lands on the diagram and on the server,
// File ▸ Save as PDF… writes a PDF of the diagram, and a project another client trashed leaves
// the start page, the recent menu and the projects navigator after a refresh.
#include "PersonRoad.h"

#include "Main/StartView.h"

#include "KestrovaServer/Words.h"

#include <QFile>
#include <QFileDialog>
#include <QTreeWidget>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>

#include <set>

namespace {

// The open or save panel answered by typing a path into its name field, as a person does.
std::function<void(QFileDialog&)> typePath(const QString& path, std::shared_ptr<int> shown = {}) {
  return [path, shown](QFileDialog& panel) {
    if (shown) ++*shown;
    auto* field = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!field) return;
    field->setText(path);
    static_cast<QDialog&>(panel).accept();
  };
}

std::set<std::string> idsOf(const kestrova::Table& table) {
  std::set<std::string> out;
  for (const auto& [id, row] : table.rows()) out.insert(id);
  return out;
}

// The account menu's "새로 고침" (it has no objectName of its own), as a person picks it.
void refreshFromAccountMenu(QWidget& window) {
  auto* account = window.findChild<QToolButton*>(QStringLiteral("account.menu"));
  ASSERT_TRUE(account && account->menu());
  for (QAction* a : account->menu()->actions())
    if (a->text() == L(QStringLiteral("새로 고침"))) {
      ASSERT_TRUE(a->isEnabled());
      a->trigger();
      return;
    }
  FAIL() << "the account menu has no refresh";
}

} // namespace

TEST_F(PersonRoad, ANewProjectIsSavedOnTheServerWithoutAFilePanel) {
  launch();
  signUp();
  newProject(QStringLiteral("Shop"));
  ASSERT_TRUE(model().scratch) << "a new project is edited through its server copy";
  const QString copy = model().scratch->id;
  const kestrova::Model made = serverModel(copy);

  // A table from the menu bar, then Ctrl+S with the canvas focused.
  menu("insert.table");
  ASSERT_TRUE(until([&] { return canvas()->scene().shapes.size() > made.shapes.size(); })) << why();
  ASSERT_TRUE(settled()) << why();
  auto panels = std::make_shared<int>(0);
  answer<QFileDialog>("panel.save", [panels](QFileDialog& panel) {
    ++*panels;
    panel.reject();
  });
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() - 40, canvas()->height() - 40));
  chord(QKeySequence(Qt::CTRL | Qt::Key_S));
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision.has_value(); })) << why();
  EXPECT_EQ(*panels, 0) << "no file is asked for";
  EXPECT_FALSE(model().opened()->isNew());
  EXPECT_FALSE(model().scratch) << "the server copy is the project now";

  // The server holds the project in the member's list, at a revision past the one it was made
  // at, with the table.
  const QString id = model().opened()->id;
  std::vector<ProjectItem> listed = await(serverClient()->projects());
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [&](const ProjectItem& p) { return p.projectId == id && p.name == QStringLiteral("Shop"); }));
  const ProjectFile file = await(serverClient()->projectFile(id));
  EXPECT_GT(file.revision(), 1);
  const kestrova::Model kept = serverModel(id);
  std::vector<std::string> added;
  for (const auto& shape : idsOf(kept.shapes))
    if (!made.shapes.has(shape)) added.push_back(shape);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(kept.elements.has(kestrova::text(*kept.shapes.find(added.front()), "element")));
  shot(QStringLiteral("files-new-saved"));

  // A later edit and Ctrl+S: still no panel, the edit is on the server already.
  const auto drawn = canvas()->scene().shapes.size();
  menu("insert.table");
  ASSERT_TRUE(until([&] { return canvas()->scene().shapes.size() > drawn; })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_GT(serverModel(id).shapes.size(), kept.shapes.size()) << "stored as it was made";
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() - 40, canvas()->height() - 40));
  chord(QKeySequence(Qt::CTRL | Qt::Key_S));
  const QString stored = QStringLiteral("(r%1)").arg(*model().opened()->revision);
  ASSERT_TRUE(until([&] { return model().notice() && model().notice()->contains(stored); })) << why();
  EXPECT_EQ(*panels, 0);
  EXPECT_EQ(model().opened()->id, id);
}

TEST_F(PersonRoad, APictureChosenInTheFilePanelLandsOnTheDiagramAndTheServer) {
  launch();
  signUp();
  newProject(QStringLiteral("Pictures"));
  ASSERT_TRUE(model().scratch);
  const QString copy = model().scratch->id;
  const kestrova::Model before = serverModel(copy);
  const QString picture = dir.filePath(QStringLiteral("logo.png"));
  QImage image(QSize(240, 160), QImage::Format_RGB32);
  image.fill(QColor(0x1E, 0x88, 0xE5));
  ASSERT_TRUE(image.save(picture));

  // "그림" in the tool palette, a click on the paper, the panel answered with the file.
  auto shown = std::make_shared<int>(0);
  answer<QFileDialog>("panel.picture", typePath(picture, shown));
  QWidget* tool = nullptr;
  ASSERT_TRUE(until([&] { return (tool = window().findChild<QWidget*>(QStringLiteral("palette.image"))) && tool->isVisible(); }))
      << "the picture tool is in the palette";
  QTest::mouseClick(tool, Qt::LeftButton);
  ASSERT_TRUE(until([&] { return model().tool().has_value(); }));
  DiagramCanvas* c = canvas();
  const QPoint paper(c->width() * 3 / 4, c->height() * 2 / 3);
  const auto shapesBefore = c->scene().shapes.size();
  QTest::mouseClick(c, Qt::LeftButton, {}, paper);
  ASSERT_TRUE(until([&] { return canvas()->scene().shapes.size() > shapesBefore; })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_EQ(*shown, 1);

  // On the server: one new shape of the picture's size, holding the picture.
  const kestrova::Model after = serverModel(copy);
  std::vector<const kestrova::Json*> added;
  for (const auto& [id, row] : after.shapes.rows())
    if (!before.shapes.has(id)) added.push_back(&row);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(kestrova::number(*added[0], "w"), 240);
  EXPECT_EQ(kestrova::number(*added[0], "h"), 160);
  EXPECT_TRUE(after.pictures.has(kestrova::text(*added[0], "picture")));

  // On the canvas: the picture's blue is drawn where it was placed.
  const QImage drawn = canvas()->grab().toImage();
  const QPointF at = canvas()->toView(QPointF(kestrova::number(*added[0], "x") + 120, kestrova::number(*added[0], "y") + 80));
  EXPECT_EQ(drawn.pixelColor(at.toPoint()), QColor(0x1E, 0x88, 0xE5));
  shot(QStringLiteral("files-picture"));
}

TEST_F(PersonRoad, SaveAsPdfWritesThePdfOfTheDiagram) {
  launch();
  signUp();
  openFile(sample);
  const QString pdf = dir.filePath(QStringLiteral("diagram.pdf"));
  answer<QFileDialog>("panel.save", typePath(pdf));
  menu("file.pdf");
  ASSERT_TRUE(until([&] { return QFile::exists(pdf) && model().lastWritten(); })) << why();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
  // One page, the diagram's box in points.
  const QRectF box = canvas()->scene().box;
  const auto pages = QRegularExpression(QStringLiteral(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])"))
                         .globalMatch(QString::fromLatin1(bytes));
  int count = 0;
  for (auto it = pages; it.hasNext(); ++count) {
    const auto page = it.next();
    EXPECT_NEAR(page.captured(1).toDouble(), box.width(), 0.5);
    EXPECT_NEAR(page.captured(2).toDouble(), box.height(), 0.5);
  }
  EXPECT_EQ(count, 1);
  shot(QStringLiteral("files-pdf"));
}

TEST_F(PersonRoad, AProjectTrashedElsewhereLeavesTheStartPageAfterARefresh) {
  launch();
  signUp();
  // Another client of the same member puts two projects on the server and opens them there.
  QFile file(sample);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString stays = await(serverClient()->upload(bytes, QStringLiteral("stays.vpp"), QStringLiteral("Stays"))).projectId;
  const QString goes = await(serverClient()->upload(bytes, QStringLiteral("goes.vpp"), QStringLiteral("Goes"))).projectId;
  await(serverClient()->openedProject(stays));
  await(serverClient()->openedProject(goes));

  auto* start = window().findChild<StartView*>();
  ASSERT_TRUE(start);
  auto row = [&](const QString& id) {
    return start->findChild<QWidget*>(QStringLiteral("start.recent.") + id);
  };
  auto inRecentMenu = [&](const QString& id) {
    for (QMenu* m : window().menuBar()->findChildren<QMenu*>())
      for (QAction* a : m->actions())
        if (a->objectName() == QStringLiteral("file.recent.") + id) return true;
    return false;
  };
  auto inNavigator = [&](const QString& id) {
    auto* list = window().findChild<QTreeWidget*>(QStringLiteral("projects.list"));
    if (!list || !list->isVisible()) return false;
    for (QTreeWidgetItemIterator it(list); *it; ++it)
      if ((*it)->data(0, Qt::AccessibleTextRole).toString() == QStringLiteral("recent.") + id) return true;
    return false;
  };
  refreshFromAccountMenu(window());
  ASSERT_TRUE(until([&] { return row(stays) && row(goes); })) << why();
  EXPECT_TRUE(until([&] { return inNavigator(stays) && inNavigator(goes); }));
  EXPECT_TRUE(until([&] { return inRecentMenu(stays) && inRecentMenu(goes); }));
  shot(QStringLiteral("files-start-before"));

  // The person opens it here from the start page and closes it again.
  QTest::mouseClick(row(goes), Qt::LeftButton);
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->id == goes && canvas(); })) << why();
  menu("file.closeProject");
  ASSERT_TRUE(until([&] { return !model().opened() && start->isVisible() && row(goes); })) << why();

  await(serverClient()->trashProject(goes));
  refreshFromAccountMenu(window());
  ASSERT_TRUE(until([&] { return !row(goes); })) << "a trashed project leaves the start page";
  EXPECT_TRUE(row(stays));
  EXPECT_TRUE(until([&] { return !inRecentMenu(goes) && inRecentMenu(stays); })) << "and the recent menu";
  EXPECT_TRUE(until([&] { return !inNavigator(goes) && inNavigator(stays); })) << "and the projects navigator";
  shot(QStringLiteral("files-start-after"));
}


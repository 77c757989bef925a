// A person's roads through the files: a new project is a server project of its own from the
// start, a picture chosen in the file panel lands on the diagram and on the server,
// File ▸ Save as PDF… writes a PDF of the diagram, and a project another client trashed leaves
// the start page, the recent menu and the projects navigator after a refresh.
#include "PersonRoad.h"

#include "App/WindowRoot.h"
#include "Main/StartView.h"
#include "Projects/ServerProjectsSheet.h"

#include "KestrovaServer/Words.h"

#include <QFile>
#include <QFileDialog>
#include <QTreeWidget>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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

// A new project is the member's server project from its first edit: named so in the title,
// never marked modified, not offered for upload, listed, stored as it is edited, closed without a
// question; another new project from its window gets a window of its own.
TEST_F(PersonRoad, ANewProjectIsAServerProjectFromItsFirstEdit) {
  launch();
  signUp();
  newProject(QStringLiteral("Shop"));
  const QString id = model().opened()->id;
  const kestrova::Model made = serverModel(id);
  EXPECT_TRUE(window().windowTitle().contains(QStringLiteral("Shop"))) << window().windowTitle().toStdString();

  // A table from the menu bar: stored at once, nothing to save, nothing to upload.
  menu("insert.table");
  ASSERT_TRUE(until([&] { return canvas()->scene().shapes.size() > made.shapes.size(); })) << why();
  ASSERT_TRUE(settled()) << why();
  EXPECT_GT(serverModel(id).shapes.size(), made.shapes.size()) << "stored as it was made";
  EXPECT_FALSE(window().isWindowModified());
  EXPECT_FALSE(window().windowTitle().contains(L(QStringLiteral("이 컴퓨터의 파일")))) << window().windowTitle().toStdString();
  QAction* upload = nullptr;
  for (QMenu* m : window().menuBar()->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->objectName() == QLatin1String("file.upload")) upload = a;
  ASSERT_TRUE(upload);
  EXPECT_FALSE(upload->isEnabled()) << upload->text().toStdString();
  auto panels = std::make_shared<int>(0);
  answer<QFileDialog>("panel.save", [panels](QFileDialog& panel) {
    ++*panels;
    panel.reject();
  });
  QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(canvas()->width() - 40, canvas()->height() - 40));
  chord(QKeySequence(Qt::CTRL | Qt::Key_S));
  ASSERT_TRUE(until([&] { return model().notice() && model().notice()->startsWith(QStringLiteral("서버에 저장돼 있습니다")); })) << why();
  EXPECT_EQ(*panels, 0) << "no file is asked for";
  EXPECT_EQ(model().opened()->id, id);

  // The projects sheet lists it.
  menu("file.openServer");
  ServerProjectsSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<ServerProjectsSheet*>()) && sheet->isVisible(); }));
  EXPECT_TRUE(until([&] { return sheet->list()->rowRect(id).has_value(); })) << "the new project is listed";
  QTest::keyClick(sheet, Qt::Key_Escape);
  ASSERT_TRUE(until([&] { return !sheet->isVisible(); }));
  shot(QStringLiteral("files-new-project"));

  // A second new project leaves this window's project where it is and comes in a window of its own.
  WindowRoot* first = app->frontWindow();
  menu("file.newProject");
  QDialog* created = nullptr;
  ASSERT_TRUE(until([&] { return (created = shownDialog("newProject.sheet")) != nullptr; }));
  type("newProject.name", QStringLiteral("Second"), created);
  click("newProject.create", created);
  ASSERT_TRUE(until([&] {
    return app->windows().size() == 2 && app->frontWindow() != first && model().opened() &&
           model().opened()->name == QStringLiteral("Second") && model().opened()->revision;
  })) << why();
  EXPECT_TRUE(until([&] { return model().editing(); })) << "a project just made opens ready to edit";
  ASSERT_TRUE(first->model()->opened());
  EXPECT_EQ(first->model()->opened()->id, id);

  // Closing a window of a new project asks nothing: the server holds every edit.
  int asked = 0;
  answer<QMessageBox>("alert.unsaved", [&](QMessageBox& box) {
    ++asked;
    box.reject();
  });
  closeRequest(*first);
  ASSERT_TRUE(until([&] { return app->windows().size() == 1; }));
  QTest::qWait(300);
  EXPECT_EQ(asked, 0);
}

TEST_F(PersonRoad, APictureChosenInTheFilePanelLandsOnTheDiagramAndTheServer) {
  launch();
  signUp();
  newProject(QStringLiteral("Pictures"));
  const QString copy = model().opened()->id;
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


// A person's road through the server projects: a project put on the server opens the projects
// sheet from the menu bar, its row takes tags in the inline editor, goes to the trash and comes
// back with Undo, and opens with a double click; then a new diagram and a rename through their
// sheets. Only clicks, keys and menu items act; the server and the canvas are read to check.
#include "PersonRoad.h"

#include "App/Theme.h"
#include "Main/MainView.h"
#include "Main/ShareSheet.h"
#include "Docs/NewDiagramSheet.h"
#include "Docs/RenameDiagramSheet.h"
#include "Projects/ServerProjectsSheet.h"
#include "Views/TagEditor.h"

#include "KestrovaServer/Words.h"

#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QMessageBox>

namespace {

class ProjectsRoad : public PersonRoad {
protected:
  ServerProjectsSheet* projectsSheet() {
    ServerProjectsSheet* s = nullptr;
    EXPECT_TRUE(until([&] { return (s = window().findChild<ServerProjectsSheet*>()) && s->isVisible() && !s->loading(); }));
    return s;
  }
  void press(ServerProjectsSheet& s, const QString& part) {
    QApplication::processEvents();
    std::optional<QRect> rect;
    ASSERT_TRUE(until([&] { return (rect = s.list()->partRect(part)).has_value(); })) << part.toStdString();
    QTest::mouseClick(s.list()->viewport(), Qt::LeftButton, {}, rect->center());
  }
  // A double click on the row's title, away from its buttons.
  void doubleClickRow(ServerProjectsSheet& s, const QString& id) {
    std::optional<QRect> rect;
    ASSERT_TRUE(until([&] { return (rect = s.list()->rowRect(id)).has_value(); }));
    const QPoint title(rect->left() + 80, rect->top() + 16);
    QTest::mouseDClick(s.list()->viewport(), Qt::LeftButton, {}, title);
  }
  void confirm(const char* name) {
    QAbstractButton* ok = nullptr;
    ASSERT_TRUE(until([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->objectName() == QLatin1String(name) && b->isVisible())
          ok = b->findChild<QAbstractButton*>(QString::fromLatin1(name) + QStringLiteral(".ok"));
      return ok != nullptr;
    }));
    QTest::mouseClick(ok, Qt::LeftButton);
  }
  // The shot in the light theme and in the dark one.
  void shots(const QString& name, QWidget* of) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    Theme::apply(*application, false);
    shot(name + QStringLiteral("-light"), of);
    Theme::apply(*application, true);
    shot(name + QStringLiteral("-dark"), of);
    Theme::apply(*application, false);
  }
  std::optional<ProjectItem> stored(const QString& id) {
    for (const ProjectItem& p : await(serverClient()->projects()))
      if (p.projectId == id) return p;
    return std::nullopt;
  }
  // The combo box's entry with that data, chosen as a person does: a click opens its list, the
  // arrow keys walk to the entry, Return takes it.
  void choose(const char* name, const QString& data, QWidget* in) {
    auto* box = in->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_TRUE(box) << name;
    const int target = box->findData(data);
    ASSERT_GE(target, 0) << data.toStdString();
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return box->view()->isVisible(); }));
    QWidget* list = box->view();
    const int from = box->view()->currentIndex().row();
    for (int i = from; i < target; ++i) QTest::keyClick(list, Qt::Key_Down);
    for (int i = from; i > target; --i) QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return !box->view()->isVisible(); }));
    EXPECT_EQ(box->currentData().toString(), data);
  }
  // A new diagram of that name made through the sheet, put where the sheet's place list says.
  std::optional<CoreRecord::DiagramInfo> newDiagram(const QString& named, const QString& where, const QString& modelName = {}) {
    const int before = int(model().opened()->diagrams.size());
    menu("diagram.new");
    NewDiagramSheet* sheet = nullptr;
    EXPECT_TRUE(until([&] { return (sheet = window().findChild<NewDiagramSheet*>()) && sheet->isVisible(); }));
    if (!sheet) return std::nullopt;
    EXPECT_TRUE(until([&] { return !sheet->findChild<QLineEdit*>(QStringLiteral("newDiagram.name"))->text().isEmpty(); }));
    type("newDiagram.name", named, sheet);
    choose("newDiagram.where", where, sheet);
    if (!modelName.isEmpty()) type("newDiagram.modelName", modelName, sheet);
    click("newDiagram.create", sheet);
    EXPECT_TRUE(until([&] { return int(model().opened()->diagrams.size()) == before + 1; })) << why();
    EXPECT_TRUE(until([&] { return !window().findChild<NewDiagramSheet*>(); }));
    for (const auto& d : model().opened()->diagrams)
      if (d.name == named) return d;
    return std::nullopt;
  }
  QStringList diagramNames() const {
    QStringList out;
    if (model().opened())
      for (const auto& d : model().opened()->diagrams) out.append(d.name);
    return out;
  }
};

TEST_F(ProjectsRoad, AnUploadedProjectIsListedTaggedTrashedRestoredAndOpened) {
  launch();
  signUp();
  openFile(sample);
  menu("file.upload");
  ASSERT_TRUE(until([&] { return model().opened() && !model().opened()->id.startsWith(QLatin1Char('/')); })) << why();
  const QString id = model().opened()->id;
  const QString name = model().opened()->name;

  // The server command of the start page, the ribbon and the menu bar are on.
  menu("file.openServer");
  ServerProjectsSheet* sheet = projectsSheet();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(until([&] { return sheet->list()->rowRect(id).has_value(); })) << "the uploaded project is listed";

  // Tags: a paste commits the complete pieces, Save stores them all.
  press(*sheet, QStringLiteral("projects.tag.") + id);
  TagEditor* editor = nullptr;
  ASSERT_TRUE(until([&] { return (editor = sheet->findChild<TagEditor*>(QStringLiteral("tags.editor"))) && editor->isVisible(); }));
  type("tags.input", QStringLiteral("plan,draft,"), editor);
  QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("tags.input")), QStringLiteral("db"));
  shots(QStringLiteral("projects-tags"), sheet);
  click("tags.save", editor);
  ASSERT_TRUE(until([&] { return !sheet->editing(); }));
  ASSERT_TRUE(stored(id));
  EXPECT_EQ(stored(id)->tags.value_or(QStringList()), (QStringList{"plan", "draft", "db"}));
  shots(QStringLiteral("projects-mine"), sheet);

  // To the trash and back.
  press(*sheet, QStringLiteral("projects.trash.") + id);
  confirm("projects.confirmTrash");
  ASSERT_TRUE(until([&] { return sheet->done().has_value(); })) << why();
  EXPECT_FALSE(stored(id));
  click("projects.tab.trash", sheet);
  shots(QStringLiteral("projects-trash"), sheet);
  click("projects.undo", sheet);
  ASSERT_TRUE(until([&] { return stored(id).has_value(); }));
  click("projects.tab.mine", sheet);

  // A double click opens it in this window.
  doubleClickRow(*sheet, id);
  ASSERT_TRUE(until([&] { return !window().findChild<ServerProjectsSheet*>(); }));
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->id == id && model().scene(); })) << why();
  EXPECT_EQ(model().opened()->name, name);

  // The row menu's "새 창에서 열기" makes a second window on the project.
  WindowRoot* first = &window();
  menu("file.openServer");
  sheet = projectsSheet();
  ASSERT_TRUE(sheet);
  press(*sheet, QStringLiteral("projects.menu.") + id);
  QMenu* rowMenu = nullptr;
  ASSERT_TRUE(until([&] { return (rowMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  QAction* apart = rowMenu->findChild<QAction*>(QStringLiteral("projects.rowmenu.openApart"));
  ASSERT_TRUE(apart);
  QTest::mouseClick(rowMenu, Qt::LeftButton, {}, rowMenu->actionGeometry(apart).center());
  ASSERT_TRUE(until([&] {
    for (WindowRoot* w : app->windows())
      if (w != first && w->model() && w->model()->opened() && w->model()->opened()->id == id) return true;
    return false;
  })) << "a second window opens the project";
  EXPECT_EQ(first->model()->opened()->id, id) << "the first window keeps its project";

  // The row menu's "열어서 공유…": the owner gets the share sheet over the project.
  menu("file.openServer");
  sheet = projectsSheet();
  ASSERT_TRUE(sheet);
  press(*sheet, QStringLiteral("projects.menu.") + id);
  ASSERT_TRUE(until([&] { return (rowMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  QAction* share = rowMenu->findChild<QAction*>(QStringLiteral("projects.rowmenu.share"));
  ASSERT_TRUE(share);
  QTest::mouseClick(rowMenu, Qt::LeftButton, {}, rowMenu->actionGeometry(share).center());
  ShareSheet* shareSheet = nullptr;
  ASSERT_TRUE(until([&] { return (shareSheet = window().findChild<ShareSheet*>()) && shareSheet->isVisible(); })) << why();
  EXPECT_EQ(model().opened()->id, id);
  QTest::keyClick(shareSheet, Qt::Key_Escape);
  EXPECT_TRUE(until([&] { return !shareSheet->isVisible(); }));
}

TEST_F(ProjectsRoad, ANewDiagramAndARenameThroughTheirSheets) {
  launch();
  signUp();
  // A new project on Oracle, with its first ER diagram named after it.
  menu("file.newProject");
  QDialog* created = nullptr;
  ASSERT_TRUE(until([&] {
    created = window().findChild<QDialog*>(QStringLiteral("newProject.sheet"));
    return created && created->isVisible();
  }));
  type("newProject.name", QStringLiteral("Sheets"), created);
  click("newProject.db.16", created);
  shots(QStringLiteral("new-project"), created);
  click("newProject.create", created);
  ASSERT_TRUE(until([&] { return model().opened() && model().opened()->revision && model().scene(); })) << why();
  EXPECT_EQ(model().opened()->name, QStringLiteral("Sheets"));
  EXPECT_EQ(model().opened()->database.value_or(QString()).toLower(), QStringLiteral("oracle"));
  EXPECT_TRUE(diagramNames().contains(L(QStringLiteral("{0} ERD"), QStringLiteral("Sheets")))) << diagramNames().join(u',').toStdString();
  ASSERT_TRUE(until([&] { return model().editing(); })) << why();
  const int before = int(model().opened()->diagrams.size());

  menu("diagram.new");
  NewDiagramSheet* sheet = nullptr;
  ASSERT_TRUE(until([&] { return (sheet = window().findChild<NewDiagramSheet*>()) && sheet->isVisible(); }));
  auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("newDiagram.name"));
  ASSERT_TRUE(until([&] { return !name->text().isEmpty(); })) << "the free name is proposed";
  EXPECT_TRUE(name->text().startsWith(L(QStringLiteral("새 ERD")) + QLatin1Char(' ')));
  shots(QStringLiteral("new-diagram"), sheet);
  type("newDiagram.name", QStringLiteral("Orders"), sheet);
  click("newDiagram.create", sheet);
  ASSERT_TRUE(until([&] { return int(model().opened()->diagrams.size()) == before + 1; })) << why();
  EXPECT_TRUE(diagramNames().contains(QStringLiteral("Orders")));
  ASSERT_TRUE(until([&] { return !window().findChild<NewDiagramSheet*>(); }));

  // The place list: the project's model (first and proposed), the top of the tree, a new model.
  const CoreRecord::DiagramInfo* first = nullptr;
  for (const auto& d : model().opened()->diagrams)
    if (d.name == u"Orders") first = &d;
  ASSERT_TRUE(first && first->parent) << "a project with a model proposes it";
  const QString projectModel = *first->parent;
  const auto inModel = newDiagram(QStringLiteral("Shipping"), projectModel);
  ASSERT_TRUE(inModel);
  EXPECT_EQ(inModel->parent, std::optional<QString>(projectModel));
  const auto atTop = newDiagram(QStringLiteral("Overview"), QStringLiteral("@root"));
  ASSERT_TRUE(atTop);
  EXPECT_NE(atTop->parent, std::optional<QString>(projectModel));
  EXPECT_FALSE(atTop->path.contains(u'/')) << atTop->path.toStdString();
  const auto inNew = newDiagram(QStringLiteral("Ledger"), QStringLiteral("@new"), QStringLiteral("Accounts"));
  ASSERT_TRUE(inNew && inNew->parent);
  EXPECT_NE(*inNew->parent, projectModel);
  EXPECT_TRUE(inNew->path.contains(QStringLiteral("Accounts"))) << inNew->path.toStdString();

  ASSERT_TRUE(until([&] { return model().diagramId().has_value() && model().scene(); }));
  menu("diagram.rename");
  RenameDiagramSheet* rename = nullptr;
  ASSERT_TRUE(until([&] { return (rename = window().findChild<RenameDiagramSheet*>()) && rename->isVisible(); }));
  auto* ok = rename->findChild<QAbstractButton*>(QStringLiteral("renameDiagram.ok"));
  EXPECT_FALSE(ok->isEnabled()) << "the current name is no rename";
  type("renameDiagram.name", QStringLiteral("   "), rename);
  EXPECT_FALSE(ok->isEnabled()) << "blanks are no name";
  type("renameDiagram.name", QStringLiteral("  Billing "), rename);
  shots(QStringLiteral("rename-diagram"), rename);
  click("renameDiagram.ok", rename);
  ASSERT_TRUE(until([&] { return diagramNames().contains(QStringLiteral("Billing")); })) << why();
  ASSERT_TRUE(until([&] { return !window().findChild<RenameDiagramSheet*>(); }));
}

} // namespace

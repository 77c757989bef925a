// The navigator and the inspector with the real server and real cores on the sample project: the
// model tree keeps its open rows through another window's edit and deletes an empty package, find
// folds quick typing into one search and reveals what is chosen, the inspector's rename and
// documentation reach the server (and a focus change without an edit does not), and the column
// editor adds, moves, edits and deletes a column; the quick editor's column edit is one revision;
// every placing tool dropped onto the canvas makes its element there.
#include "EndToEnd.h"
#include "LiveMember.h"
#include "WindowSettings.h"

#include "Canvas/DiagramCanvas.h"
#include "Main/MainWiring.h"
#include "Forms/ColumnsSection.h"
#include "Views/CommitField.h"
#include "Views/CommitText.h"
#include "Navigator/FindNavigator.h"
#include "Navigator/InlineForm.h"
#include "Forms/InspectorPanel.h"
#include "Navigator/ModelNavigator.h"
#include "Navigator/ModelTreeModel.h"
#include "Navigator/NotationPalette.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Bundle.h"

#include "ModelBuilder.h"
#include "SampleProject.h"

#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QUndoStack>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using kestrova::Json;

namespace {

// Keys as the user types them (this target has no QtTest).
void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}) {
  // sendEvent delivers synchronously, so the widget has handled the key by the time press returns
  // and both events can live on the stack.
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(w, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(w, &up);
}
// Key code 0 is enough because a line edit inserts the event's text. The event loop does not run
// between the characters, so "cus" arrives as three presses with no timer firing between them.
void type(QWidget* w, const QString& text) {
  for (const QChar c : text) press(w, 0, {}, QString(c));
}

// Fixture for the tests below: each one gets a fresh account, its own settings folder and its own
// upload of the sample. Ids looked up in the local copy of the sample are used directly against
// the server, so the upload has to keep element ids unchanged.
class WindowRoadNavigator : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    ASSERT_TRUE(settingsDir.isValid());
    useWindowSettings(settingsDir.path());
    admin = signUpAdmin();
    account = std::make_unique<WindowAccount>();
    account->setClient(admin);
    // A fresh upload counts as revision 1; the tree test relies on this when it waits for revision
    // 2 after a single rename.
    projectId = await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), QStringLiteral("Shop"))).projectId;
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  // A live window on the project's ER diagram, in edit mode.
  std::unique_ptr<AppModel> window() {
    auto m = std::make_unique<AppModel>(*account);
    // Has to be set before open, which is awaited on the next line.
    m->pendingDiagram = QString::fromStdString(diagram);
    await(m->open(projectId, QStringLiteral("Shop")));
    // EXPECT instead of ASSERT, because gtest's fatal assertions return void and cannot be used in
    // a function that returns a value.
    EXPECT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
    EXPECT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));
    m->setEditing(true);
    // Stands in for the confirmation dialog: it says yes at once and keeps the message for the
    // test to check. It captures the fixture, which outlives the models since those are locals of
    // the test bodies.
    m->commandHooks.confirm = [this](const QString& message, const QString&) {
      asked << message;
      return true;
    };
    return m;
  }
  // Downloads and parses the stored project on each call, so the checks compare what the server
  // holds and not what a window believes it sent.
  kestrova::Model serverModel() const { return modelOfBytes(await(admin->projectFile(projectId)).bytes()); }
  std::int64_t serverRevision() const { return await(admin->projectFile(projectId)).revision(); }
  // Gives 0 while no project is open or it carries no revision, so a polling condition can call
  // this at any moment.
  static std::int64_t revisionOf(const AppModel& m) { return m.opened() ? m.opened()->revision.value_or(0) : 0; }
  static void show(QWidget& w) {
    w.resize(320, 700);
    w.show();
    w.activateWindow();
    // activateWindow is a request to the window system, while this sets Qt's own active window
    // directly.
    QApplication::setActiveWindow(&w);
    // Focus moves, and so focus loss commits, only in the active window.
    EXPECT_TRUE(waitUntil([&] { return w.isActiveWindow(); }));
  }
  // The inspector shown on the customer table.
  void inspectCustomer(AppModel& a, InspectorPanel& panel) {
    show(panel);
    a.setInspectedNode(QString::fromStdString(customer));
    a.setInspectorShown(true);
    // After this the model holds the customer's details, but the panel may still be building its
    // fields; callers wait for those themselves.
    await(a.inspect());
  }
  // A null Json means the server has no such element, which is how the delete tests recognise
  // success. The element is returned by value because the parsed model dies with this call.
  Json serverElement(const std::string& id) const {
    const auto model = serverModel();
    const auto it = model.elements.rows().find(id);
    return it == model.elements.rows().end() ? Json() : it->second;
  }

  // Declared before the account so that it is destroyed after it: the folder is removed from disk
  // when this member goes.
  QTemporaryDir settingsDir;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
  QStringList asked;
  // Must stay above the three ids below, since members are initialised in declaration order and
  // each of those is looked up in this model.
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = kestrova::erDiagram(sample);
  const std::string orders = kestrova::elementNamed(sample, "DBTable", "orders");
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
};

} // namespace

TEST_F(WindowRoadNavigator, TheTreeFoldsExpandsAndKeepsItsOpenRowsThroughAnotherWindowsEdit) {
  auto a = window();
  auto b = window();
  ModelNavigator nav(*a);
  show(nav);
  auto* expand = nav.findChild<QPushButton*>(QStringLiteral("tree.expand"));
  auto* fold = nav.findChild<QPushButton*>(QStringLiteral("tree.fold"));
  ASSERT_TRUE(expand && fold);
  expand->click();
  ASSERT_TRUE(waitUntil([&] { return !a->treeOpen().isEmpty(); }));
  const QSet<QString> open = a->treeOpen();
  // Keys without a row in the tree model are passed over here. The check after the other window's
  // edit is stricter and needs a valid, expanded row for each key.
  for (const QString& key : open)
    if (nav.treeModel()->indexOf(key).isValid()) EXPECT_TRUE(nav.view()->isExpanded(nav.treeModel()->indexOf(key))) << key.toStdString();

  // The other window renames a table: this window's tree reloads and opens the same rows again.
  ASSERT_TRUE(await(b->run(QStringLiteral("renameNode"), {orders, "purchase"})));
  // Window a made no edit itself, so reaching revision 2 shows that b's rename arrived here.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*a) == 2; }));
  ASSERT_TRUE(waitUntil([&] {
    for (const QString& key : open) {
      const QModelIndex at = nav.treeModel()->indexOf(key);
      if (!at.isValid() || !nav.view()->isExpanded(at)) return false;
    }
    return true;
  }));
  // Rows being expanded is not enough: the reload must also leave the model's set of open keys as
  // it was, with none added or lost.
  EXPECT_EQ(a->treeOpen(), open);

  fold->click();
  EXPECT_TRUE(a->treeOpen().isEmpty());
  for (int i = 0; i < nav.treeModel()->rowCount(); ++i) EXPECT_FALSE(nav.view()->isExpanded(nav.treeModel()->index(i, 0)));
}

TEST_F(WindowRoadNavigator, AnEmptyPackageIsDeletedThroughTheServer) {
  auto a = window();
  ModelNavigator nav(*a);
  show(nav);
  await(a->expandTree());
  const std::string package = kestrova::elementNamed(sample, "Package", "payments");
  // Open rows down to the package.
  QModelIndex row;
  // The condition does work as well as test: each pass opens the closed rows that have children,
  // until the package's row turns up. Rows already open are left out because toggle would close
  // them again. The loop runs over a copy of the tree, so a toggle that changes the tree cannot
  // disturb it.
  ASSERT_TRUE(waitUntil([&] {
    row = nav.treeModel()->indexOf(QString::fromStdString(package));
    if (row.isValid()) return true;
    for (const auto& [key, rows] : a->tree().toStdMap())
      for (const auto& r : rows)
        if (!r.isGroup() && r.count > 0 && !a->treeOpen().contains(r.key)) a->toggle(r.key);
    return false;
  }));
  const auto before = serverRevision();
  // The menu is made without a parent, so the unique_ptr is its owner.
  std::unique_ptr<QMenu> menu(nav.menuFor(row, nullptr));
  ASSERT_TRUE(menu);
  auto* remove = menu->findChild<QAction*>(QStringLiteral("tree.delete"));
  ASSERT_TRUE(remove && remove->isEnabled()) << "the package is empty";
  remove->trigger();
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == before + 1; }));
  EXPECT_TRUE(serverElement(package).is_null());
  // The server's revision can move before this window has reloaded its tree, so the row's
  // disappearance needs a wait of its own.
  ASSERT_TRUE(waitUntil([&] { return !nav.treeModel()->indexOf(QString::fromStdString(package)).isValid(); }));
}

TEST_F(WindowRoadNavigator, ThreeQuickLettersMakeOneSearchAndAChosenElementIsRevealedAndInspected) {
  auto a = window();
  FindNavigator find(*a);
  show(find);
  int answers = 0;
  // Connected before any typing so that no answer goes uncounted.
  QObject::connect(a.get(), &AppModel::foundChanged, [&] { ++answers; });
  QStringList revealed;
  QObject::connect(a.get(), &AppModel::revealShape, [&](const QString& shape, bool) { revealed << shape; });
  find.field()->setFocus();
  type(find.field(), QStringLiteral("cus"));
  ASSERT_TRUE(waitUntil([&] { return answers > 0; }));
  // A condition that stays false simply runs the event loop for 400 ms. The wait above ends at the
  // first answer; this one gives a second, unwanted search time to show up before the counts are
  // checked.
  waitUntil([] { return false; }, 400);
  EXPECT_EQ(find.searches(), 1);
  EXPECT_EQ(answers, 1) << "one answer from the core for the three letters";

  QTreeWidgetItem* hit = nullptr;
  // The two spaces after the name end the match there, so a hit such as "customer_id" is not taken
  // for the table itself.
  for (QTreeWidgetItemIterator it(find.results()); *it; ++it)
    if ((*it)->text(0).startsWith(QStringLiteral("customer  "))) hit = *it;
  ASSERT_TRUE(hit);
  find.choose(hit);
  EXPECT_EQ(a->inspectedNode(), QString::fromStdString(customer));
  EXPECT_TRUE(a->inspectorShown());
  // The reveal can show up in two ways: as a signal already sent, or as a shape the model still
  // holds as pending. Either one counts.
  ASSERT_TRUE(waitUntil([&] { return !revealed.isEmpty() || a->pendingShape.has_value(); }));
  const QString shape = QString::fromStdString(kestrova::shapeOf(sample, customer));
  EXPECT_TRUE(revealed.contains(shape) || (a->pendingShape && a->pendingShape->first == shape));
  await(a->inspect());
  ASSERT_TRUE(a->inspected() && a->inspected()->element);
  EXPECT_EQ(a->inspected()->element->id, QString::fromStdString(customer));
}

TEST_F(WindowRoadNavigator, TheInspectorsRenameAndDocumentationRoundTripAndAFocusChangeAddsNoRevision) {
  auto a = window();
  InspectorPanel panel(*a);
  inspectCustomer(*a, panel);
  ASSERT_TRUE(waitUntil([&] { return panel.nameField() && panel.docField(); }));
  const auto start = serverRevision();

  // Focus in and out of both fields without typing: nothing is sent.
  panel.nameField()->field()->setFocus();
  panel.docField()->editor()->setFocus();
  panel.nameField()->field()->setFocus();
  // Moves focus off the last field too, so that both fields have gone through a focus loss.
  panel.setFocus();
  waitUntil([] { return false; }, 500);
  EXPECT_EQ(serverRevision(), start);
  EXPECT_EQ(a->editsPending(), 0);

  QLineEdit* name = panel.nameField()->field();
  name->setFocus();
  // With the old name selected, the first typed letter replaces it; otherwise "client" would be
  // added to the existing text.
  name->selectAll();
  type(name, QStringLiteral("client"));
  press(name, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == start + 1; }));
  EXPECT_EQ(serverElement(customer).value("name", ""), "client");
  // The window has taken its own answer and shown it again before the next field is edited.
  ASSERT_TRUE(waitUntil([&] {
    return a->editsPending() == 0 && a->inspected() && a->inspected()->element &&
           a->inspected()->element->name == QStringLiteral("client") && panel.docField() != nullptr;
  }));
  panel.docField()->editor()->setFocus();
  panel.docField()->editor()->setPlainText(QStringLiteral("고객 정보\n두 번째 줄"));
  // Control is held because a plain Return in a multi-line editor belongs to the text, which here
  // has a line break of its own.
  press(panel.docField()->editor(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == start + 2; }));
  EXPECT_EQ(serverElement(customer).value("doc", ""), "고객 정보\n두 번째 줄");
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0; }));
  // Leaving the fields now that the model holds their texts sends nothing more.
  panel.setFocus();
  // Half a second for a stray commit to reach the server; without it the check below could pass
  // merely by being early.
  waitUntil([] { return false; }, 500);
  EXPECT_EQ(serverRevision(), start + 2);
}

TEST_F(WindowRoadNavigator, TheColumnEditorAddsMovesEditsAndDeletesAColumnAfterAsking) {
  auto a = window();
  InspectorPanel panel(*a);
  inspectCustomer(*a, panel);
  // Looks the section up anew on each use. The panel can rebuild it after an edit, so a pointer
  // kept from before could refer to a deleted widget.
  auto section = [&] { return panel.findChild<ColumnsSection*>(); };
  ASSERT_TRUE(waitUntil([&] { return section() && a->columnsOf(); }));
  const auto count = a->columnsOf()->columns.size();
  const auto start = serverRevision();

  section()->findChild<QToolButton*>(QStringLiteral("columns.add"))->click();
  // Waits for the choice as well as the longer list, because the id of the new column is read from
  // chosenColumn just below.
  ASSERT_TRUE(waitUntil([&] { return a->columnsOf() && a->columnsOf()->columns.size() == count + 1 && a->chosenColumn(); }));
  EXPECT_EQ(serverRevision(), start + 1);
  const QString added = *a->chosenColumn();
  EXPECT_EQ(a->columnsOf()->columns.back().id, added);

  // The up button acts on the section's chosen column, so the section must have caught up with the
  // model before the click.
  ASSERT_TRUE(waitUntil([&] { return section() && section()->chosen(); }));
  section()->findChild<QToolButton*>(QStringLiteral("columns.up"))->click();
  // With 5 columns at first, the new one is added at index 5 of 6 and has to move to index 4,
  // which is size - 2. The size check comes first because the subtraction would wrap around on a
  // shorter list.
  ASSERT_TRUE(waitUntil([&] { return a->columnsOf() && a->columnsOf()->columns.size() > 1 &&
                                     a->columnsOf()->columns[a->columnsOf()->columns.size() - 2].id == added; }));
  EXPECT_EQ(serverRevision(), start + 2);

  CommitField* name = nullptr;
  // The object name sits on the line edit inside the CommitField, so the wrapper cannot be found
  // by name and the fields are searched one by one.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* f : panel.findChildren<CommitField*>())
      if (f->field()->objectName() == QStringLiteral("column.name")) name = f;
    return name != nullptr;
  }));
  name->field()->setFocus();
  name->field()->selectAll();
  type(name->field(), QStringLiteral("nickname"));
  press(name->field(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == start + 3; }));
  EXPECT_EQ(serverElement(added.toStdString()).value("name", ""), "nickname");

  // The section shown again after the rename acts on the column as it is now.
  ASSERT_TRUE(waitUntil([&] { return section() && section()->chosen() && section()->chosen()->name == QStringLiteral("nickname"); }));
  section()->findChild<QToolButton*>(QStringLiteral("columns.delete"))->click();
  // Checked without a wait, so the question has to be asked during the click itself. The count of
  // 1 also shows that adding, moving and renaming asked nothing.
  ASSERT_EQ(asked.size(), 1) << "the delete asks first";
  EXPECT_TRUE(asked[0].contains(QStringLiteral("nickname")));
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == start + 4; }));
  EXPECT_TRUE(serverElement(added.toStdString()).is_null());
  ASSERT_TRUE(waitUntil([&] { return a->columnsOf() && a->columnsOf()->columns.size() == count; }));
}

TEST_F(WindowRoadNavigator, TheQuickEditorOnAColumnSendsNameTypeLengthAndCommentAsOneRevision) {
  auto a = window();
  await(a->show(QString::fromStdString(diagram), false));
  ASSERT_TRUE(a->scene());
  DiagramCanvas canvas(a->scene());
  canvas.resize(900, 700);
  canvas.show();
  // Hands the model the canvas on which the quick editor is expected to open as a popover.
  a->canvasReady(&canvas);
  const QString shape = QString::fromStdString(kestrova::shapeOf(sample, customer));
  const auto columns = await(a->engine()->columns(QString::fromStdString(customer)));
  // The test edits the second column and switches it to another type, so it needs at least two of
  // each.
  ASSERT_TRUE(columns && columns->columns.size() > 1 && columns->types.size() > 1);
  const auto column = columns->columns[1];
  const auto form = await(a->engine()->inlineRow(QString::fromStdString(diagram), shape, column.id, a->view()));
  ASSERT_TRUE(form);
  a->showInline(shape, *form);
  InlineForm* editor = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    editor = canvas.inlinePopover() ? canvas.inlinePopover()->findChild<InlineForm*>() : nullptr;
    return editor != nullptr;
  }));
  const auto start = serverRevision();
  auto* type = editor->findChild<QComboBox*>(QStringLiteral("inline.type"));
  ASSERT_TRUE(type);
  // Another type that takes a length: a type without a size refuses one.
  int other = -1;
  // Stops at the first match and passes over the current type, so that the type really changes and
  // the stored dataType proves something.
  for (int at = 0; at < type->count() && other < 0; ++at) {
    const QString label = type->itemText(at).toUpper();
    if (at != type->currentIndex() && (label.startsWith(QLatin1String("VARCHAR")) || label.startsWith(QLatin1String("CHAR"))))
      other = at;
  }
  ASSERT_GE(other, 0) << "a type with a length to switch to";
  const int code = type->itemData(other).toInt(); // the editor is gone after apply
  editor->findChild<QLineEdit*>(QStringLiteral("inline.name"))->setText(QStringLiteral("display_label"));
  type->setCurrentIndex(other);
  editor->findChild<QLineEdit*>(QStringLiteral("inline.length"))->setText(QStringLiteral("120"));
  editor->findChild<QLineEdit*>(QStringLiteral("inline.comment"))->setText(QStringLiteral("성과 이름"));
  editor->findChild<QPushButton*>(QStringLiteral("inline.apply"))->click();
  EXPECT_FALSE(canvas.inlinePopover()) << "apply closes the editor first";
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == start + 1 && a->editsPending() == 0; }))
      << (a->error() ? a->error()->toStdString() : "") << (a->notice() ? a->notice()->toStdString() : "");
  // The wait above ends as soon as the first revision is in. This pause would let a second one
  // arrive if the four fields were sent as separate edits.
  waitUntil([] { return false; }, 300);
  EXPECT_EQ(serverRevision(), start + 1) << "one edit";
  const Json stored = serverElement(column.id.toStdString());
  EXPECT_EQ(stored.value("name", ""), "display_label");
  // The default of -1 makes a missing value fail the comparison; the same goes for the length
  // below.
  EXPECT_EQ(stored.value("dataType", -1), code);
  EXPECT_EQ(stored.value("length", -1), 120);
  EXPECT_EQ(stored.value("doc", ""), "성과 이름");
}

// A real canvas on each diagram and a drop of every placing tool: the element is made where it fell.
TEST_F(WindowRoadNavigator, EveryPlacingToolDroppedOnTheCanvasMakesItsElementAtThePoint) {
  auto a = window();
  int made = 0;
  for (const char* type : {"ERDiagram", "ClassDiagram", "InteractionDiagram", "C4modelContainerDiagram"}) {
    SCOPED_TRACE(type);
    QString id;
    // Takes the first diagram of the type, since id is no longer empty after that.
    for (const auto& d : a->opened()->diagrams)
      if (d.type == QLatin1String(type) && id.isEmpty()) id = d.id;
    ASSERT_FALSE(id.isEmpty());
    a->setDiagramId(id);
    await(a->show(id, false));
    await(a->loadPalette());
    // A copy, so the loop keeps a stable list while the edits made inside it change the model.
    const auto palette = a->palette();
    ASSERT_FALSE(palette.isEmpty());
    // Drops go at x = 2000, 2400, 2800 and so on, starting again for each diagram, so that a new
    // element does not fall on the one placed before it.
    double x = 2000;
    for (const auto& entry : palette) {
      if (!entry.tool || entry.mode != QLatin1String("place")) continue;
      // Pictures ask for a file or a capture first; a line and a free stroke are drawn as a path,
      // which a drop point does not give.
      if (QStringList{QStringLiteral("image"), QStringLiteral("screen-capture"), QStringLiteral("draw-line"),
                      QStringLiteral("pencil")}
              .contains(*entry.tool))
        continue;
      SCOPED_TRACE(entry.tool->toStdString());
      ASSERT_TRUE(a->scene());
      // A new canvas for each tool, built on the scene as the previous drop left it.
      DiagramCanvas canvas(a->scene());
      canvas.resize(800, 600);
      canvas.editable = true;
      MainWiring::wireCanvas(canvas.callbacks, *a);
      canvas.show();
      const QPointF paper(x, 2000);
      // Drop events carry view coordinates while shape frames are in paper coordinates. The
      // conversion follows the resize so that it uses the canvas's final size.
      const QPointF at = canvas.toView(paper);
      QSet<QString> before;
      for (const auto& s : a->scene()->shapes) before << s.id;
      const auto revision = serverRevision();
      // The events hold a bare pointer to this data, so it has to outlive both of them.
      std::unique_ptr<QMimeData> mime(PaletteRow::mimeFor(*entry.tool));
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
      QCoreApplication::sendEvent(&canvas, &enter);
      EXPECT_TRUE(enter.isAccepted()) << "the canvas takes the tool type";
      QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
      QCoreApplication::sendEvent(&canvas, &drop);
      EXPECT_TRUE(drop.isAccepted());
      ASSERT_TRUE(waitUntil([&] {
        // More than one shape may appear for a tool, so the test asks for growth and not for
        // exactly one more; the revision still has to rise by exactly one.
        return serverRevision() == revision + 1 && a->editsPending() == 0 && a->scene() && a->scene()->shapes.size() > before.size();
      })) << (a->error() ? a->error()->toStdString() : "");
      bool there = false;
      // Looks at new shapes other than connectors. The frame is normalized in case its width or
      // height is negative, then grown by 1 on each side, so an element whose corner lies exactly
      // on the drop point counts despite rounding.
      for (const auto& s : a->scene()->shapes)
        if (!before.contains(s.id) && !s.isConnector)
          there = there || s.frame.normalized().adjusted(-1, -1, 1, 1).contains(paper);
      EXPECT_TRUE(there) << "the new element lies at the drop point";
      x += 400;
      ++made;
    }
  }
  // Guards against an empty pass: if the filters above skipped nearly all tools, the loops would
  // succeed without testing much. At least 13 drops must have been made over the four diagrams.
  EXPECT_GT(made, 12);
}

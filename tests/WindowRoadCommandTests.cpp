// The window's edit commands with the real server, real cores and, where another member's view
// matters, a second window on the same project: the window's clip between diagrams and projects,
// the desktop clipboard, deleting with the core's question, a diagram delete as one undo step,
// pictures, formats and stacking order, and the first command on a local file.
#include "EndToEnd.h"
#include "WindowSettings.h"

#include "Canvas/DiagramCanvas.h"
#include "KestrovaRender/PreparedScene.h"
#include "Main/DiagramPane.h"
#include "Main/MainView.h"
#include "Main/MainWiring.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Bundle.h"
#include "KestrovaServer/Words.h"

#include "ModelBuilder.h"
#include "LiveMember.h"
#include "SampleProject.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUndoStack>

#include <algorithm>

using kestrova::Json;

namespace {

// The project window as a person sees it: the main view over a window model, shown.
struct ProjectWindow {
  // Members are built in the order they are declared below, so the model and the frame exist
  // before the view takes them. The caller's hooks are moved into the view and cannot be used
  // again after the call.
  ProjectWindow(WindowAccount& account, MainHooks hooks) : model(account), view(model, frame, std::nullopt, std::move(hooks)) {
    // Fusion comes with Qt itself, so the pictures do not depend on the desktop's theme. The style
    // belongs to the whole application and stays set after this window is gone.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    frame.resize(1400, 900);
    frame.show();
  }
  ~ProjectWindow() { frame.close(); }
  // Ask for the canvas again at each use and do not keep the pointer: it can be null while nothing
  // is drawn, and the pane can put up another canvas when the diagram changes.
  DiagramCanvas* canvas() const { return view.pane().canvas(); }
  // Finds the action by its object name anywhere below the menu bar, and gives null when no action
  // has that name.
  QAction* menu(const char* id) { return frame.menuBar()->findChild<QAction*>(QString::fromLatin1(id)); }
  // Views rebuilt meanwhile drop their old widgets later; the picture shows what a user sees.
  void shoot(const char* name) {
    QDir().mkpath(QStringLiteral(KESTROVA_BUILD_DIR "/shots"));
    // processEvents alone does not carry out deleteLater requests, so these are flushed first for
    // every object. The plain pass after it lets layouts and repaints settle before the grab.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame.grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/shots/%1.png").arg(QLatin1String(name))));
  }

  // The order of these three matters: the view is destroyed first, while the frame and the model
  // it works on still exist.
  AppModel model;
  QMainWindow frame;
  MainView view;
};

// One signed-in admin account serves all windows of a test, and each test starts from its own
// upload of the sample project. The ids looked up in the local sample are also used on the
// server's model, so the tests rely on an upload keeping ids.
class WindowRoadCommand : public EndToEnd {
protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // A failed assertion here ends SetUp, and the test framework then skips the test body, so no
    // test runs without its two folders.
    ASSERT_TRUE(settingsDir.isValid() && files.isValid());
    useWindowSettings(settingsDir.path());
    admin = signUpAdmin();
    account = std::make_unique<WindowAccount>();
    account->setClient(admin);
    projectId = upload(QStringLiteral("Shop"));
  }
  void TearDown() override { Bundle::setRoot(QString()); }

  QString upload(const QString& name) {
    return await(admin->upload(sampleBytes(), QStringLiteral("shop.vpp"), name)).projectId;
  }

  // A window on a project's diagram (the ER diagram unless named), live, in edit mode, with the
  // diagram's scene drawn.
  std::unique_ptr<AppModel> window(std::optional<std::string> on = std::nullopt, std::optional<QString> project = std::nullopt) {
    // The diagram to show is set before open, which picks it up. Failures in here are EXPECTs
    // because a function that returns a value cannot use the ASSERT macros, so a window that
    // failed to open is still handed on to the test.
    auto m = std::make_unique<AppModel>(*account);
    m->pendingDiagram = QString::fromStdString(on.value_or(diagram));
    await(m->open(project.value_or(projectId), QStringLiteral("Shop")));
    EXPECT_TRUE(m->opened()) << (m->error() ? m->error()->toStdString() : "");
    EXPECT_TRUE(waitUntil([&] { return m->liveState() == QStringLiteral("live"); }));
    // Waiting for show means the diagram is loaded when the caller gets the window. The
    // dereference needs open to have chosen a diagram.
    await(m->show(*m->diagramId(), false));
    m->setEditing(true);
    return m;
  }

  // The project's ER diagram in a shown window, live, in edit mode, its canvas up.
  bool openShown(ProjectWindow& w) {
    w.model.pendingDiagram = QString::fromStdString(diagram);
    await(w.model.open(projectId, QStringLiteral("Shop")));
    w.model.setEditing(true);
    return waitUntil([&] { return w.model.liveState() == QStringLiteral("live") && w.canvas() && w.canvas()->editable; });
  }

  // Downloads and parses the whole project file at each call. The result is a snapshot that does
  // not follow later edits, so tests fetch it again after each step.
  kestrova::Model serverModel(const QString& id) const { return modelOfBytes(await(admin->projectFile(id)).bytes()); }
  kestrova::Model serverModel() const { return serverModel(projectId); }
  // Exported from the window's own core, so comparing it with serverModel() shows whether live
  // edits really arrived in that window.
  static kestrova::Model windowModel(const AppModel& m) { return modelOfBytes(await(m.engine()->exportVpp())); }
  std::int64_t serverRevision(const QString& id) const { return await(admin->projectFile(id)).revision(); }
  std::int64_t serverRevision() const { return serverRevision(projectId); }
  // Gives 0 when nothing is open or when the open project has no revision, as with a local file.
  // Waits can therefore compare it at any moment.
  static std::int64_t revisionOf(const AppModel& m) { return m.opened() ? m.opened()->revision.value_or(0) : 0; }
  static QString errorOf(const AppModel& m) { return m.error().value_or(QString()); }

  // Both windows hold what the server holds, at its revision.
  void sameAsServer(const AppModel& a, const AppModel& b) {
    const auto revision = serverRevision();
    ASSERT_TRUE(waitUntil([&] { return revisionOf(a) == revision && revisionOf(b) == revision; }))
        << revisionOf(a) << " " << revisionOf(b) << " " << revision;
    const auto server = serverModel();
    EXPECT_TRUE(windowModel(a) == server);
    EXPECT_TRUE(windowModel(b) == server);
  }

  // The shapes of an element on a diagram.
  static std::vector<std::string> shapesOf(const kestrova::Model& m, const std::string& element, const std::string& on) {
    std::vector<std::string> out;
    for (const auto& [id, row] : m.shapes.rows())
      if (row.value("element", "") == element && row.value("diagram", "") == on) out.push_back(id);
    return out;
  }
  // Returns the first diagram with the name, or an empty string when there is none. It needs no
  // fixture state, so the member initialisers below can call it.
  static std::string diagramNamed(const kestrova::Model& m, const std::string& name) {
    for (const auto& [id, row] : m.diagrams.rows())
      if (row.value("name", "") == name) return id;
    return {};
  }

  // The folders are declared before the account and the client, so they are removed only after
  // both have been destroyed.
  QTemporaryDir settingsDir;
  QTemporaryDir files;
  std::unique_ptr<WindowAccount> account;
  std::shared_ptr<KestrovaClient> admin;
  QString projectId;
  // Every id below is looked up in this model while the fixture is being built, so it has to stay
  // declared ahead of them.
  const kestrova::Model sample = kestrova::sampleProject();
  const std::string diagram = kestrova::erDiagram(sample);
  // The sample has no shape of orders on this diagram. The tests count on that when they expect
  // exactly one after a single paste.
  const std::string other = diagramNamed(sample, "저장 프로시저와 규칙");
  const std::string orders = kestrova::elementNamed(sample, "DBTable", "orders");
  const std::string customer = kestrova::elementNamed(sample, "DBTable", "customer");
  const QString ordersShape = QString::fromStdString(kestrova::shapeOf(sample, orders));
  const QString customerShape = QString::fromStdString(kestrova::shapeOf(sample, customer));
};

} // namespace

// The element count tells the two kinds of paste apart: a view adds a shape of the same table and
// leaves the count alone, while a copy adds elements and leaves the shapes of orders as they were.
TEST_F(WindowRoadCommand, ACopiedTableIsPastedAsAViewOnAnotherDiagramAndAsACopyOnItsOwn) {
  ASSERT_FALSE(other.empty());
  auto a = window();
  auto b = window();
  await(a->clipboard(QStringLiteral("copy"), {ordersShape}, std::nullopt));
  ASSERT_TRUE(a->clip()) << errorOf(*a).toStdString();
  // The copy was asked for by shape id, but the clip holds the id of the element behind the shape.
  // That is what lets it be pasted as a view on another diagram.
  EXPECT_EQ(a->clip()->ids(), QStringList{QString::fromStdString(orders)});
  EXPECT_TRUE(a->notice() && a->notice()->contains(QStringLiteral("orders")));
  EXPECT_FALSE(b->clip()) << "every window has a clip of its own";
  EXPECT_FALSE(b->canPaste());

  // Another diagram of the project: the same table, one more shape of it.
  a->setDiagramId(QString::fromStdString(other));
  // Naming the diagram and loading it are two steps in a window without a main view. Waiting for
  // show makes sure the paste goes to this diagram and not the one before.
  await(a->show(QString::fromStdString(other), false));
  ASSERT_TRUE(a->canPaste());
  // Only the number is kept, since the model it is read from is gone at the end of the line.
  const auto elementsBefore = serverModel().elements.size();
  await(a->clipboard(QStringLiteral("paste"), {}, QPointF(400.4, 600.5)));
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  auto server = serverModel();
  const auto placed = shapesOf(server, orders, other);
  ASSERT_EQ(placed.size(), 1u) << "pasted as a view of the same table";
  EXPECT_EQ(server.elements.size(), elementsBefore);
  sameAsServer(*a, *b);

  // Its own diagram: a new table beside it.
  a->setDiagramId(QString::fromStdString(diagram));
  await(a->show(QString::fromStdString(diagram), false));
  await(a->clipboard(QStringLiteral("paste"), {}, std::nullopt));
  server = serverModel();
  EXPECT_GT(server.elements.size(), elementsBefore) << "pasted as a copy";
  // The copy is an element with an id of its own, so orders still has just its first shape here.
  EXPECT_EQ(shapesOf(server, orders, diagram).size(), 1u);
  // The menu's choice wins over the core's: a view again, on the diagram that has one already.
  const auto revision = serverRevision();
  await(a->paste(QStringLiteral("copy"), std::nullopt));
  EXPECT_EQ(serverRevision(), revision + 1) << "the clip pastes any number of times";
  sameAsServer(*a, *b);
}

// The clip belongs to the window and outlives the project that was open when it was filled.
// Whether it can be pasted is worked out against the project open now, so the answer turns to no
// and back to yes without another copy.
TEST_F(WindowRoadCommand, AClipFromAnotherProjectIsRefusedAndNothingIsSent) {
  const kestrova::Model small = kestrova::generatedProject(3);
  const std::vector<uint8_t> bytes = kestrova::projectBytes(small);
  const QString second =
      await(admin->upload(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
                          QStringLiteral("small.vpp"), QStringLiteral("Small")))
          .projectId;
  auto a = window();
  await(a->copyTables(QStringList{ordersShape}));
  ASSERT_TRUE(a->clip());
  // The same window reads another project: its clip stays, but it is not that project's.
  a->pendingDiagram = QString::fromStdString(kestrova::erDiagram(small));
  await(a->open(second, QStringLiteral("Small")));
  ASSERT_TRUE(a->opened() && a->opened()->id == second) << errorOf(*a).toStdString();
  await(a->show(*a->diagramId(), false));
  a->setEditing(true);
  ASSERT_TRUE(a->clip());
  // The clip carries the id of the project it was taken from, which is compared with projectInfoId
  // and not with the id the server gave the upload.
  EXPECT_NE(a->projectInfoId, a->clip()->project);
  EXPECT_FALSE(a->canPaste());
  const auto revision = serverRevision(second);
  // Called although canPaste already says no: the command itself has to refuse, since it can be
  // reached without going through a disabled menu row.
  await(a->paste(std::nullopt, std::nullopt));
  EXPECT_EQ(errorOf(*a), QStringLiteral("다른 프로젝트에서 복사한 것은 붙여넣을 수 없습니다"));
  EXPECT_EQ(serverRevision(second), revision);

  // Back on the first project the clip pastes again.
  a->setError(std::nullopt);
  a->pendingDiagram = QString::fromStdString(diagram);
  await(a->open(projectId, QStringLiteral("Shop")));
  await(a->show(*a->diagramId(), false));
  a->setEditing(true);
  EXPECT_TRUE(a->canPaste());
  const auto before = serverRevision();
  await(a->paste(std::nullopt, std::nullopt));
  EXPECT_EQ(serverRevision(), before + 1) << errorOf(*a).toStdString();
}

TEST_F(WindowRoadCommand, PicturesAndDdlGoToTheDesktopClipboard) {
  auto a = window();
  QClipboard* board = QGuiApplication::clipboard();
  // The clipboard is shared by the whole program. A known text put there first keeps something
  // copied earlier from passing the checks below.
  board->setText(QStringLiteral("before"));
  await(a->copyDdl(QStringList{ordersShape, customerShape}));
  EXPECT_TRUE(board->text().contains(QStringLiteral("CREATE TABLE"))) << board->text().toStdString();
  EXPECT_TRUE(board->text().contains(QStringLiteral("orders")));
  EXPECT_EQ(a->notice(), Words::translate(QStringLiteral("DDL 로 복사했습니다")));

  await(a->copyPicture(QStringList{ordersShape}, true));
  EXPECT_TRUE(board->text().startsWith(QStringLiteral("<svg")) || board->text().contains(QStringLiteral("<svg")));
  ASSERT_TRUE(board->mimeData());
  // The drawing is offered in two forms, as plain text and as an SVG picture, and both must hold
  // the same UTF-8 bytes.
  EXPECT_EQ(board->mimeData()->data(QStringLiteral("image/svg+xml")), board->text().toUtf8());

  await(a->copyPicture(QStringList{ordersShape, customerShape}, false));
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  ASSERT_TRUE(board->mimeData());
  // Decoding the PNG proves that the bytes are a whole picture. If that form is not on the
  // clipboard, the image is null and the message lists the forms that are.
  const QImage picture = QImage::fromData(board->mimeData()->data(QStringLiteral("image/png")), "PNG");
  EXPECT_FALSE(picture.isNull()) << board->mimeData()->formats().join(' ').toStdString();
  // Two shapes were copied, and the notice has to say so.
  EXPECT_TRUE(a->notice() && a->notice()->contains(QStringLiteral("2"))) << a->notice().value_or("").toStdString();
  // Revision 1 is the upload itself, so any edit sent by the copies would have made it 2 or more.
  EXPECT_EQ(serverRevision(), 1) << "copies leave the model alone";
}

TEST_F(WindowRoadCommand, DeletingATableShownElsewhereAsksAndCancelSendsNothing) {
  auto a = window();
  auto b = window();
  // orders on a second diagram: deleting it reaches beyond the diagram on show.
  await(a->copyTables(QStringList{ordersShape}));
  a->setDiagramId(QString::fromStdString(other));
  await(a->show(QString::fromStdString(other), false));
  // The kind is given outright so that this set-up does not depend on the core's own choice.
  await(a->paste(QStringLiteral("view"), std::nullopt));
  ASSERT_EQ(shapesOf(serverModel(), orders, other).size(), 1u) << errorOf(*a).toStdString();
  a->setDiagramId(QString::fromStdString(diagram));
  await(a->show(QString::fromStdString(diagram), false));
  // The second window must have caught up with the set-up edits before the deletion starts.
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*b) == serverRevision(); }));

  std::vector<QString> asked;
  bool answer = false;
  // The hook reads `answer` each time it is asked, so changing the variable further down turns the
  // same question from no to yes.
  a->commandHooks.confirm = [&](const QString& message, const QString& action) {
    asked.push_back(message);
    EXPECT_EQ(action, Words::translate(QStringLiteral("삭제")));
    return answer;
  };
  const auto revision = serverRevision();
  a->setSelectedShape(ordersShape);
  await(a->deleteSelection());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked.front().contains(QStringLiteral("orders"))) << asked.front().toStdString();
  EXPECT_EQ(serverRevision(), revision) << "cancelled: nothing sent";
  // A cancelled delete keeps the selection. The second deleteSelection below depends on it, as
  // nothing is selected again in between.
  EXPECT_EQ(a->selectedShape(), ordersShape);

  answer = true;
  await(a->deleteSelection());
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  EXPECT_FALSE(a->selectedShape());
  const auto server = serverModel();
  // Looked up among the project's elements and not only its shapes: deleting the table must remove
  // the element, whereas a cut would leave it in the model.
  EXPECT_FALSE(server.elements.rows().count(orders)) << "gone from the project";
  EXPECT_TRUE(shapesOf(server, orders, other).empty());
  sameAsServer(*a, *b);
}

// The delete is sent as several edits, each a revision of its own, but the undo stack gets one
// entry. With a plan of two edits, revision 5 becomes 7, the stack grows by one, and the undo
// makes revision 8.
TEST_F(WindowRoadCommand, ADiagramDeleteIsOneUndoStepAndItsUndoOneRevision) {
  auto a = window();
  auto b = window(other); // shows the diagram that goes
  const auto before = serverModel();
  const QString target = QString::fromStdString(other);
  QString asked;
  a->commandHooks.confirm = [&](const QString& message, const QString&) {
    asked = message;
    return true;
  };
  const int undoBefore = a->undoStack().count();
  const auto revision = serverRevision();
  await(a->deleteDiagram(target, true));
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  EXPECT_FALSE(asked.isEmpty());
  ASSERT_FALSE(serverModel().diagrams.rows().count(other));
  // Counted, not fixed at a number, because the core decides how many edits the plan has. With a
  // single edit the test could not show that several are grouped.
  const auto steps = serverRevision() - revision;
  EXPECT_GE(steps, 2) << "the test needs a plan of several edits";
  EXPECT_EQ(a->undoStack().count(), undoBefore + 1);
  EXPECT_EQ(a->undoStack().undoText(), L(QStringLiteral("다이어그램 삭제: {0}"), QStringLiteral("저장 프로시저와 규칙")));
  EXPECT_TRUE(a->notice() && a->notice()->contains(QStringLiteral("저장 프로시저와 규칙")));
  sameAsServer(*a, *b);
  // The other window moved to a diagram that is still there, and draws it.
  ASSERT_TRUE(waitUntil([&] { return b->diagramId() && *b->diagramId() != target && b->scene(); }));
  EXPECT_FALSE(b->error()) << errorOf(*b).toStdString();

  const auto deleted = serverRevision();
  a->undoAction();
  // undoAction returns before the server has answered. The wait asks for a later revision, not for
  // exactly the next one, so that an undo sent in several parts ends the wait and is then caught
  // by the count below.
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && revisionOf(*a) > deleted; })) << errorOf(*a).toStdString();
  EXPECT_EQ(serverRevision(), deleted + 1) << "one undo, one revision";
  const auto server = serverModel();
  EXPECT_TRUE(server.diagrams.rows().count(other));
  // The two sections are compared as whole documents, so every shape and element must return with
  // its old id and values, not merely in the same number.
  EXPECT_TRUE(kestrova::modelDocument(server)["shapes"] == kestrova::modelDocument(before)["shapes"]);
  EXPECT_TRUE(kestrova::modelDocument(server)["elements"] == kestrova::modelDocument(before)["elements"]);
  sameAsServer(*a, *b);
}

TEST_F(WindowRoadCommand, FormatsAndStackingOrderReachTheServerAndTheOtherWindow) {
  auto a = window();
  auto b = window();
  // Two tables and the relationship line between them.
  std::string line;
  // A line is a shape with `from` and `to`, which hold the ids of the shapes it joins. Either
  // direction counts, as the test does not care which table the line starts at.
  for (const auto& [id, row] : sample.shapes.rows())
    if (row.contains("from") && ((row.value("from", "") == ordersShape.toStdString() && row.value("to", "") == customerShape.toStdString()) ||
                                 (row.value("to", "") == ordersShape.toStdString() && row.value("from", "") == customerShape.toStdString())))
      line = id;
  ASSERT_FALSE(line.empty());
  const QStringList targets{ordersShape, customerShape, QString::fromStdString(line)};
  const int undoBefore = a->undoStack().count();
  // Fill and line are given in one call over mixed targets, boxes and a line, so the command has
  // to sort out which part applies to which shape.
  await(a->applyFormat(targets, FormatApply::Fill{QList<int>{255, 200, 0}, 35}, FormatApply::Line{QList<int>{0, 0, 255}, 2, std::nullopt, false},
                       std::nullopt));
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  auto server = serverModel();
  // This refers into `server`, so it is good only until `server` is assigned again after the undo.
  const auto& shapes = server.shapes.rows();
  EXPECT_EQ(shapes.at(ordersShape.toStdString()).value("see", 0), 35);
  EXPECT_TRUE(shapes.at(ordersShape.toStdString()).contains("fill"));
  EXPECT_TRUE(shapes.at(customerShape.toStdString()).contains("fill"));
  EXPECT_FALSE(shapes.at(line).contains("fill")) << "lines take no fill";
  EXPECT_TRUE(shapes.at(line).contains("lineColor"));
  EXPECT_TRUE(shapes.at(ordersShape.toStdString()).contains("lineColor"));
  EXPECT_EQ(a->undoStack().count(), undoBefore + 1) << "fill and line: one undo step";
  // The count in the label is the number of targets, 3, although only two of them took the fill.
  EXPECT_EQ(a->undoStack().undoText(), L(QStringLiteral("형식 바꾸기 {0}개"), 3));
  sameAsServer(*a, *b);

  // One undo takes fill and line back, in one revision.
  const auto formatted = serverRevision();
  a->undoAction();
  ASSERT_TRUE(waitUntil([&] { return a->editsPending() == 0 && revisionOf(*a) > formatted; })) << errorOf(*a).toStdString();
  EXPECT_EQ(serverRevision(), formatted + 1);
  server = serverModel();
  // The whole row is compared with the sample's, so an undo that left a key behind with a default
  // value would fail here.
  EXPECT_TRUE(server.shapes.rows().at(ordersShape.toStdString()) == sample.shapes.rows().at(ordersShape.toStdString()));
  EXPECT_TRUE(server.shapes.rows().at(line) == sample.shapes.rows().at(line));
  sameAsServer(*a, *b);

  // Bring to front, as the canvas's stacking-order actions commit it.
  const auto ordOf = [&](const kestrova::Model& m, const QString& shape) { return m.shapes.rows().at(shape.toStdString()).value("ord", 0.0); };
  double top = 0;
  for (const auto& [id, row] : server.shapes.rows())
    if (row.value("diagram", "") == diagram) top = std::max(top, row.value("ord", 0.0));
  // Makes sure the customer table is not on top already, or bringing it to front would prove
  // nothing.
  ASSERT_LT(ordOf(server, customerShape), top);
  const auto revision = serverRevision();
  // A word the core does not know is refused with its reason, and nothing is sent.
  a->commitEdit(QStringLiteral("order"), {{customerShape.toStdString()}, "bringToFront"});
  ASSERT_TRUE(waitUntil([&] { return a->error().has_value() && a->editsPending() == 0; }));
  EXPECT_TRUE(errorOf(*a).contains(QStringLiteral("bringToFront"))) << errorOf(*a).toStdString();
  EXPECT_EQ(serverRevision(), revision);
  a->setError(std::nullopt);
  a->commitEdit(QStringLiteral("order"), {{customerShape.toStdString()}, "front"});
  ASSERT_TRUE(waitUntil([&] { return revisionOf(*a) == revision + 1 && a->editsPending() == 0; })) << errorOf(*a).toStdString();
  server = serverModel();
  // Strictly less: a shape with an equal `ord` would leave it open which of the two is painted
  // last.
  for (const auto& [id, row] : server.shapes.rows())
    if (row.value("diagram", "") == diagram && id != customerShape.toStdString())
      EXPECT_LT(row.value("ord", 0.0), ordOf(server, customerShape)) << id;
  sameAsServer(*a, *b);
}

// The new shape is found by comparing shape ids before and after each placing, because the tool
// does not hand back an id.
TEST_F(WindowRoadCommand, APictureLandsAtItsScaledSize) {
  struct Case {
    QSize pixels;
    QSizeF placed;
  };
  // In these cases the longer side comes down to 400 and the other follows in proportion: 1600 by
  // 1200 is divided by 4, and 1000 by 100 by 2.5. The 300 by 200 picture already fits and is not
  // enlarged.
  const Case cases[] = {{{1600, 1200}, {400, 300}}, {{300, 200}, {300, 200}}, {{1000, 100}, {400, 40}}};
  auto a = window();
  auto b = window();
  await(a->loadPalette());
  QString path;
  // The hook stands in for the file dialog and reads `path` when it is called, so each case below
  // only has to set the variable.
  a->asks.picturePanel = [&] { return std::optional<QString>(path); };
  // Each placing moves 500 to the right. Pictures are at most 400 wide here, so they never lie on
  // top of each other.
  double x = 1400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels.width());
    // The three widths differ, so every case writes and reads a file of its own.
    path = files.filePath(QStringLiteral("picture-%1.png").arg(c.pixels.width()));
    QImage image(c.pixels, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path));
    // Copies the rows, as the model they come from lasts only for this line.
    const auto shapesBefore = serverModel().shapes.rows();
    a->paletteClick(QStringLiteral("image"), 1);
    ASSERT_TRUE(a->tool()) << "the picture tool is offered on an ER diagram";
    ToolEvent place;
    place.kind = ToolEvent::Place;
    place.point = {x, 1400};
    // Pressed and released at the same point, so no box is dragged out and the size has to come
    // from the picture.
    place.release = place.point;
    await(a->toolEvent(place));
    EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
    const auto server = serverModel();
    std::vector<Json> added;
    for (const auto& [id, row] : server.shapes.rows())
      if (!shapesBefore.count(id)) added.push_back(row);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].value("w", 0.0), c.placed.width());
    EXPECT_EQ(added[0].value("h", 0.0), c.placed.height());
    x += 500;
  }
  // A capture lands the same way; a file that is no picture, or a cancelled capture, sends nothing.
  QImage shot(QSize(800, 800), QImage::Format_RGB32);
  shot.fill(Qt::darkRed);
  QByteArray shotBytes;
  {
    QBuffer buffer(&shotBytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && shot.save(&buffer, "PNG"));
  }
  std::optional<QByteArray> captured = shotBytes;
  // This lambda is a coroutine and reaches its captures through the lambda object. The hook keeps
  // that object for as long as the capture runs. An empty `captured` with no error stands for a
  // capture the user cancelled.
  a->commandHooks.capture = [&]() -> QCoro::Task<ScreenCapture::Result> { co_return ScreenCapture::Result{captured, std::nullopt}; };
  const auto placeWith = [&](const char* tool) {
    a->paletteClick(QString::fromLatin1(tool), 1);
    ToolEvent place;
    place.kind = ToolEvent::Place;
    place.point = {x, 1400};
    place.release = place.point;
    await(a->toolEvent(place));
    x += 500;
  };
  auto revision = serverRevision();
  const auto shapesBefore = serverModel().shapes.rows();
  placeWith("screen-capture");
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  ASSERT_EQ(serverRevision(), revision + 1);
  // Kept in a variable because the loop below walks rows inside the model. Looping over
  // serverModel().shapes.rows() directly could destroy the model before the first row is read.
  const auto captureModel = serverModel();
  for (const auto& [id, row] : captureModel.shapes.rows())
    if (!shapesBefore.count(id)) EXPECT_TRUE(row.value("w", 0) == 400 && row.value("h", 0) == 400) << "800 by 800 is placed 400 by 400";

  captured.reset();
  // Read once for the two attempts that follow: neither the cancelled capture nor the unreadable
  // file may move it.
  revision = serverRevision();
  placeWith("screen-capture");
  path = files.filePath(QStringLiteral("not-a-picture.png"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("no picture here") > 0);
  }
  placeWith("image");
  EXPECT_EQ(serverRevision(), revision);
  // Both attempts end quietly, with no error shown to the user.
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  sameAsServer(*a, *b);
}

TEST_F(WindowRoadCommand, TheFirstCommandOnALocalFileUploadsOneWorkingCopyAndSaveWritesIt) {
  const QString path = files.filePath(QStringLiteral("sample.vpp"));
  // Takes the sample from the build folder when it is there, and otherwise writes the same kind of
  // file from memory. The test edits its own file either way.
  ASSERT_TRUE(QFile::copy(QStringLiteral(KESTROVA_BUILD_DIR "/sample.vpp"), path) ||
              [&] {
                QFile f(path);
                return f.open(QIODevice::WriteOnly) && f.write(sampleBytes()) > 0;
              }());
  // A copied file takes on the permissions of its source, and a read-only one could not be saved
  // over at the end.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  auto a = std::make_unique<AppModel>(*account);
  a->pendingDiagram = QString::fromStdString(diagram);
  await(a->openLocal(path));
  // A local file has no revision, which is how it differs here from a project opened from the
  // server.
  ASSERT_TRUE(a->opened() && !a->opened()->revision) << errorOf(*a).toStdString();
  await(a->show(*a->diagramId(), false));
  a->setEditing(true);

  // A format and a paste: two commands, one working copy.
  await(a->applyFormat({ordersShape}, FormatApply::Fill{QList<int>{10, 20, 30}, std::nullopt}, std::nullopt, std::nullopt));
  // The working copy is a project on the server that appears with the first edit. Its id is kept
  // to show that the second command uses the same one.
  ASSERT_TRUE(a->scratch) << errorOf(*a).toStdString();
  const QString copy = a->scratch->id;
  await(a->copyTables(QStringList{customerShape}));
  await(a->paste(QStringLiteral("copy"), std::nullopt));
  EXPECT_EQ(a->scratch->id, copy);
  // The copy changes nothing, so the server stores no revision for it.
  EXPECT_EQ(serverRevision(copy), 3) << "format and paste are two revisions of the one copy";
  // The edits are on the server's working copy but not yet in the user's file, so the document
  // counts as unsaved.
  EXPECT_TRUE(a->editState() && a->editState()->dirty);

  // Answers the question of how to save before save() asks it, so that no dialog holds up the
  // test.
  a->asks.saveKind = [](const QString&, bool) { return SaveKind::overwrite; };
  await(a->save());
  EXPECT_FALSE(a->editState()->dirty) << errorOf(*a).toStdString();
  // The saved file read by a fresh core holds the edits.
  auto reread = std::make_unique<AppModel>(*account);
  await(reread->openLocal(path));
  ASSERT_TRUE(reread->opened()) << errorOf(*reread).toStdString();
  const auto written = windowModel(*reread);
  EXPECT_TRUE(written == windowModel(*a));
  EXPECT_TRUE(written.shapes.rows().at(ordersShape.toStdString()).contains("fill"));
  EXPECT_GT(written.elements.size(), sample.elements.size());
}

TEST_F(WindowRoadCommand, EveryErToolMakesItsElementAndOpensWhatItsEditNames) {
  // The ER diagram's tools: boxes open the rename field with their new name, a note opens the
  // inspector, lines join the two boxes picked.
  enum class After { rename, inspector, nothing };
  struct Case {
    const char* tool;
    After after;
  };
  const Case cases[] = {{"table", After::rename},       {"view", After::rename},       {"note", After::inspector},
                        {"one-many", After::nothing},   {"one-one", After::nothing},   {"many-one", After::nothing},
                        {"many-many", After::nothing}};
  auto b = window();
  // No hooks are given, so what happens after each tool comes from the model and the main view
  // alone.
  ProjectWindow w(*account, {});
  AppModel& a = w.model;
  ASSERT_TRUE(openShown(w));
  await(a.loadPalette());
  const auto canvas = [&] { return w.canvas(); };

  // The free row right of the note, in view.
  double x = 700;
  for (const auto& c : cases) {
    const QString tool = QString::fromLatin1(c.tool);
    SCOPED_TRACE(c.tool);
    // A copy: the palette over the canvas may load the list again while the tool works.
    const QList<CoreEngine::Tool> palette = a.palette();
    // The iterator points into the local copy above and stays good while the tool edits the
    // project and the model's own list changes.
    const auto entry = std::find_if(palette.begin(), palette.end(), [&](const auto& t) { return t.tool == tool; });
    ASSERT_NE(entry, palette.end()) << "offered on an ER diagram";
    const auto before = serverModel();
    a.paletteClick(tool, 1);
    ASSERT_TRUE(a.tool());
    // The palette entry says how its tool is used, by placing or by picking, so the table of cases
    // need not repeat it.
    if (entry->mode == QLatin1String("place")) {
      ToolEvent place;
      place.kind = ToolEvent::Place;
      place.point = {x, 1300};
      place.release = place.point;
      await(a.toolEvent(place));
      x += 300;
    } else {
      // The same tool receives two picks. The first names one end of the line and keeps the tool
      // in hand, and the second names the other end and makes the line.
      ToolEvent pick;
      pick.kind = ToolEvent::Shape;
      pick.point = {100, 100};
      pick.shapes = {ordersShape};
      await(a.toolEvent(pick));
      pick.shapes = {customerShape};
      await(a.toolEvent(pick));
    }
    EXPECT_FALSE(a.error()) << errorOf(a).toStdString();
    EXPECT_FALSE(a.tool()) << "a single click's tool goes back to selection";
    const auto after = serverModel();
    // A tool may add elements that have no shape of their own. Only a new element shown on this
    // diagram is taken, which also means that the list read below has a first entry.
    std::string made;
    for (const auto& [id, row] : after.elements.rows())
      if (!before.elements.rows().count(id) && !shapesOf(after, id, diagram).empty()) made = id;
    ASSERT_FALSE(made.empty()) << "the tool made an element shown on the diagram";
    const QString shape = QString::fromStdString(shapesOf(after, made, diagram).front());
    if (c.after == After::rename) {
      // The field opens only after the new element has come back and been drawn, so the test waits
      // for the canvas and then for the field.
      ASSERT_TRUE(waitUntil([&] { return canvas() && canvas()->renaming() && canvas()->renameField(); }));
      QLineEdit* field = canvas()->renameField();
      EXPECT_EQ(field->text().toStdString(), after.elements.rows().at(made).value("name", ""));
      // `tool` is a plain character pointer, so it is compared through a std::string. Comparing it
      // with the literal directly would compare addresses.
      if (c.tool == std::string("table")) {
        w.shoot("command-tool-rename");
        // Committing the field renames the element for everyone.
        field->setText(QStringLiteral("invoice"));
        // The key is sent straight to the field, so the test does not depend on the window having
        // the keyboard focus.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        ASSERT_TRUE(waitUntil([&] { return serverModel().elements.rows().at(made).value("name", "") == "invoice"; }));
      } else {
        // Escape closes the field and leaves the element with the name the core gave it.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &escape);
      }
      // The field must be closed before the next tool starts, or the next case could find this one
      // still open.
      ASSERT_TRUE(waitUntil([&] { return canvas() && !canvas()->renaming(); }));
    } else if (c.after == After::inspector) {
      EXPECT_TRUE(a.inspectorShown());
      EXPECT_EQ(a.selectedShape(), shape);
    } else {
      EXPECT_FALSE(canvas() && canvas()->renaming());
    }
  }
  w.shoot("command-tools-made");
  sameAsServer(a, *b);
}

// A cut takes the shape off the diagram at once, not at the first paste, and leaves the element in
// the model. The clip can therefore put the same table back as a view, and later make a copy of
// it.
TEST_F(WindowRoadCommand, ACutTablePastesTwiceAndTheOtherWindowFollows) {
  auto a = window();
  auto b = window();
  a->setSelectedShape(ordersShape);
  await(a->clipboard(QStringLiteral("cut"), {ordersShape}, std::nullopt));
  ASSERT_TRUE(a->clip() && a->clip()->cut) << errorOf(*a).toStdString();
  // The selected shape no longer exists, so the selection must not go on naming it.
  EXPECT_FALSE(a->selectedShape());
  auto server = serverModel();
  EXPECT_TRUE(server.elements.rows().count(orders)) << "the table stays in the model";
  EXPECT_TRUE(shapesOf(server, orders, diagram).empty()) << "its shape left the diagram";
  sameAsServer(*a, *b);

  const auto elements = server.elements.size();
  await(a->clipboard(QStringLiteral("pasteView"), {}, QPointF(700, 1300)));
  server = serverModel();
  EXPECT_EQ(shapesOf(server, orders, diagram).size(), 1u) << errorOf(*a).toStdString();
  // The view brought back the cut table itself, so the project has no more elements than before.
  EXPECT_EQ(server.elements.size(), elements);
  const auto revision = serverRevision();
  await(a->clipboard(QStringLiteral("pasteCopy"), {}, QPointF(1000, 1300)));
  EXPECT_EQ(serverRevision(), revision + 1) << "the same clip pastes again";
  EXPECT_GT(serverModel().elements.size(), elements);
  sameAsServer(*a, *b);
}

// Runs the row's action on the model without opening a menu. The test checks that it makes exactly
// one revision, that the model changed, and that both windows end up the same.
TEST_F(WindowRoadCommand, AShapeMenuMemberRowReachesTheOtherWindow) {
  const std::string classes = diagramNamed(sample, "도메인 클래스");
  const std::string customerClass = kestrova::elementNamed(sample, "Class", "Customer");
  ASSERT_FALSE(classes.empty());
  ASSERT_FALSE(customerClass.empty());
  const QString shape = QString::fromStdString(shapesOf(sample, customerClass, classes).front());
  auto a = window(classes);
  auto b = window(classes);
  const auto menu = a->shapeMenu(shape);
  ASSERT_TRUE(menu);
  const auto revision = serverRevision();
  const auto before = serverModel();
  await(a->shapeAction(QStringLiteral("newAttribute"), shape, {}));
  EXPECT_FALSE(a->error()) << errorOf(*a).toStdString();
  EXPECT_EQ(serverRevision(), revision + 1);
  EXPECT_FALSE(serverModel() == before);
  sameAsServer(*a, *b);
}

// The menu bar's edit commands on the project window, through the canvas the way a person uses
// them: copy, paste at the pointer, paste as a view, delete with its question.
TEST_F(WindowRoadCommand, TheEditMenuCopiesPastesAndDeletesThroughTheCanvas) {
  // This window shows the diagram before the edits begin and is never touched again, so whatever
  // it holds later came to it through the server.
  auto b = window();
  MainHooks hooks;
  // This window gets the canvas wiring that the test of the ER tools leaves out, because here the
  // commands start at the menu and pass through the canvas.
  hooks.wireCanvas = &MainWiring::wireCanvas;
  ProjectWindow w(*account, std::move(hooks));
  AppModel& a = w.model;
  a.commandHooks.confirm = [](const QString&, const QString&) { return true; };
  ASSERT_TRUE(openShown(w));
  const auto canvas = [&] { return w.canvas(); };
  // Looks the action up at each use, so a wait sees the present action even if the menu has been
  // built again.
  const auto menu = [&](const char* id) { return w.menu(id); };

  // Selected on the canvas itself, as the menu's commands work on what is selected there.
  canvas()->select(ordersShape);
  ASSERT_TRUE(menu("edit.copy"));
  menu("edit.copy")->trigger();
  ASSERT_TRUE(waitUntil([&] { return a.clip().has_value(); })) << errorOf(a).toStdString();
  // Triggering a disabled action does nothing. Without this wait a paste sent too early would be
  // lost, and the test would fail later for no clear reason.
  EXPECT_TRUE(waitUntil([&] { return canvas() && canvas()->canPerform(QStringLiteral("paste")); }))
      << "a clip this window can paste turns the canvas's paste on";

  // Paste (the core decides: a copy on the diagram it came from).
  auto revision = serverRevision();
  menu("edit.paste")->trigger();
  // The trigger returns before the edit is done, so its result is watched for on the server.
  EXPECT_TRUE(waitUntil([&] { return serverRevision() == revision + 1; })) << errorOf(a).toStdString();
  // Paste as a view, from the menu's own choice, is on while there is a clip.
  QAction* pasteView = menu("edit.pasteView");
  ASSERT_TRUE(pasteView);
  ASSERT_TRUE(waitUntil([&] { return menu("edit.pasteView") && menu("edit.pasteView")->isEnabled() &&
                                     menu("edit.pasteFormat")->isEnabled(); }));
  a.setDiagramId(QString::fromStdString(other));
  // Changing the diagram only starts the change in this window, as the main view loads the scene.
  // The paste has to wait for the scene's name, or it could go to the diagram being left.
  ASSERT_TRUE(waitUntil([&] { return a.scene() && a.scene()->name == QStringLiteral("저장 프로시저와 규칙") && canvas(); }));
  revision = serverRevision();
  menu("edit.pasteView")->trigger();
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == revision + 1; })) << errorOf(a).toStdString();
  const auto pasted = shapesOf(serverModel(), orders, other);
  ASSERT_EQ(pasted.size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return canvas() && canvas()->shapeById(QString::fromStdString(pasted.front())); }));
  // The new canvas scrolls the pasted view into sight (the reveal outlives the canvas it was sent to).
  EXPECT_TRUE(waitUntil([&] {
    // The shape is looked up again at each try, since a new canvas or scene would leave an older
    // pointer behind.
    const SceneShape* shape = canvas() ? canvas()->shapeById(QString::fromStdString(pasted.front())) : nullptr;
    // The shape's frame is turned into view coordinates and put in normal form, because a
    // rectangle with a negative width or height would not intersect properly. Being partly in
    // sight is enough.
    return shape && canvas()->toView(shape->frame).normalized().intersects(canvas()->seen());
  }));
  w.shoot("command-pasted-as-view");

  // Bring to front: the customer table is painted last, here and in the other window.
  a.setDiagramId(QString::fromStdString(diagram));
  // The scene's name can change before the canvas has its shapes. Waiting for orders on the canvas
  // makes sure that the selection below finds the new diagram's shapes.
  ASSERT_TRUE(waitUntil([&] { return a.scene() && a.scene()->name == QStringLiteral("주문 관리") && canvas() && canvas()->shapeById(ordersShape); }));
  canvas()->select(customerShape);
  revision = serverRevision();
  menu("edit.bringToFront")->trigger();
  ASSERT_TRUE(waitUntil([&] { return serverRevision() == revision + 1; })) << errorOf(a).toStdString();
  const auto ordered = serverModel();
  const auto ord = [](const Json& row) { return row.value("ord", 0.0); };
  for (const auto& [id, row] : ordered.shapes.rows())
    if (row.value("diagram", "") == diagram && id != customerShape.toStdString())
      EXPECT_LT(ord(row), ord(ordered.shapes.rows().at(customerShape.toStdString()))) << id;
  sameAsServer(a, *b);

  // Delete on the selection asks (the table is on two diagrams now) and deletes it everywhere.
  ASSERT_TRUE(waitUntil([&] { return canvas() && canvas()->shapeById(ordersShape); }));
  canvas()->select(ordersShape);
  revision = serverRevision();
  menu("edit.delete")->trigger();
  // Waits for the table itself to go, not for a certain revision, so it holds however many edits
  // the delete takes.
  ASSERT_TRUE(waitUntil([&] { return !serverModel().elements.rows().count(orders); })) << errorOf(a).toStdString();
  sameAsServer(a, *b);
}

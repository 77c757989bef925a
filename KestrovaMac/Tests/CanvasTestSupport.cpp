/*
 * Puts the sample project's ER diagram on a shown canvas and turns what the canvas reports into
 * lists a test can read. SetUp fetches the scene and then the lines from the core and hands both
 * to make, which configures the canvas, connects the record and runs the event loop once. Input
 * goes the other way: the mouse and key helpers send events straight to a widget, and the canvas's
 * callbacks append to the Record. The helpers centre and shapeMenu read what SetUp leaves in the
 * fixture, so they need it to have succeeded.
 */
#include "CanvasTestSupport.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

namespace CanvasTest {

// The callbacks keep a pointer to this Record, so it has to stay in place for as long as the
// canvas can call them.
void Record::attach(DiagramCanvas& canvas) {
  auto& c = canvas.callbacks;
  c.onChange = [this](const DiagramState& s) { changes.push_back(s); };
  c.onPick = [this](const std::optional<QString>& id) { picks.push_back(id); };
  c.onChoose = [this](const QStringList& ids) { choices.push_back(ids); };
  c.onPreview = [this](const QString& op, const nlohmann::json& args) { previews.push_back({op, args}); };
  c.onCommit = [this](const QString& op, const nlohmann::json& args) { commits.push_back({op, args}); };
  c.onTool = [this](const ToolEvent& e) { tools.push_back(e); };
  c.onPointer = [this](const std::optional<QPointF>& at) { pointers.push_back(at); };
  c.onSpec = [this](const QString& id) { specs.push_back(id); };
  c.onRename = [this](const QString& id) { renames.push_back(id); };
  c.onInspect = [this](const QString& id) { inspects.push_back(id); };
  c.onNewColumn = [this](const QString& id) { columns.push_back(id); };
  c.onShapeAction = [this](const QString& id, const QString& action, const JSONValue::Object&) {
    actions.emplace_back(id, action);
  };
  c.onClipboard = [this](const QString& verb, const QStringList&, const std::optional<QPointF>&) {
    clipboard.push_back(verb);
  };
  c.onDelete = [this] { ++deletes; };
}

// Gives the first match or null. The pointer leads into the scene's own list and is valid only
// while that scene lives.
const SceneShape* byLabel(const PreparedScene& scene, const QString& label, const QString& type) {
  for (const SceneShape& s : scene.shapes)
    if (s.label == label && s.type == type) return &s;
  return nullptr;
}

void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
  // Qt reports the buttons still down after the event: none on a release. A move names no button
  // of its own but has one held, which makes it a drag.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
  QApplication::sendEvent(w, &e);
}

void press(QWidget* w, QPointF p, Qt::KeyboardModifiers mods) { mouse(w, QEvent::MouseButtonPress, p, mods); }
void drag(QWidget* w, QPointF p, Qt::KeyboardModifiers mods) { mouse(w, QEvent::MouseMove, p, mods); }
void release(QWidget* w, QPointF p, Qt::KeyboardModifiers mods) { mouse(w, QEvent::MouseButtonRelease, p, mods); }
void click(QWidget* w, QPointF p, Qt::KeyboardModifiers mods) {
  press(w, p, mods);
  release(w, p, mods);
}

void key(QWidget* w, int k, Qt::KeyboardModifiers mods, const QString& text) {
  QKeyEvent e(QEvent::KeyPress, k, mods, text);
  QApplication::sendEvent(w, &e);
}

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Fixture::SetUp() {
  RealCore::SampleOpen::SetUp();
  // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
  // before er_ is used.
  if (HasFatalFailure()) return;
  scene_ = sceneOf(er_.id);
  ASSERT_TRUE(scene_);
  const auto lines = RealCore::need(CoreTest::wait(engine().lines(er_.id)), "lines");
  ASSERT_TRUE(lines);
  lines_ = *lines;
  canvas_ = make(scene_, lines_);
}

void Fixture::TearDown() {
  // The canvas goes before the base class tears down, and before record_, which its callbacks
  // point to. Left to the destructor, record_ would go first, being declared later.
  canvas_.reset();
  RealCore::SampleOpen::TearDown();
}

std::shared_ptr<const PreparedScene> Fixture::sceneOf(const QString& diagram) {
  const auto scene = RealCore::need(CoreTest::wait(engine().scene(diagram, false, {})), "scene");
  return scene ? *scene : nullptr;
}

std::unique_ptr<DiagramCanvas> Fixture::make(std::shared_ptr<const PreparedScene> scene,
                                             QMap<QString, CoreEngine::Line> lines, QSize size) {
  auto canvas = std::make_unique<DiagramCanvas>(std::move(scene));
  canvas->lines = std::move(lines);
  canvas->editable = true;
  // Starts an empty record for each canvas and attaches it before the canvas is sized and shown,
  // so reports from the first layout are caught. An earlier canvas that is still alive writes to
  // the same record.
  record_ = {};
  record_.attach(*canvas);
  canvas->resize(size);
  canvas->show();
  QCoreApplication::processEvents();
  return canvas;
}

QPointF Fixture::centre(const QString& label, const QString& type) const {
  const SceneShape* s = byLabel(*scene_, label, type);
  // An ASSERT can't be used in a function that returns a value, so a missing shape fails the test
  // and yields the point (0, 0).
  EXPECT_NE(s, nullptr) << label.toStdString();
  return s ? canvas_->toView(s->frame).center() : QPointF();
}

std::optional<JSONValue::Object> Fixture::shapeMenu(const QString& shape) {
  const auto answer = engine().formsNow(QStringLiteral("menu"), {er_.id, shape});
  if (!answer || !answer->object()) return std::nullopt;
  return *answer->object();
}

} // namespace CanvasTest

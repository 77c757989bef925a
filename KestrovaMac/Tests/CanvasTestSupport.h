// A diagram canvas on the offscreen platform over a real core's scene of the sample project, its
// callbacks recorded, and the pointer and key events the tests send it.
#pragma once
#include "RealCoreSupport.h"

#include "Canvas/DiagramCanvas.h"
#include "KestrovaRender/PreparedScene.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>
#include <vector>

namespace CanvasTest {

struct Sent {
  QString op;
  nlohmann::json args;
};

// Every callback of a canvas, recorded.
struct Record {
  std::vector<DiagramState> changes;
  std::vector<std::optional<QString>> picks;
  std::vector<QStringList> choices;
  std::vector<Sent> previews, commits;
  std::vector<ToolEvent> tools;
  std::vector<QString> specs, renames, inspects, columns;
  std::vector<std::pair<QString, QString>> actions; // id, action
  std::vector<QString> clipboard;
  std::vector<std::optional<QPointF>> pointers; // scene points told to the members watching
  int deletes = 0;

  void attach(DiagramCanvas& canvas);
};

const SceneShape* byLabel(const PreparedScene& scene, const QString& label, const QString& type);

// Mouse and key events as the platform sends them.
void mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::KeyboardModifiers mods = {},
           Qt::MouseButton button = Qt::LeftButton);
void press(QWidget* w, QPointF p, Qt::KeyboardModifiers mods = {});
void drag(QWidget* w, QPointF p, Qt::KeyboardModifiers mods = {});
void release(QWidget* w, QPointF p, Qt::KeyboardModifiers mods = {});
void click(QWidget* w, QPointF p, Qt::KeyboardModifiers mods = {});
void key(QWidget* w, int key, Qt::KeyboardModifiers mods = {}, const QString& text = {});

// Runs the event loop for a while (for deferred work such as the coalesced publication).
void spin(int ms);

// The sample project open in a real core, its ER diagram's scene and lines on a shown canvas of
// 1000 × 800 points, fitted.
class Fixture : public RealCore::SampleOpen {
protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<DiagramCanvas> make(std::shared_ptr<const PreparedScene> scene, QMap<QString, CoreEngine::Line> lines,
                                      QSize size = QSize(1000, 800));
  std::shared_ptr<const PreparedScene> sceneOf(const QString& diagram);
  QPointF centre(const QString& label, const QString& type) const;
  // The core's shape-menu answer, as the window model gives it to the canvas.
  std::optional<JSONValue::Object> shapeMenu(const QString& shape);

  std::shared_ptr<const PreparedScene> scene_;
  QMap<QString, CoreEngine::Line> lines_;
  std::unique_ptr<DiagramCanvas> canvas_;
  Record record_;
};

} // namespace CanvasTest

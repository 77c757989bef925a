#pragma once
// The developer's viewer of one prepared scene file (kestrova -scene FILE, or KESTROVA_SCENE): the
// scene on a canvas without callbacks, zoomable and pannable, titled with the scene's name and
// zoom; or the reason the file could not be shown.
#include "Canvas/DiagramState.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class DiagramCanvas;
class LaunchSwitches;
class PreparedScene;

class SceneViewer : public QMainWindow {
  Q_OBJECT
public:
  // The scene file's path: the "scene" switch, else KESTROVA_SCENE; none when neither is set.
  static std::optional<QString> scenePath(const LaunchSwitches& switches);
  // The scene of a path, or the text that says why it cannot be shown.
  using Loaded = std::variant<std::shared_ptr<const PreparedScene>, QString>;
  static Loaded load(const std::optional<QString>& path);
  // The window title: the name, " — " and the zoom in whole percent.
  static QString title(const QString& name, double scale);

  explicit SceneViewer(Loaded loaded, QWidget* parent = nullptr);

  DiagramCanvas* canvas() const { return canvas_; }
  const DiagramState& state() const { return state_; }

private:
  DiagramCanvas* canvas_ = nullptr;
  DiagramState state_;
};

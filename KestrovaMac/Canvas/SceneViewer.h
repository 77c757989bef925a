#pragma once
// The developer's viewer of one prepared scene file (kestrova -scene FILE, or KESTROVA_SCENE): the
// scene on a canvas without callbacks, zoomable and pannable, titled with the scene's name and
// zoom, or in 3D as the carousel of its tables (-space, or -bench3d N, which also measures the
// frames and, with -shot FILE, saves a picture halfway); or the reason the file could not be
// shown. The toolbar's 2D/3D segments and Alt+Shift+3 switch between the two.
#include "Canvas/DiagramState.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class CarouselView;
class DiagramCanvas;
class QAction;
class QStackedWidget;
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

  // The 3D switches: shown in 3D at first ("space", or "bench3d" above 0), the measured seconds
  // and the picture's path.
  struct Options {
    bool space = false;
    double bench3d = 0;
    std::optional<QString> shot;
  };
  static Options options(const LaunchSwitches& switches);

  explicit SceneViewer(Loaded loaded, QWidget* parent = nullptr) : SceneViewer(std::move(loaded), Options{}, parent) {}
  SceneViewer(Loaded loaded, Options options, QWidget* parent = nullptr);

  DiagramCanvas* canvas() const { return canvas_; }
  const DiagramState& state() const { return state_; }
  bool space() const { return space_; }
  void setSpace(bool value);
  // The carousel, once 3D was first shown (none without OpenGL 3.3).
  CarouselView* carousel() const { return carousel_; }

private:
  void updateTitle();
  DiagramCanvas* canvas_ = nullptr;
  DiagramState state_;
  std::shared_ptr<const PreparedScene> scene_;
  Options options_;
  bool space_ = false;
  QStackedWidget* pages_ = nullptr;
  QWidget* page3d_ = nullptr;
  CarouselView* carousel_ = nullptr;
  QAction* flat_ = nullptr;
  QAction* spaceMode_ = nullptr;
};

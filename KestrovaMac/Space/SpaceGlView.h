#pragma once
// The OpenGL layer of the 3D view: draws the engine's cards (paper faces, or glass slabs with
// their walls, print and rim), floor plates and labels and every line set, sorted far to near
// each frame. Each frame runs the engine's per-frame step first; a swapped frame asks for the
// next only while something still moves, so a resting scene draws nothing. It takes no input:
// the stage under it gets every pointer event.
#include "Space/SpaceEngine.h"

#include "KestrovaSpace/SceneRenderer.h"

#include <QOpenGLWidget>

#include <functional>
#include <memory>

class SpaceGlView : public QOpenGLWidget {
  Q_OBJECT
public:
  SpaceGlView(std::shared_ptr<SpaceEngine> engine, std::function<double()> clock, QWidget* parent = nullptr);
  ~SpaceGlView() override;

  // Frames again from now on, until everything rests.
  void wake();
  bool moving() const { return moving_; }
  int frames() const { return frames_; }
  // Called after each drawn frame with its interval in seconds.
  std::function<void(double)> onFrame;

signals:
  // The context offers no OpenGL 3.3 core: the stage draws without GL instead.
  void unavailable();

protected:
  void initializeGL() override;
  void paintGL() override;

private:
  void draw();
  std::shared_ptr<SpaceEngine> engine_;
  std::function<double()> clock_;
  KestrovaSpace::SceneRenderer renderer_;
  double last_ = 0;
  bool moving_ = true;
  bool failed_ = false;
  int frames_ = 0;
};

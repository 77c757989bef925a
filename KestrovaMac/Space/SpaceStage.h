#pragma once
// The host of the 3D view's engine: it feeds the engine the view's size, the clock and the
// pointer, wheel and key input, and draws through its OpenGL layer (SpaceGlView), which runs the
// per-frame step while anything moves. Without an OpenGL 3.3 context (the offscreen platform among
// others) it runs the step on a timer and draws the scene's outlines with the painter under a line
// saying so; the engine's logic, picking included, runs the same.
#include "Space/SpaceEngine.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class SpaceController;
class SpaceGlView;

class SpaceStage : public QWidget {
  Q_OBJECT
public:
  explicit SpaceStage(SpaceController& controller, QWidget* parent = nullptr);
  ~SpaceStage() override;

  const std::shared_ptr<SpaceEngine>& engine() const { return engine_; }
  // Starts the frames (after a scene change or input); they stop by themselves when all rests.
  void wake();
  // The line shown in place of the GL view.
  static QString fallbackText();
  // The OpenGL layer; none when the stage draws without GL.
  SpaceGlView* glView() const { return gl_; }

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent*) override;

private:
  void frame();
  double now() const;
  SpaceController& controller_;
  std::shared_ptr<SpaceEngine> engine_;
  QElapsedTimer clock_;
  double last_ = 0;
  QTimer frames_;
  int clicks_ = 1;
  SpaceGlView* gl_ = nullptr;
};

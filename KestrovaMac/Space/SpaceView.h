#pragma once
// The screen a window's diagram pane shows instead of the 2D canvas while the window's `space`
// is on: a bar (the options row, recentre, show in 2D, close) over the stage, with the legend
// (counts and colours), the hint of the mode's gestures and the hover tip laid over the stage.
// The screen keeps no state besides its controller.
#include <QWidget>

class AppModel;
class QLabel;
class QPushButton;
class QComboBox;
class QLineEdit;
class QSlider;
class QToolButton;
class SpaceController;
class SpaceStage;

class SpaceView : public QWidget {
  Q_OBJECT
public:
  explicit SpaceView(AppModel& model, QWidget* parent = nullptr);
  ~SpaceView() override;

  SpaceController& controller() const { return *controller_; }
  SpaceStage* stage() const { return stage_; }

  // The legend's first line and the hint, by mode and counts.
  static QString countsLine(bool layers, int cards, int links, int floors, int routes);
  static QString hintText(bool layers, bool floorNames);

protected:
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;

private:
  void refresh();
  void placeOverlays();
  QWidget* makeOptions();

  AppModel& model_;
  SpaceController* controller_ = nullptr;
  QWidget* area_ = nullptr;
  SpaceStage* stage_ = nullptr;
  QWidget* legend_ = nullptr;
  QLabel* counts_ = nullptr;
  QLabel* colours_ = nullptr;
  QWidget* hint_ = nullptr;
  QLabel* hintText_ = nullptr;
  QWidget* tip_ = nullptr;
  QLabel* tipText_ = nullptr;
  QPushButton* show2d_ = nullptr;
  QComboBox* mode_ = nullptr;
  QWidget* carouselControls_ = nullptr;
  QWidget* layerControls_ = nullptr;
  QPushButton* back_ = nullptr;
  QLineEdit* find_ = nullptr;
  QComboBox* depth_ = nullptr;
  QToolButton* spin_ = nullptr;
  QComboBox* scope_ = nullptr;
  QComboBox* floor_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QToolButton* names_ = nullptr;
  QPushButton* unlit_ = nullptr;
  QToolButton* comments_ = nullptr;
  QToolButton* glass_ = nullptr;
  QSlider* lineWidth_ = nullptr;
  QString scheme_;
  bool refreshing_ = false;
};

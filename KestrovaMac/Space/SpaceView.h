#pragma once
// The screen a window's diagram pane shows instead of the 2D canvas while the window's `space`
// is on: a bar (the options row, recentre, show in 2D, close) over the stage, with the legend
// (counts and colours), the hint of the mode's gestures and the hover tip laid over the stage.
// The screen keeps no state besides its controller.
#include "Space/SpaceRecords.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QColorDialog;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QStringListModel;
class QToolButton;
class SegStrip;
class SpaceController;
class SpaceStage;

// The texts and values the options row shows, as plain rules.
namespace SpaceOptions {
// The find field's suggestions: the labels of the tables whose name or comment contains the
// query (any case), in list order, at most 20; none for an empty query.
QStringList suggestions(const QList<Space::Table>& tables, const QString& query);
// "가운데: name" for a focus among the tables, else "테이블 찾기".
QString findPlaceholder(const QList<Space::Table>& tables, const std::optional<QString>& focus);
// The transparency slider's value, 0 (opaque) to 90 (clearest), and its percentage text.
int transparency(double glassOpacity);
QString transparencyText(double glassOpacity);
// The line width as "1px" or "2.5px" in the locale's number format.
QString widthText(double lineWidth);
// What the colour well shows: the stored colour when it reads, else the theme's line colour.
QColor wellColor(const std::optional<QString>& lineColor, bool dark);
} // namespace SpaceOptions

class SpaceView : public QWidget {
  Q_OBJECT
public:
  // Makes the backing of the bar, legend, hint and tip: a translucent pane of that corner radius
  // (a capsule below 0). Without one they are plain widgets.
  using PaneMaker = std::function<QWidget*(qreal radius, QWidget* parent)>;

  explicit SpaceView(AppModel& model, QWidget* parent = nullptr, PaneMaker pane = {});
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
  void refreshOptions();
  void placeOverlays();
  QWidget* makeOptions();
  QWidget* makePane(qreal radius, QWidget* parent) const;
  void chooseLineColor();
  bool dark() const;

  AppModel& model_;
  PaneMaker pane_;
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
  SegStrip* mode_ = nullptr;
  QList<QWidget*> carouselControls_, layerControls_;
  QPushButton* back_ = nullptr;
  QLineEdit* find_ = nullptr;
  QStringListModel* suggested_ = nullptr;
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
  QWidget* transparency_ = nullptr;
  QSlider* opacity_ = nullptr;
  QLabel* opacityText_ = nullptr;
  QToolButton* well_ = nullptr;
  QToolButton* auto_ = nullptr;
  QSlider* lineWidth_ = nullptr;
  QLabel* lineWidthText_ = nullptr;
  QColorDialog* colors_ = nullptr;
  QList<QString> floorItems_;
  QString scheme_;
  bool refreshing_ = false;
};

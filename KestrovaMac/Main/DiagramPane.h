#pragma once
// The centre of a project window: the ribbon above, the start page, a spinner or the diagram
// canvas in the middle, the status bar floating at the foot, the notice pill over it, the busy
// cover while an arrangement runs and the arrangement's server alert. It wires the canvas to the
// window model and keeps the scene drawn for the current diagram, appearance and colours.
#include "Main/MainHooks.h"

#include "Canvas/DiagramCanvas.h"
#include "Edit/ToolState.h"
#include "Window/WindowHooks.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class DiagramBar;
class DiagramCanvas;
class GlassPane;
class PreparedScene;
class QLabel;
class RibbonBar;
class StartView;

class DiagramPane : public QWidget {
  Q_OBJECT
public:
  DiagramPane(AppModel& model, MainHooks& hooks, QWidget* parent = nullptr);
  ~DiagramPane() override;

  DiagramCanvas* canvas() const { return canvas_; }
  class NotationPalette* toolPalette() const { return palette_; }
  // The arrangement's server work failed: the window asks to sign in again or to try again.
  void showServerAlert(const ServerAlert& alert);
  // The busy cover while an arrangement runs: its text, or none to take it away.
  void setTidying(const std::optional<QString>& text);

  // What the centre shows, for tests: "start", "spinner", "empty", "canvas", "space" or "apidoc".
  QString centre() const { return centre_; }

  // The canvas's share of the window's drawing tool: how its clicks and drags become tool events.
  static std::optional<ToolMode> toolModeOf(const std::optional<ToolState>& tool);
  // The members present on the diagram shown, as the canvas draws them.
  static QList<Peer> peersOn(const QList<WindowPeer>& peers, const std::optional<QString>& diagram);

protected:
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;

private:
  void refreshCentre();
  void makeCanvas();
  void placeOverlays();
  void refreshNotice();
  void refreshHint();
  void refreshTool();
  QString toolKeyNow() const;
  void refreshPeers();
  // The canvas area no floating panel covers, in the window's coordinates.
  QRectF freeArea() const;
  void redrawKey();
  void paletteKey();
  bool dark() const;

  AppModel& model_;
  MainHooks& hooks_;
  RibbonBar* ribbon_ = nullptr;
  QWidget* middle_ = nullptr;
  StartView* start_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* empty_ = nullptr;
  QPointer<DiagramCanvas> canvas_;
  std::shared_ptr<const PreparedScene> canvasScene_;
  std::optional<QString> canvasDiagram_;
  GlassPane* bar_ = nullptr;
  DiagramBar* barContent_ = nullptr;
  GlassPane* pill_ = nullptr;
  class NoticeToast* toast_ = nullptr;
  QLabel* pillText_ = nullptr;
  class BusyCover* cover_ = nullptr;
  GlassPane* paletteHost_ = nullptr; // the floating tool palette
  class NotationPalette* palette_ = nullptr;
  GlassPane* bannerPane_ = nullptr; // a past revision or a comparison shown
  class HistoryBanner* banner_ = nullptr;
  GlassPane* hint_ = nullptr; // the active tool's hint over the canvas
  QLabel* hintText_ = nullptr;
  QString toolKey_;           // the diagram and editability the drawing tool was chosen under
  QString centre_;
  QString drawnKey_;
  QString paletteKey_;
  bool showing_ = false;
  QPointer<class SpaceView> space_; // the 3D view while the window's `space` is on
  QPointer<class ApiDocPaneView> apiDoc_; // the API document while the window's `apiDoc` is on
};

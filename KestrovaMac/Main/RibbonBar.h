#pragma once
// The band of command tiles along the top of the diagram pane: the project, diagram or tools tab
// as the window model's ribbonTab says, each a row of glass groups of tiles. It keeps no state:
// any change of what the tiles read rebuilds the current tab.
#include "Main/Later.h"

#include <QScrollArea>
#include <QToolButton>

class AppModel;
class QHBoxLayout;
struct MainHooks;

// A tile: the symbol over its caption, a chevron after the caption of a menu tile, a capsule
// under it while the pointer is over an enabled tile.
class RibbonTile : public QToolButton {
public:
  RibbonTile(const QString& title, const QString& symbol, bool menu, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QString symbol_;
  bool menu_;
};

class RibbonBar : public QScrollArea {
  Q_OBJECT
public:
  RibbonBar(AppModel& model, MainHooks& hooks, QWidget* parent = nullptr);
  static constexpr int height = 62;

  // Whether groups lie past the left or the right edge (the window is narrower than the tab).
  bool moreBefore() const;
  bool moreAfter() const;

protected:
  // The wheel moves the tiles sideways: the ribbon has no height to scroll.
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void placeFades();

  void rebuild();
  QWidget* group();
  QToolButton* tile(QWidget* group, const QString& title, const QString& symbol, const QString& help, bool enabled,
                    std::function<void()> action);
  QToolButton* menuTile(QWidget* group, const QString& id, const QString& title, const QString& symbol,
                        const QString& help, bool enabled);
  void projectTab();
  void diagramTab();
  void toolsTab();

  AppModel& model_;
  MainHooks& hooks_;
  QWidget* row_ = nullptr;
  QWidget* fadeBefore_ = nullptr;
  QWidget* fadeAfter_ = nullptr;
  QHBoxLayout* layout_ = nullptr;
  Later schedule_{this, [this] { rebuild(); }};
};

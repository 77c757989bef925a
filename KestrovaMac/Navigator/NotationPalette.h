#pragma once
// The floating column of drawing tools of the diagram on the canvas, grouped as the core groups
// them. It owns no tool logic: it shows the window model's tool list, highlights the active tool
// and hands every click (with its count) to the window model; a "place" tool dragged out of it
// carries the canvas's private tool type, so only the canvas takes the drop.
#include "Bridge/CoreEngine.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class QLabel;
class QMimeData;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace PaletteRules {
// The groups shown, in order: the diagram's own tools (no title), "공통" and "그리기"; tools of
// other groups are left out and empty groups dropped.
QList<std::pair<QString, QList<CoreEngine::Tool>>> groups(const QList<CoreEngine::Tool>& palette);
// The hover help of a tool row.
QString tip(const CoreEngine::Tool& tool);
} // namespace PaletteRules

// One tool row: its click counts (a single click on release, a second press at once) and, for
// a "place" tool, a drag once the pointer has moved more than 4 pixels (|dx| + |dy|).
class PaletteRow : public QWidget {
  Q_OBJECT
public:
  PaletteRow(CoreEngine::Tool tool, std::function<void(int)> click, QWidget* parent = nullptr);
  void setShown(bool on, bool sticky, bool collapsed);
  const CoreEngine::Tool& tool() const { return tool_; }
  // Whether the row shows its tool as the active one, and as kept.
  bool on() const { return on_; }
  bool kept() const { return on_ && sticky_; }
  QSize sizeHint() const override;
  // What a dragged tool carries: the canvas's private tool type holding the tool id.
  static QMimeData* mimeFor(const QString& tool);
  // Runs the drag of a "place" tool (a QDrag by default); takes the data.
  std::function<void(QMimeData*)> drag;

protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

private:
  CoreEngine::Tool tool_;
  std::function<void(int)> click_;
  std::optional<std::pair<QPoint, int>> down_;
  bool dragged_ = false;
  bool on_ = false;
  bool sticky_ = false;
  bool collapsed_ = false;
};

class NotationPalette : public QWidget {
  Q_OBJECT
public:
  explicit NotationPalette(AppModel& model, QWidget* parent = nullptr);

  static constexpr int collapsedWidth = 40;
  static constexpr int expandedWidth = 158;
  static inline const char* collapsedKey = "kestrova.palette.collapsed";

  bool collapsed() const { return collapsed_; }
  void setCollapsed(bool value);
  // Whether the palette belongs on screen: the window edits and the list is not empty.
  bool wanted() const;
  PaletteRow* row(const QString& identity) const;
  QSize sizeHint() const override;

signals:
  void wantedChanged();

private:
  void rebuild();
  void refreshRows();
  void load();

  QPointer<AppModel> model_;
  bool collapsed_ = false;
  QLabel* title_ = nullptr;
  QToolButton* collapse_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QList<PaletteRow*> shown_;
};

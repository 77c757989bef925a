#pragma once
// The diagram canvas: one prepared scene of the window's current diagram, drawn from a cached
// layer with the selection, handles, lines, other members and tool feedback painted live over it.
// It never changes the model: selections, edits, menu queries and tool input leave through the
// callbacks its host sets (CanvasCallbacks), and the host answers with a new scene on a new canvas.
#include "Bridge/CoreScene.h"
#include "Bridge/JSONValue.h"
#include "Canvas/CanvasDrag.h"
#include "Canvas/CanvasViewport.h"
#include "Canvas/DiagramState.h"

#include <QHash>
#include <QMap>
#include <QMarginsF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PreparedScene;
class QLineEdit;
class QMenu;
class RenameField;
class SceneLayer;
struct SceneShape;

// What the canvas reports to its host. An absent callback means the input has no effect.
struct CanvasCallbacks {
  std::function<void(const DiagramState&)> onChange;
  std::function<void(const std::optional<QString>&)> onPick;
  std::function<void(const QStringList&)> onChoose;
  std::function<void()> onDelete;
  // verb, shape ids, scene point for pastes
  std::function<void(const QString&, const QStringList&, const std::optional<QPointF>&)> onClipboard;
  std::function<void(const QString&)> onRename;
  std::function<void(const QString&, QPointF)> onInline;
  // The core's menu data of a shape; none when it has none (or did not answer in time).
  std::function<std::optional<JSONValue::Object>(const QString&)> shapeMenu;
  // shape id ("" for none), action name, arguments
  std::function<void(const QString&, const QString&, const JSONValue::Object&)> onShapeAction;
  std::function<void(const QString&)> onNewColumn;
  std::function<void(const QString&)> onInspect;
  std::function<void(const QString&)> onSpec;
  std::function<void(const QString&, QPointF)> onInsert; // element kind, scene point
  std::function<void(const ToolEvent&)> onTool;
  std::function<void(const std::optional<QPointF>&)> onPointer;
  std::function<void(const QString&, const nlohmann::json&)> onPreview; // op, argument list
  std::function<void(const QString&, const nlohmann::json&)> onCommit;
  // line id, bend index → the core's proposals; none when it has none (or did not answer in time)
  std::function<std::optional<CoreScene::LineMenu>(const QString&, std::optional<qint64>)> lineMenu;
};

class DiagramCanvas : public QWidget {
  Q_OBJECT
public:
  using Line = CoreScene::Line;

  explicit DiagramCanvas(std::shared_ptr<const PreparedScene> scene, QWidget* parent = nullptr);
  ~DiagramCanvas() override;

  static const QSet<QString>& c4Elements();

  CanvasCallbacks callbacks;
  bool editable = false;
  bool canPaste = false;
  // Model: the geometry of the scene's connectors and the scene of an edit being dragged.
  QMap<QString, Line> lines;
  void setPreview(std::shared_ptr<const PreparedScene> preview);
  // Takes over the drawn layer of the canvas this one replaces when this canvas's scene is a
  // change merged from that canvas's scene (same box and paper): only what changed is painted
  // again. Otherwise nothing happens and the first paint draws everything.
  void adoptLayer(DiagramCanvas& before);
  const std::shared_ptr<const PreparedScene>& preview() const { return preview_; }
  // Model: viewport and multi-selection to take over at the first layout instead of fitting.
  std::optional<DiagramState> preset;
  QStringList presetChosen;

  const PreparedScene& scene() const { return *scene_; }
  const DiagramState& state() const { return state_; }
  const QStringList& chosen() const { return chosen_; }
  // chosen when it holds two or more, else the selected shape, else nothing.
  QStringList selection() const;
  std::optional<QPointF> pointerAt() const { return pointerAt_; }
  const std::optional<ToolMode>& toolMode() const { return toolMode_; }
  void setToolMode(std::optional<ToolMode> mode);
  void setPeers(QList<Peer> peers);
  const QList<Peer>& peers() const { return peers_; }
  // The part of the window's content not covered by floating panels (content coordinates).
  void setFree(const QRectF& free);
  QMarginsF obscured() const { return obscured_; }
  void setObscured(const QMarginsF& insets);

  // Viewport and selection.
  struct Change {
    std::optional<double> scale, tx, ty;
    std::optional<std::optional<QString>> selected; // present and empty clears
  };
  void set(const Change& change);
  void select(const std::optional<QString>& id);
  void choose(const std::optional<QString>& id, bool adding);
  QRectF seen() const;
  Viewport viewport() const { return {state_.scale, state_.tx, state_.ty}; }
  QRectF toView(const QRectF& sceneRect) const;
  QPointF toView(QPointF scenePoint) const;
  QPointF toScene(QPointF viewPoint) const;
  void fit();
  void actualSize();
  void zoom(double factor, QPointF about);
  void reveal(const QString& id, bool go);
  void measureGlass();
  void publish(bool now);
  bool fitted() const { return fitted_; }

  // Hit testing, in view coordinates.
  const SceneShape* shapeAt(QPointF p) const;
  std::optional<QString> lineAt(QPointF p) const;
  const SceneShape* shapeById(const QString& id) const;

  // Rename field and inline popover.
  void beginRename(const QString& shape, const QString& text, std::optional<QRectF> at,
                   std::function<void(const QString&)> commit);
  void endRename();
  bool renaming() const { return bool(renaming_); }
  QLineEdit* renameField() const;
  void showInline(QWidget* content, const QRectF& sceneRect);
  void closeInline();
  QWidget* inlinePopover() const { return popover_; }

  // Edit and stacking-order actions, and their enablement ("delete", "cut", "copy", "paste",
  // "duplicate", "bringToFront", "bringForward", "sendBackward", "sendToBack").
  void deleteSelection();
  void clipboard(const QString& verb);
  void order(const QString& how, const QStringList& ids);
  bool canPerform(const QString& action) const;

  // The context menu for a view point: a new menu the caller owns.
  QMenu* menuFor(QPointF p);
  QMenu* lineMenuFor(const SceneShape& line, QPointF p);

  // The private MIME type of a palette tool drag; its data is the tool's id as UTF-8.
  static QString toolMimeType();
  static inline const QString toolPrefix = QStringLiteral("kestrova-tool:");

  // Drop the cached scene layer and redraw, as a settled zoom does.
  void settleZoom();
  bool zoomSettling() const { return settle_.isActive(); }

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragMoveEvent(QDragMoveEvent*) override;
  void dropEvent(QDropEvent*) override;
  bool event(QEvent*) override;

private:
  friend class RenameField;
  friend class CanvasAccessible;

  void layoutCanvas();
  void press(QPointF p, int clicks, Qt::KeyboardModifiers mods);
  void dragStep(QPointF p, Qt::KeyboardModifiers mods);
  void release(QPointF p, Qt::KeyboardModifiers mods);
  // The shape ids a connecting tool offers at a view point: the shape hit there, then the boxes
  // under it from the top down. Empty on empty canvas.
  QStringList connectEnds(QPointF p) const;
  bool armHandles(QPointF p, int clicks);
  bool key(QKeyEvent* e);
  bool optionShiftKey(int key);
  void finishRename(bool cancelled);
  std::optional<QString> droppedTool(const class QMimeData* mime) const;
  void updateCursor(QPointF p);

  void drawOverlays(QPainter& p);
  void drawSelection(QPainter& p);
  void drawPeers(QPainter& p);
  void drawToolFeedback(QPainter& p);

  std::shared_ptr<const PreparedScene> scene_;
  std::shared_ptr<const PreparedScene> preview_;
  QSet<qint64> previewSkip_;
  std::unique_ptr<SceneLayer> layer_;
  QHash<QString, int> index_; // the first shape position of each id
  DiagramState state_;
  QStringList chosen_;
  std::optional<ToolMode> toolMode_;
  QList<Peer> peers_;
  QRectF free_;
  QMarginsF obscured_;

  std::optional<QPointF> pointerAt_; // scene
  std::optional<QPointF> pointer_;   // view, while a tool needs it
  std::optional<QPointF> areaFrom_, areaTo_;
  QList<QPointF> stroke_;    // view
  QList<QPointF> penPoints_; // scene

  std::optional<Drag> drag_;
  // The shape a press of a connecting tool offered as an end: a drag from it that is released
  // over another shape offers that one too, so a drag from table to table joins them.
  std::optional<QString> connecting_;
  QPointF dragStart_, dragLast_;
  bool dragged_ = false;
  std::optional<CanvasEdit> lastEdit_;

  bool fitted_ = false;
  std::optional<Viewport> fittedAt_;
  struct Reveal {
    QString id;
    bool go = false;
  };
  std::optional<Reveal> pendingReveal_;
  struct PendingRename {
    QString shape, text;
    std::function<void(const QString&)> commit;
  };
  std::optional<PendingRename> pendingRename_;
  struct Renaming {
    QPointer<RenameField> field;
    QString shape;
    std::function<void(const QString&)> commit;
  };
  std::optional<Renaming> renaming_;
  QPointer<QWidget> popover_;

  bool publishPending_ = false;
  QTimer publishTimer_;
  QTimer settle_; // a zoom settles when this fires
};

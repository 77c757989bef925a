/*
 * Holds the state of the canvas widget over one prepared scene: viewport, selection, preview and
 * the rendered layer. Changes of the viewport or the selected shape pass through set, which
 * recounts the visible shapes, asks for a repaint and reports through publish. The first layout
 * with a real size restores the preset view or fits the scene, and then carries out a reveal or
 * rename that had to wait for it.
 */
#include "Canvas/DiagramCanvas.h"

#include "Canvas/CanvasAccessible.h"
#include "Canvas/SceneLayer.h"

#include "KestrovaRender/PreparedScene.h"

#include <QAccessible>
#include <QResizeEvent>

namespace {

// A zoom counts as settled once no zoom step came for this long; then the layer is rendered anew.
constexpr int settleMs = 120;

} // namespace

DiagramCanvas::DiagramCanvas(std::shared_ptr<const PreparedScene> scene, QWidget* parent)
    : QWidget(parent), scene_(std::move(scene)), layer_(std::make_unique<SceneLayer>(*scene_)) {
  Q_ASSERT(scene_);
  CanvasAccessible::install();
  for (int i = 0; i < int(scene_->shapes.size()); ++i) {
    const QString& id = scene_->shapes[size_t(i)].id;
    // With a repeated id the first shape keeps the entry.
    if (!index_.contains(id)) index_.insert(id, i);
  }
  state_.shapes = std::int64_t(scene_->shapes.size());
  setObjectName(QStringLiteral("diagram.canvas"));
  setAccessibleName(scene_->name);
  // Qt no longer clears the background, so painting has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAcceptDrops(true);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  publishTimer_.setSingleShot(true);
  publishTimer_.setInterval(100);
  // An immediate publish may have delivered the state already.
  connect(&publishTimer_, &QTimer::timeout, this, [this] {
    if (!publishPending_) return;
    publish(true);
  });
  settle_.setSingleShot(true);
  settle_.setInterval(settleMs);
  connect(&settle_, &QTimer::timeout, this, [this] { update(); });
}

DiagramCanvas::~DiagramCanvas() {
  if (popover_) popover_->deleteLater();
}

const QSet<QString>& DiagramCanvas::c4Elements() {
  static const QSet<QString> set = {QStringLiteral("C4modelPerson"),         QStringLiteral("C4modelSoftwareSystem"),
                                    QStringLiteral("C4modelContainer"),      QStringLiteral("C4modelComponent"),
                                    QStringLiteral("C4modelGroup"),          QStringLiteral("C4modelDeploymentNode"),
                                    QStringLiteral("C4modelInfrastructureNode")};
  return set;
}

// The pointer leads into scene_ and is valid no longer than that scene; an unknown id gives null.
const SceneShape* DiagramCanvas::shapeById(const QString& id) const {
  const auto it = index_.constFind(id);
  return it == index_.constEnd() ? nullptr : &scene_->shapes[size_t(*it)];
}

// chosen_ counts only from two shapes on; below that state_.selected decides, so a single
// selection is found even if chosen_ is empty.
QStringList DiagramCanvas::selection() const {
  if (chosen_.size() >= 2) return chosen_;
  if (state_.selected) return {*state_.selected};
  return {};
}

void DiagramCanvas::setPreview(std::shared_ptr<const PreparedScene> preview) {
  preview_ = std::move(preview);
  // Finds the owners in the base scene of what the preview hides; without a preview or hidden ids
  // the set becomes empty again.
  previewSkip_ = preview_ && !preview_->hide.isEmpty() ? scene_->owners(preview_->hide) : QSet<qint64>();
  update();
}

// Reuses the previous canvas's rendering instead of starting anew. This holds only if this scene
// was derived from exactly that generation and box and paper are equal; otherwise each canvas
// keeps its own layer.
void DiagramCanvas::adoptLayer(DiagramCanvas& before) {
  const PreparedScene& old = *before.scene_;
  if (&before == this || scene_->base.isEmpty() || scene_->base != old.generation || scene_->box != old.box ||
      scene_->paper != old.paper)
    return;
  // The old canvas receives a fresh layer, so its layer_ is never null if it paints again.
  layer_ = std::exchange(before.layer_, std::make_unique<SceneLayer>(old));
  layer_->rebase(*scene_, scene_->changedAreas);
}

void DiagramCanvas::setToolMode(std::optional<ToolMode> mode) {
  if (mode == toolMode_) return;
  toolMode_ = std::move(mode);
  setCursor(toolMode_ ? Qt::CrossCursor : Qt::ArrowCursor);
  // Drops the input collected for a tool that the new mode no longer uses.
  if (!toolMode_ || !toolMode_->first) pointer_.reset();
  if (!toolMode_ || !toolMode_->multi) penPoints_.clear();
  update();
}

void DiagramCanvas::setPeers(QList<Peer> peers) {
  if (peers == peers_) return;
  peers_ = std::move(peers);
  update();
}

void DiagramCanvas::setFree(const QRectF& free) {
  if (free == free_) return;
  free_ = free;
  measureGlass();
}

QRectF DiagramCanvas::toView(const QRectF& r) const { return CanvasViewport::toView(r, viewport(), scene_->box); }
QPointF DiagramCanvas::toView(QPointF p) const { return CanvasViewport::toView(p, viewport(), scene_->box); }
QPointF DiagramCanvas::toScene(QPointF p) const { return CanvasViewport::toScene(p, viewport(), scene_->box); }

QRectF DiagramCanvas::seen() const { return CanvasViewport::seen(QRectF(rect()), obscured_); }

// Applies the fields that are given and leaves the rest. The selection is optional twice over: an
// absent outer value keeps it, while a present but empty inner value clears it.
void DiagramCanvas::set(const Change& change) {
  const double oldScale = state_.scale;
  if (change.scale) state_.scale = *change.scale;
  if (change.tx) state_.tx = *change.tx;
  if (change.ty) state_.ty = *change.ty;
  if (change.selected) state_.selected = *change.selected;
  const QRectF view = seen();
  std::int64_t visible = 0;
  for (const SceneShape& s : scene_->shapes)
    if (toView(s.frame).normalized().intersects(view)) ++visible;
  state_.visible = visible;
  // A new scale shows the old layer scaled until the zoom settles.
  if (state_.scale != oldScale) settle_.start();
  update();
  // A selection change is reported at once; pure panning and zooming is gathered by the timer.
  publish(bool(change.selected));
}

// Delayed reports share one timer that is not restarted, so continuous scrolling still reports
// about every 100 ms. An immediate report cancels the waiting one, because it carries the same
// state.
void DiagramCanvas::publish(bool now) {
  if (now) {
    publishPending_ = false;
    publishTimer_.stop();
    if (callbacks.onChange) callbacks.onChange(state_);
    QAccessibleEvent changed(this, QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&changed);
    return;
  }
  if (publishPending_) return;
  publishPending_ = true;
  publishTimer_.start();
}

void DiagramCanvas::select(const std::optional<QString>& id) {
  if (id) {
    // Selecting a member of a group keeps the group.
    if (!chosen_.contains(*id)) chosen_ = QStringList{*id};
  } else {
    chosen_.clear();
  }
  set({.selected = id});
}

// Adding toggles: with A and B chosen, adding B leaves A, which becomes the selected shape.
// Listeners hear onChoose first, then onChange from select, then onPick.
void DiagramCanvas::choose(const std::optional<QString>& id, bool adding) {
  if (!id) {
    chosen_.clear();
  } else if (adding) {
    if (chosen_.contains(*id)) chosen_.removeAll(*id);
    else chosen_.append(*id);
  } else {
    chosen_ = QStringList{*id};
  }
  if (callbacks.onChoose) callbacks.onChoose(chosen_);
  select(adding ? (chosen_.isEmpty() ? std::nullopt : std::optional(chosen_.last())) : id);
  if (callbacks.onPick) callbacks.onPick(state_.selected);
}

void DiagramCanvas::fit() {
  const Viewport v = CanvasViewport::fit(seen(), scene_->box, !scene_->shapes.empty());
  set({.scale = v.scale, .tx = v.tx, .ty = v.ty});
  // Lets setObscured tell whether the view is still the fitted one.
  fittedAt_ = viewport();
}

void DiagramCanvas::zoom(double factor, QPointF about) {
  const Viewport v = CanvasViewport::zoomAbout(viewport(), factor, about);
  if (v == viewport()) return;
  set({.scale = v.scale, .tx = v.tx, .ty = v.ty});
}

void DiagramCanvas::actualSize() {
  if (state_.scale > 0) zoom(1 / state_.scale, seen().center());
}

// Before the first layout the request is stored, a later one replacing an earlier. Afterwards go
// forces centring; otherwise the view moves just for a shape that is out of sight and not a
// connector.
void DiagramCanvas::reveal(const QString& id, bool go) {
  const SceneShape* shape = shapeById(id);
  if (!shape) return;
  if (width() <= 0 || height() <= 0 || !fitted_) {
    pendingReveal_ = Reveal{id, go};
    return;
  }
  const QRectF view = seen();
  if (go || (!shape->isConnector && !toView(shape->frame).normalized().intersects(view))) {
    // Zooms in to at least actual size but not out: 0.4 becomes 1, and 2 stays 2.
    const double s = std::max(1.0, state_.scale);
    const QRectF& box = scene_->box;
    const QPointF mid = shape->frame.center();
    set({.scale = s,
         .tx = view.center().x() - (mid.x() - box.left()) * s,
         .ty = view.center().y() - (mid.y() - box.top()) * s,
         .selected = std::optional<QString>(id)});
    return;
  }
  if (!chosen_.contains(id)) chosen_ = QStringList{id};
  set({.selected = std::optional<QString>(id)});
}

// free_ is in window coordinates, so the canvas is mapped there too. A canvas starting at 0 with
// free_ starting at 220 has 220 covered on the left; an edge inside free_ counts as 0.
void DiagramCanvas::measureGlass() {
  if (free_.width() <= 0 || free_.height() <= 0 || !window()) return;
  const QWidget* content = window();
  const QRectF r(mapTo(content, QPoint(0, 0)), QSizeF(size()));
  setObscured(QMarginsF(std::max(0.0, free_.left() - r.left()), std::max(0.0, free_.top() - r.top()),
                        std::max(0.0, r.right() - free_.right()), std::max(0.0, r.bottom() - free_.bottom())));
}

void DiagramCanvas::setObscured(const QMarginsF& insets) {
  const QMarginsF old = obscured_;
  if (old == insets) return;
  obscured_ = insets;
  if (!fitted_) return;
  // The first insets refit a view that is still exactly as fitted. Later ones shift it with the
  // top-left corner of the uncovered area: a left inset going from 200 to 260 adds 60 to tx.
  if (old.isNull()) {
    if (fittedAt_ && *fittedAt_ == viewport()) fit();
  } else if (old.left() != insets.left() || old.top() != insets.top()) {
    set({.tx = state_.tx + insets.left() - old.left(), .ty = state_.ty + insets.top() - old.top()});
  }
}

void DiagramCanvas::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutCanvas();
}

void DiagramCanvas::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  layoutCanvas();
}

void DiagramCanvas::layoutCanvas() {
  // Must precede the first fit, which centres the scene in the uncovered area.
  measureGlass();
  if (fitted_ || width() <= 0 || height() <= 0) return;
  // Set before the steps below, since reveal would otherwise store its request again.
  fitted_ = true;
  if (preset) {
    const DiagramState taken = *preset;
    preset.reset();
    // Chosen ids that this scene no longer has are dropped; if none remain, the preset's selected
    // shape stands in when it exists.
    QStringList kept;
    for (const QString& id : presetChosen)
      if (shapeById(id)) kept << id;
    if (kept.isEmpty() && taken.selected && shapeById(*taken.selected)) kept << *taken.selected;
    chosen_ = kept;
    presetChosen.clear();
    set({.scale = taken.scale, .tx = taken.tx, .ty = taken.ty, .selected = taken.selected});
  } else {
    fit();
  }
  if (pendingReveal_) {
    const Reveal r = *pendingReveal_;
    // Cleared before the call, so the request runs once.
    pendingReveal_.reset();
    reveal(r.id, r.go);
  }
  if (pendingRename_) {
    PendingRename r = std::move(*pendingRename_);
    pendingRename_.reset();
    beginRename(r.shape, r.text, std::nullopt, std::move(r.commit));
  }
}

// Does the settle timer's repaint now and stops the timer, so that it does not follow a second
// time.
void DiagramCanvas::settleZoom() {
  settle_.stop();
  update();
}

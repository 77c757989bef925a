// The rename field, the inline popover and palette tool drops.
#include "Canvas/DiagramCanvas.h"
#include "Canvas/RenameField.h"

#include "KestrovaRender/PreparedScene.h"

#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QScreen>
#include <QVBoxLayout>

// Lays a text field over a shape, shows a popover beside a scene area and accepts tools dropped
// from the palette. A rename runs from here through the field's signals to finishRename, which
// hands the trimmed text to `commit`; endRename is the one teardown, also used to drop an open
// field before a new one is made. Until the canvas is fitted and has a width, the request is only
// stored in `pendingRename_`, without its `at` rectangle. Drag and drop handlers share
// droppedTool, so a drop is judged by the same test as the drag before it.
void DiagramCanvas::beginRename(const QString& shape, const QString& text, std::optional<QRectF> at,
                                std::function<void(const QString&)> commit) {
  if (!fitted_ || width() <= 0) {
    pendingRename_ = PendingRename{shape, text, std::move(commit)};
    return;
  }
  const SceneShape* s = shapeById(shape);
  if (!s) return;
  endRename();
  const QRectF r = toView(at ? *at : s->frame).normalized();
  auto* field = new RenameField(this);
  // At least 180 wide and never above the canvas: a shape 120 wide with its top at 1 gets a field
  // at y 0, 180 wide.
  field->setGeometry(QRectF(r.left(), std::max(0.0, r.top() - 2), std::max(180.0, r.width()), 24).toRect());
  QFont font = field->font();
  font.setPointSizeF(13);
  field->setFont(font);
  field->setText(text);
  renaming_ = Renaming{field, shape, std::move(commit)};
  // A closed field lives on until its deferred deletion, so a late signal from it must not end a
  // newer rename.
  connect(field, &RenameField::finished, this, [this, field] {
    if (renaming_ && renaming_->field == field) finishRename(false);
  });
  connect(field, &RenameField::cancelled, this, [this, field] {
    if (renaming_ && renaming_->field == field) finishRename(true);
  });
  field->show();
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
}

QLineEdit* DiagramCanvas::renameField() const { return renaming_ ? renaming_->field.data() : nullptr; }

void DiagramCanvas::finishRename(bool cancelled) {
  // Text and callback are taken out before endRename() resets `renaming_`. The commit runs last,
  // when no rename is open, so it may begin another one. `renaming_` must be set on entry.
  const QString text = renaming_->field ? renaming_->field->text().trimmed() : QString();
  const auto commit = renaming_->commit;
  endRename();
  if (!cancelled && !text.isEmpty() && commit) commit(text);
}

void DiagramCanvas::endRename() {
  if (!renaming_) return;
  QPointer<RenameField> field = renaming_->field;
  renaming_.reset(); // cleared first: the focus change of the removal finds no open field
  if (!field) return;
  // The focus comes back to the canvas unless the user has already put it elsewhere.
  const QWidget* focus = QApplication::focusWidget();
  // Decided before hide(), which itself takes the focus off the field.
  const bool reclaim = !focus || focus == field;
  field->hide();
  // Deletion is deferred because this can run inside a signal the field is still emitting.
  field->deleteLater();
  if (reclaim) setFocus(Qt::OtherFocusReason);
}

void DiagramCanvas::showInline(QWidget* content, const QRectF& sceneRect) {
  closeInline();
  auto* frame = new QFrame(this, Qt::Popup);
  frame->setObjectName(QStringLiteral("diagram.inline"));
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(8, 8, 8, 8);
  content->setParent(frame);
  layout->addWidget(content);
  popover_ = frame;

  QRectF anchor = toView(sceneRect).normalized() & QRectF(rect()).adjusted(-1, -1, 1, 1);
  // An area scrolled out of view leaves an empty intersection; the popover then hangs from the
  // middle of the canvas.
  if (anchor.isEmpty()) anchor = QRectF(QPointF(width() / 2.0, height() / 2.0), QSizeF(1, 1));
  // The size is needed now, as both the centring and the screen limits below use it.
  frame->adjustSize();
  // Below the anchor, centred on it, kept on the screen.
  QPoint at = mapToGlobal(QPointF(anchor.center().x() - frame->width() / 2.0, anchor.bottom() + 4).toPoint());
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // The inner max keeps the clamp's bounds in order when the frame is wider than the screen; the
    // left edge then wins.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - frame->width())));
    if (at.y() + frame->height() > area.bottom())
      at.setY(mapToGlobal(QPointF(0, anchor.top() - 4 - frame->height()).toPoint()).y());
  }
  frame->move(at);
  frame->show();
}

void DiagramCanvas::closeInline() {
  // Closing also deletes the frame, and the content parented to it goes along.
  if (popover_) popover_->close();
  popover_.clear();
  setFocus(Qt::OtherFocusReason);
}

QString DiagramCanvas::toolMimeType() { return QStringLiteral("application/x-kestrova-tool"); }

// The dedicated format wins over plain text, which counts only when it starts with `toolPrefix`;
// the rest is the tool's name.
std::optional<QString> DiagramCanvas::droppedTool(const QMimeData* mime) const {
  if (!mime) return std::nullopt;
  if (mime->hasFormat(toolMimeType())) return QString::fromUtf8(mime->data(toolMimeType()));
  if (!mime->hasText()) return std::nullopt;
  const QString text = mime->text();
  if (!text.startsWith(toolPrefix)) return std::nullopt;
  return text.mid(toolPrefix.size());
}

void DiagramCanvas::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void DiagramCanvas::dragMoveEvent(QDragMoveEvent* e) {
  if (editable && droppedTool(e->mimeData())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->ignore();
  }
}

void DiagramCanvas::dropEvent(QDropEvent* e) {
  const auto tool = droppedTool(e->mimeData());
  if (!editable || !tool) {
    e->ignore();
    return;
  }
  e->setDropAction(Qt::CopyAction);
  e->accept();
  if (callbacks.onTool) callbacks.onTool(ToolEvent{.kind = ToolEvent::Drop, .point = toScene(e->position()), .tool = *tool});
}

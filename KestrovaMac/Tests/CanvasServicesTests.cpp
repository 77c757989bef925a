// The canvas's rename field, palette drops and accessibility elements over the real core's scene.
#include "CanvasTestSupport.h"

#include "Canvas/CanvasAccessible.h"
#include "Canvas/RenameField.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

using namespace CanvasTest;

namespace {

using CanvasServices = Fixture;

} // namespace

// Every commit lands in committed, so its length tells whether a step committed and its last entry
// what was sent. After the first step that length is 1, and the blank names and Escape must leave
// it there.
TEST_F(CanvasServices, TheRenameFieldCommitsTrimmedNamesOnly) {
  const SceneShape* customer = byLabel(*scene_, "customer", "DBTable");
  std::vector<QString> committed;
  // Starts a new rename of the same shape and asks the canvas for its field again, so no step
  // works on the pointer of an earlier rename. It uses EXPECT because an ASSERT can't stand in a
  // lambda that returns a value.
  const auto open = [&] {
    canvas_->beginRename(customer->id, "customer", std::nullopt, [&](const QString& name) { committed.push_back(name); });
    auto* field = qobject_cast<RenameField*>(canvas_->renameField());
    EXPECT_NE(field, nullptr);
    return field;
  };

  auto* field = open();
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), "customer");
  EXPECT_EQ(field->width(), 180); // narrower shapes still get a usable field
  field->setText("  client  ");
  key(field, Qt::Key_Return);
  EXPECT_EQ(committed, std::vector<QString>{"client"});
  EXPECT_FALSE(canvas_->renaming());
  EXPECT_TRUE(canvas_->hasFocus());

  struct Case {
    const char* name;
    const char* text;
  };
  // Both texts are empty once trimmed. Return then adds nothing, so "client" from above stays the
  // sole entry.
  for (const Case& c : {Case{"empty", ""}, Case{"blank", "   \t "}}) {
    SCOPED_TRACE(c.name);
    field = open();
    field->setText(QString::fromUtf8(c.text));
    key(field, Qt::Key_Return);
    EXPECT_EQ(committed.size(), 1u);
  }

  // Escape closes the field although its text was changed, and the change is not reported. Focus
  // goes back to the canvas as it does after Return.
  field = open();
  field->setText("changed");
  key(field, Qt::Key_Escape);
  EXPECT_EQ(committed.size(), 1u);
  EXPECT_FALSE(canvas_->renaming());
  EXPECT_TRUE(canvas_->hasFocus());

  // Focus moving to another control commits and leaves the focus there.
  QLineEdit elsewhere(canvas_.get());
  // The canvas is already on screen, and a child made after that stays hidden until it is shown. A
  // hidden widget can't take the focus, so without this the field would not lose it.
  elsewhere.show();
  field = open();
  field->setText("orders");
  elsewhere.setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(committed.back(), "orders");
  EXPECT_TRUE(elsewhere.hasFocus());

  // Another window (or a popup) coming forward leaves the field open: the name is finished when
  // the window is back.
  for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
    // The event is made by hand and carries nothing but its reason; the real focus stays where it
    // is, which is why Return still reaches the field afterwards.
    field = open();
    field->setText("invoices");
    QFocusEvent away(QEvent::FocusOut, reason);
    QApplication::sendEvent(field, &away);
    EXPECT_TRUE(canvas_->renaming()) << reason;
    EXPECT_NE(committed.back(), "invoices");
    key(field, Qt::Key_Return);
    EXPECT_EQ(committed.back(), "invoices");
    // Takes "invoices" off again so that the last entry is "orders" when the second reason is
    // tried. Left in, it would make the check that nothing was committed yet fail in that round.
    committed.pop_back();
  }

  // Return while a syllable is being composed commits the syllable first.
  field = open();
  field->setText("고객");
  // The first argument is preedit text, which a line edit shows but doesn't count in text(). The
  // field's text is still "고객" here, and the composed syllable has to be added to it before the
  // name is sent.
  QInputMethodEvent composing("님", {});
  QApplication::sendEvent(field, &composing);
  key(field, Qt::Key_Return);
  EXPECT_EQ(committed.back(), QString::fromUtf8("고객님"));

  // Asked for before the first layout, it opens once the canvas has its size.
  auto fresh = std::make_unique<DiagramCanvas>(scene_);
  // This canvas is not made by the fixture: it has been neither sized nor shown, so the request
  // has to wait. The scene is shared with the first canvas, which keeps customer valid for both.
  fresh->beginRename(customer->id, "x", QRectF(0, 0, 1, 1), [](const QString&) {});
  EXPECT_FALSE(fresh->renaming());
  fresh->resize(800, 600);
  fresh->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(fresh->renaming());
  EXPECT_EQ(fresh->renameField()->objectName(), "diagram.rename");
  // The left edge is compared with the shape's own frame, not with the rectangle given to
  // beginRename. Widget positions are whole pixels, hence the cut to int.
  EXPECT_EQ(fresh->renameField()->x(), int(fresh->toView(customer->frame).left()));
}

TEST_F(CanvasServices, PaletteToolsAreDroppedAsTextOrAsTheirOwnType) {
  const QPointF at(200, 150);
  // As the platform delivers a drag: it enters, and only an accepted one is dropped.
  const auto drop = [&](QMimeData* mime) {
    // Both events share the mime data, and a refused enter ends the attempt, so false can come
    // from either stage.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas_.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent e(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas_.get(), &e);
    return e.isAccepted();
  };
  QMimeData text;
  text.setText("kestrova-tool:table");
  EXPECT_TRUE(drop(&text));
  ASSERT_EQ(record_.tools.size(), 1u);
  EXPECT_EQ(record_.tools[0].kind, ToolEvent::Drop);
  EXPECT_EQ(record_.tools[0].tool, "table");
  // The drop is given in view coordinates and reported in scene coordinates, so the expected point
  // goes through the canvas's own mapping.
  EXPECT_EQ(record_.tools[0].point, canvas_->toScene(at));

  QMimeData own;
  own.setData(DiagramCanvas::toolMimeType(), "note");
  EXPECT_TRUE(drop(&own));
  EXPECT_EQ(record_.tools.back().tool, "note");

  QMimeData bare;
  bare.setText("kestrova-tool:");
  // The prefix alone is enough for the drop to be taken. The tool name is what follows it, here
  // nothing.
  EXPECT_TRUE(drop(&bare));
  EXPECT_EQ(record_.tools.back().tool, "");

  QMimeData other;
  other.setText("hello");
  EXPECT_FALSE(drop(&other));
  canvas_->editable = false;
  // The same data was taken at the start, so the refusal comes from editable alone. Three events
  // stay recorded: the table, the note and the one with the empty name.
  EXPECT_FALSE(drop(&text));
  EXPECT_EQ(record_.tools.size(), 3u);
}

TEST_F(CanvasServices, EveryShapeIsAnAccessibleElement) {
  QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(canvas_.get());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->role(), QAccessible::Grouping);
  EXPECT_EQ(canvas->text(QAccessible::Name), scene_->name);
  ASSERT_EQ(canvas->childCount(), int(scene_->shapes.size()));

  const SceneShape* customer = byLabel(*scene_, "customer", "DBTable");
  const SceneShape* fk = byLabel(*scene_, "fk_customer", "DBForeignKey");
  // Finds the element by its identifier, so the test doesn't depend on the order of the children.
  // The cast at the end gives both returns the same type, which a lambda without a declared return
  // type needs.
  const auto element = [&](const SceneShape* s) {
    for (int i = 0; i < canvas->childCount(); ++i)
      if (canvas->child(i)->text(accessibleIdentifier) == "ERDiagram." + s->id) return canvas->child(i);
    return static_cast<QAccessibleInterface*>(nullptr);
  };
  QAccessibleInterface* table = element(customer);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::Button);
  EXPECT_EQ(table->text(QAccessible::Name), "customer");
  EXPECT_EQ(table->text(QAccessible::Description), "DBTable");
  ASSERT_NE(element(fk), nullptr);
  EXPECT_EQ(element(fk)->role(), QAccessible::Grouping);

  EXPECT_FALSE(table->state().selected);
  // Pressing goes through the accessibility interface, without a mouse event. The selection must
  // show in the canvas's state and in the element fetched before the press.
  table->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(canvas_->state().selected, customer->id);
  EXPECT_TRUE(table->state().selected);
  EXPECT_TRUE(record_.picks.empty()); // the host learns of it through the published state
  EXPECT_FALSE(record_.changes.empty());

  const QRect r = table->rect();
  // Both rect() and childAt() use screen coordinates, so the centre can be passed on unchanged.
  // The pointers are compared: the canvas has to give the same interface object for the same
  // shape.
  EXPECT_EQ(canvas->childAt(r.center().x(), r.center().y()), table);
}

TEST_F(CanvasServices, TheInlinePopoverOpensBelowItsShapeOrAtTheCentre) {
  const SceneShape* customer = byLabel(*scene_, "customer", "DBTable");
  canvas_->showInline(new QLabel("form"), customer->frame);
  QWidget* popover = canvas_->inlinePopover();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
  const QRectF anchor = canvas_->toView(customer->frame);
  // A popup is a window of its own and its position is in screen coordinates. The lower edge of
  // the shape is therefore taken from scene to view and then to the screen.
  EXPECT_GE(popover->y(), canvas_->mapToGlobal(anchor.bottomLeft().toPoint()).y());

  // A new one replaces the old; a shape out of view gets it at the canvas's centre.
  QPointer<QWidget> old = popover;
  canvas_->showInline(new QLabel("form"), QRectF(1e6, 1e6, 10, 10));
  // Objects given to deleteLater are not freed by a plain processEvents call, so their events are
  // sent by name. The check after it accepts an old popover that is gone or just hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull() || !old->isVisible());
  popover = canvas_->inlinePopover();
  EXPECT_NEAR(popover->geometry().center().x(), canvas_->mapToGlobal(canvas_->rect().center()).x(), 8);
  canvas_->closeInline();
  EXPECT_EQ(canvas_->inlinePopover(), nullptr);
}

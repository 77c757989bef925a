/*
 * Connects Qt's events to the engine of the 3D view and shows the result in one of two ways.
 * Pointer handlers pass the position to the engine, mostly with the time from now(), and then call
 * wake so that the change gets drawn; keys go to the controller first. With a GL child, wake hands
 * over to it and this widget paints nothing. Without one, a timer asks for repaints, and
 * paintEvent steps the engine and draws outlines until tick reports rest. Both ways share one
 * engine and one clock, so the stage can drop from GL to the painter while running.
 */
#include "Space/SpaceStage.h"

#include "Space/SpaceCardArt.h"
#include "Space/SpaceController.h"
#include "Space/SpaceGlView.h"

#include "KestrovaSpace/GlSupport.h"

#include "KestrovaServer/Words.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>

SpaceStage::SpaceStage(SpaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), engine_(std::make_shared<SpaceEngine>()) {
  setObjectName(QStringLiteral("space.stage"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and the hover cursor would not
  // follow the pointer.
  setMouseTracking(true);
  // Qt no longer clears the widget before painting, so paintEvent must fill the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::OpenHandCursor);
  // Started before now() is handed out below, since an unstarted timer has no meaningful elapsed
  // time.
  clock_.start();
  frames_.setInterval(16);
  connect(&frames_, &QTimer::timeout, this, &SpaceStage::frame);
  // The controller reads the same clock as the input handlers and the frames, so their times can
  // be compared.
  controller_.clock = [this] { return now(); };
  if (KestrovaSpace::glAvailable()) {
    // The cards' and labels' pictures in the engine's current look; only GL draws them.
    SpaceEngine* e = engine_.get();
    // Captures a plain pointer because the engine owns this function: a shared pointer here would
    // form a cycle and keep the engine alive for good.
    e->cardArt = [e](const Space::Card& card, int rows, const QString& accent, std::optional<QSizeF> box, double density) {
      return SpaceCardArt::card(card, rows, {accent, e->glass, e->glass && e->dark()}, box, density);
    };
    e->labelArt = [](const QString& text, const QColor& color) { return SpaceCardArt::label(text, color); };
    gl_ = new SpaceGlView(engine_, [this] { return now(); }, this);
    gl_->setGeometry(rect());
    connect(gl_, &SpaceGlView::unavailable, this, [this] {
      gl_->hide();
      // The signal comes from this very widget, so it is deleted later, not inside its own call.
      // With gl_ cleared, the wake that follows starts the painter's timer.
      gl_->deleteLater();
      gl_ = nullptr;
      wake();
    });
  }
  controller_.attach(engine_);
  connect(&controller_, &SpaceController::sceneApplied, this, &SpaceStage::wake);
}

SpaceStage::~SpaceStage() = default;

QString SpaceStage::fallbackText() {
  return L(QStringLiteral("이 화면에서는 OpenGL 3.3 으로 그릴 수 없어 윤곽만 보입니다"));
}

// Seconds since the constructor started the clock, not the time of day.
double SpaceStage::now() const { return double(clock_.nsecsElapsed()) / 1e9; }

void SpaceStage::wake() {
  if (gl_) {
    gl_->wake();
    return;
  }
  if (!frames_.isActive()) {
    // Set only when the timer starts, so the first step is measured from the wake and not from the
    // last frame before the rest. While the timer runs, paintEvent keeps it up to date.
    last_ = now();
    frames_.start();
  }
  update();
}

// Only asks for a repaint. The step is taken in paintEvent, so requests that Qt merges become one
// longer step.
void SpaceStage::frame() { update(); }

void SpaceStage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The engine must know the new size before the next frame. The GL layer is in no layout, so it
  // is resized by hand.
  engine_->viewSize = size();
  if (gl_) gl_->setGeometry(rect());
  wake();
}

void SpaceStage::paintEvent(QPaintEvent*) {
  if (gl_) return; // the GL layer covers the stage
  // The scene steps as its frame is painted, as the GL view does: a click then picks what the
  // screen shows, never a step the screen has not shown yet. A frame after a pause moves as one
  // frame, not by the pause.
  const double t = now();
  // The step is capped at 0.1 s, so a gap of 2 s moves the scene by 0.1. When tick reports rest
  // the timer stops, but this frame is still painted and shows the final state.
  if (!engine_->tick(t, std::min(t - last_, 0.1))) frames_.stop();
  last_ = t;
  QPainter p(this);
  p.fillRect(rect(), engine_->background());
  p.setRenderHint(QPainter::Antialiasing);
  const SpaceEngine& e = *engine_;
  const bool dark = e.dark();
  const QColor ink = dark ? QColor(0xee, 0xf4, 0xf8) : QColor(0x1f, 0x27, 0x33);
  // The corners of a node's face (w × h about its centre, turned by its orientation).
  const auto corners = [&e](const SpaceEngine::Node& n, QPolygonF& out) {
    // Gives up at the first corner that has no place in the view; out is then incomplete, so
    // callers must skip the node on false.
    const float w = float(n.size.width()) / 2, h = float(n.size.height()) / 2;
    out.clear();
    for (const QVector3D c : {QVector3D(-w, -h, 0), QVector3D(w, -h, 0), QVector3D(w, h, 0), QVector3D(-w, h, 0)}) {
      const auto v = e.toView(n.position + n.orientation.rotatedVector(c));
      if (!v) return false;
      out << *v;
    }
    return true;
  };
  QPolygonF quad;
  // Floor plates lie in the horizontal plane.
  for (const auto& f : e.floors()) {
    if (!f->plate->shown()) continue;
    QPolygonF plate;
    bool ok = true;
    // The plate is laid out from its position alone, with w along x and d along z. One corner
    // without a place in the view drops the whole plate.
    for (const QVector3D c : {QVector3D(-f->w / 2, 0, -f->d / 2), QVector3D(f->w / 2, 0, -f->d / 2),
                              QVector3D(f->w / 2, 0, f->d / 2), QVector3D(-f->w / 2, 0, f->d / 2)}) {
      const auto v = e.toView(f->plate->position + c);
      if (!v) ok = false;
      else plate << *v;
    }
    if (!ok) continue;
    QColor fill = f->plate->color;
    fill.setAlphaF(f->plate->opacity);
    p.setBrush(fill);
    p.setPen(QPen(QColor(125, 143, 168), 1));
    p.drawPolygon(plate);
  }
  for (SpaceLineSet* set : engine_->lineSets()) {
    if (!set->enabled()) continue;
    QColor c = set->color();
    c.setAlphaF(set->opacity());
    // The painter draws the bare segments with the pen at the set's point width, so this path
    // needs no quads and never calls update.
    p.setPen(QPen(c, double(set->pixels)));
    // A segment with either end outside what toView can place is left out, not clipped.
    for (const auto& [a, b] : set->segments()) {
      const auto va = e.toView(a), vb = e.toView(b);
      if (va && vb) p.drawLine(*va, *vb);
    }
  }
  // Cards far to near, so that nearer ones cover farther ones.
  std::vector<const SpaceEngine::Card*> cards;
  for (const auto& [key, card] : e.cards())
    if (card.node->shown()) cards.push_back(&card);
  // A larger projected z is farther away, so sorting it downwards paints the nearest card last.
  // Only the centre counts, not the corners.
  std::sort(cards.begin(), cards.end(), [&e](const SpaceEngine::Card* a, const SpaceEngine::Card* b) {
    return e.project(a->node->position).z() > e.project(b->node->position).z();
  });
  for (const SpaceEngine::Card* card : cards) {
    if (!corners(*card->node, quad)) continue;
    const QColor accent = Space::accent(card->role).value_or(QColor(74, 143, 217));
    QColor body = dark ? QColor(0x2a, 0x30, 0x38) : QColor(Qt::white);
    body.setAlphaF(card->node->opacity);
    p.setBrush(body);
    p.setPen(QPen(accent, 2));
    p.drawPolygon(quad);
    const QRectF box = quad.boundingRect();
    // A card that looks small or is seen nearly edge-on keeps its outline but loses its title,
    // which would not fit.
    if (box.width() > 30 && box.height() > 12) {
      p.setPen(ink);
      p.drawText(box, Qt::AlignCenter, card->node->title);
    }
  }
  // Drawn after the cards, so the floor names stay readable on top of them. The index counts from
  // 0, the shown number from 1.
  for (const auto& f : e.floors()) {
    if (!f->label->shown() || !corners(*f->label, quad)) continue;
    p.setPen(ink);
    p.drawText(quad.boundingRect(), Qt::AlignCenter, QString::number(f->index + 1) + QStringLiteral(". ") + f->name);
  }
  p.setPen(dark ? QColor(0xa9, 0xb8, 0xc6) : QColor(0x6b, 0x74, 0x82));
  // At the top, clear of the hint and the window's pills at the foot.
  p.drawText(rect().adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop, fallbackText());
}

void SpaceStage::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  // Kept until the release, whose event does not say whether it ends a double click.
  clicks_ = 1;
  engine_->press(e->button(), e->position(), now());
  wake();
}

// Qt sends this in place of the second press, so it must press the engine too. A double click runs
// press, release, this, release, and the engine sees click counts 1 and then 2.
void SpaceStage::mouseDoubleClickEvent(QMouseEvent* e) {
  clicks_ = 2;
  engine_->press(e->button(), e->position(), now());
  wake();
}

void SpaceStage::mouseMoveEvent(QMouseEvent* e) {
  // During a drag the moves belong to the engine alone; hover is not asked and the cursor stays as
  // it is.
  if (engine_->dragging()) {
    engine_->drag(e->position());
    wake();
    return;
  }
  switch (engine_->hover(e->position())) {
  case SpaceEngine::Cursor::pointingHand: setCursor(Qt::PointingHandCursor); break;
  case SpaceEngine::Cursor::openHand: setCursor(Qt::OpenHandCursor); break;
  case SpaceEngine::Cursor::arrow: setCursor(Qt::ArrowCursor); break;
  }
}

void SpaceStage::mouseReleaseEvent(QMouseEvent* e) {
  engine_->release(e->button(), e->position(), clicks_, now());
  wake();
}

// The sign is turned round: a notch with an angle delta of 120 gives -40, a pixel delta of 15
// gives -15. If there is a pixel delta the angle is ignored, so the same movement is not counted
// twice.
void SpaceStage::wheelEvent(QWheelEvent* e) {
  // Precise deltas count as they are; a wheel notch (120) as 40.
  const float d = !e->pixelDelta().isNull() ? -float(e->pixelDelta().y()) : -float(e->angleDelta().y()) / 120.0f * 40.0f;
  engine_->wheel(d, e->position(), now());
  wake();
  e->accept();
}

void SpaceStage::keyPressEvent(QKeyEvent* e) {
  // Only a key the controller used wakes the view; others go on to QWidget, which lets the parent
  // have them.
  if (controller_.key(e->key(), e->modifiers())) {
    e->accept();
    wake();
    return;
  }
  QWidget::keyPressEvent(e);
}

void SpaceStage::leaveEvent(QEvent* e) {
  setCursor(Qt::ArrowCursor);
  engine_->left();
  QWidget::leaveEvent(e);
}

bool SpaceStage::event(QEvent* e) {
  // The stage's keys win over the window's shortcuts of the same keys (Esc among them).
  if (e->type() == QEvent::ShortcutOverride) {
    const auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
    case Qt::Key_Escape:
    case Qt::Key_R:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Accepting the override makes Qt deliver the key as an ordinary press, which then reaches
      // keyPressEvent. With Ctrl, Alt or Meta held the window's shortcut keeps it; Shift alone
      // does not prevent the claim. Keep this list in step with the keys the controller handles.
      if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        e->accept();
        return true;
      }
      break;
    default: break;
    }
  }
  if (e->type() == QEvent::NativeGesture) {
    auto* g = static_cast<QNativeGestureEvent*>(e);
    // Only the zoom gesture is taken; others fall through to QWidget.
    if (g->gestureType() == Qt::ZoomNativeGesture) {
      engine_->pinch(float(g->value()), g->position(), now());
      wake();
      return true;
    }
  }
  return QWidget::event(e);
}

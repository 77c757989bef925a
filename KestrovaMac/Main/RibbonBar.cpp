/*
 * Builds the ribbon's row of command tiles for the model's current tab and scrolls it sideways
 * when the window is too narrow. Model signals lead to a rebuild that discards all groups and
 * creates them again, with enabled states and tooltips worked out at that moment. Clicks go to the
 * model or to the window's hooks, and their effects come back through the same signals. So a
 * condition used in a tab method needs a matching signal in the constructor, or its tile goes
 * stale. Two fading edges follow the hidden scroll bar and show where more tiles lie.
 */
#include "Main/RibbonBar.h"

#include "Main/ArrangeItems.h"

#include "Exports/ExportItems.h"
#include "Views/AppIcons.h"
#include "Main/GlassPane.h"
#include "Main/MainHooks.h"
#include "Views/ShortcutTable.h"

#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pixel size is fixed, so captions stay at 11 whatever the desktop's font size is.
// RibbonTile's layout sums use the metrics of this font.
QFont captionFont(const QFont& base) {
  QFont f = base;
  f.setPixelSize(11);
  return f;
}

// Kept as the source text and passed through L() where a tooltip is made.
const QString editHint = QStringLiteral("✏️ 편집을 켜면 쓸 수 있습니다");

// A soft edge over tiles that go on past the ribbon's end: it shows there is more to scroll to,
// and a press on it scrolls that way.
class RibbonFade : public QWidget {
public:
  // The scroll bar is only borrowed: it belongs to the scroll area, which is also this widget's
  // parent.
  RibbonFade(bool before, QScrollBar* bar, QWidget* parent) : QWidget(parent), before_(before), bar_(bar) {
    setObjectName(before ? QStringLiteral("ribbon.more.before") : QStringLiteral("ribbon.more.after"));
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(28);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor back = palette().color(QPalette::Window);
    // The gradient runs from the inner side to the outer one, so stop 0 lies next to the visible
    // tiles on both edges.
    QLinearGradient g(before_ ? QPointF(width(), 0) : QPointF(0, 0), before_ ? QPointF(0, 0) : QPointF(width(), 0));
    QColor clear = back;
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    // Fully opaque from 60 percent on: of 28 pixels the inner 17 or so fade, and tiles below the
    // rest are covered.
    g.setColorAt(0.6, back);
    g.setColorAt(1, back);
    p.fillRect(rect(), g);
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.55);
    AppIcons::icon(before_ ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"), ink)
        .paint(&p, QRect(before_ ? 2 : width() - 14, height() / 2 - 6, 12, 12));
  }
  void mousePressEvent(QMouseEvent*) override {
    // Moves by two thirds of the visible width but at least 120: a page of 600 gives 400, a page
    // of 150 gives 120 and not 100. The scroll bar clamps the value at its ends.
    bar_->setValue(bar_->value() + (before_ ? -1 : 1) * std::max(120, bar_->pageStep() * 2 / 3));
  }

private:
  bool before_;
  QScrollBar* bar_;
};

} // namespace

RibbonTile::RibbonTile(const QString& title, const QString& symbol, bool menu, QWidget* parent)
    : QToolButton(parent), symbol_(symbol), menu_(menu) {
  setText(title);
  setAccessibleName(title);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  // paintEvent() draws the hover shape itself, and this attribute brings the repaint when the
  // pointer enters or leaves.
  setAttribute(Qt::WA_Hover);
  setFont(captionFont(font()));
}

// The sums here have to match paintEvent(): 4 above, a 20 pixel icon, a gap of 3, the caption and
// 4 below. A menu tile adds 9 for its chevron, so a 60 pixel caption gives 69 + 10 = 79, while
// short captions end at 62.
QSize RibbonTile::sizeHint() const {
  const QFontMetrics fm(font());
  const int caption = fm.horizontalAdvance(text()) + (menu_ ? 9 : 0);
  return {std::max(52, caption) + 10, 4 + 20 + 3 + fm.height() + 4};
}

// Draws the tile completely without the base class, so the style adds no frame and no menu arrow
// of its own.
void RibbonTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = isEnabled();
  QColor ink = palette().color(QPalette::WindowText);
  if (!on) ink.setAlphaF(0.3);
  if (on && (underMouse() || isDown())) {
    QColor hover = palette().color(QPalette::WindowText);
    hover.setAlphaF(isDown() ? 0.16 : 0.1);
    QPainterPath capsule;
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Dividing by 2.4 keeps the corners a little short of a half circle: a shape 42 high gets a
    // radius of 17.5, not 21.
    capsule.addRoundedRect(r, std::min(r.height(), r.width()) / 2.4, std::min(r.height(), r.width()) / 2.4);
    p.fillPath(capsule, hover);
  }
  const QIcon icon = AppIcons::icon(symbol_, ink);
  icon.paint(&p, QRect(width() / 2 - 10, 4, 20, 20));
  const QFontMetrics fm(font());
  const int captionWidth = fm.horizontalAdvance(text());
  const int total = captionWidth + (menu_ ? 9 : 0);
  // Caption and chevron are centred as one block. The 9 reserved pixels are the gap of 2 and the 7
  // of the chevron drawn below.
  const int x = (width() - total) / 2;
  const int y = 4 + 20 + 3;
  p.setPen(ink);
  p.drawText(QRect(x, y, captionWidth + 1, fm.height()), Qt::AlignCenter, text());
  if (menu_) AppIcons::icon(QStringLiteral("chevron.down"), ink).paint(&p, QRect(x + captionWidth + 2, y + fm.height() / 2 - 3, 7, 7));
}

RibbonBar::RibbonBar(AppModel& model, MainHooks& hooks, QWidget* parent)
    : QScrollArea(parent), model_(model), hooks_(hooks) {
  setObjectName(QStringLiteral("ribbon.bar"));
  setFixedHeight(height);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row grows to the visible width but does not shrink below its tiles' minimum, and that
  // surplus is what gives the hidden scroll bar its range.
  setWidgetResizable(true);
  // The canvas's window shows through: no fill of the area's own.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  row_ = new QWidget;
  row_->setAutoFillBackground(false);
  layout_ = new QHBoxLayout(row_);
  layout_->setContentsMargins(10, 6, 10, 6);
  layout_->setSpacing(8);
  setWidget(row_);
  // The fades are children of the scroll area and not of the row, so they stay at the edges while
  // the tiles move.
  fadeBefore_ = new RibbonFade(true, horizontalScrollBar(), this);
  fadeAfter_ = new RibbonFade(false, horizontalScrollBar(), this);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &RibbonBar::placeFades);
  // A rebuild or a resize can change the range while the value stays the same, so both signals are
  // needed.
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &RibbonBar::placeFades);

  // These are the states the tab methods read. The list works because the signals share one member
  // pointer type, so a signal with another signature needs its own connect, like the account's
  // below.
  for (auto signal : {&AppModel::ribbonTabChanged, &AppModel::openedChanged, &AppModel::busyChanged,
                      &AppModel::sceneChanged, &AppModel::exportingChanged, &AppModel::diagramIdChanged,
                      &AppModel::editingChanged, &AppModel::editStateChanged, &AppModel::selectedShapeChanged,
                      &AppModel::pastChanged, &AppModel::readOnlyCopyChanged, &AppModel::spaceChanged,
                      &AppModel::aiChatShownChanged, &AppModel::clipChanged /* edit commands */})
    connect(&model, signal, this, [this] { schedule_(); });
  connect(&model.account(), &WindowAccount::clientChanged, this, [this] { schedule_(); });
  rebuild();
}

bool RibbonBar::moreBefore() const { return horizontalScrollBar()->value() > horizontalScrollBar()->minimum(); }

bool RibbonBar::moreAfter() const { return horizontalScrollBar()->value() < horizontalScrollBar()->maximum(); }

// Turns an ordinary vertical wheel into sideways scrolling. The axis with the larger movement
// counts, the vertical one on a tie, and a positive delta of 120 moves the view 120 towards the
// start.
void RibbonBar::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
  QScrollBar* bar = horizontalScrollBar();
  if (step == 0 || bar->maximum() == bar->minimum()) {
    // With nothing to scroll the event is left for the parent widget.
    event->ignore();
    return;
  }
  bar->setValue(bar->value() - step);
  event->accept();
}

void RibbonBar::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  placeFades();
}

// The right fade's position depends on the width, hence the call after each resize. The height
// used here is the bar's own fixed value, which hides QWidget::height().
void RibbonBar::placeFades() {
  fadeBefore_->setGeometry(0, 0, fadeBefore_->width(), height);
  fadeAfter_->setGeometry(width() - fadeAfter_->width(), 0, fadeAfter_->width(), height);
  fadeBefore_->setVisible(moreBefore());
  fadeAfter_->setVisible(moreAfter());
  // The viewport is a sibling that would otherwise be able to cover the fades.
  fadeBefore_->raise();
  fadeAfter_->raise();
}

// Groups appear from left to right in the order of these calls. The layout set here is the one
// that tile() and menuTile() append to.
QWidget* RibbonBar::group() {
  auto* g = new GlassPane(-1, row_);
  auto* l = new QHBoxLayout(g);
  l->setContentsMargins(9, 2, 9, 2);
  l->setSpacing(0);
  layout_->addWidget(g);
  return g;
}

QToolButton* RibbonBar::tile(QWidget* group, const QString& title, const QString& symbol, const QString& help,
                             bool enabled, std::function<void()> action) {
  auto* t = new RibbonTile(title, symbol, false, group);
  // The object name follows the translated title, so it changes with the language. menuTile()
  // takes a separate id instead.
  t->setObjectName(QStringLiteral("ribbon.") + title);
  t->setToolTip(ShortcutTable::shown(help));
  t->setEnabled(enabled);
  // An empty function stays unconnected, since calling one would throw. A tile that only shows a
  // status passes nullptr.
  if (action) connect(t, &QToolButton::clicked, this, std::move(action));
  group->layout()->addWidget(t);
  return t;
}

QToolButton* RibbonBar::menuTile(QWidget* group, const QString& id, const QString& title, const QString& symbol,
                                 const QString& help, bool enabled) {
  auto* t = new RibbonTile(title, symbol, true, group);
  t->setObjectName(QStringLiteral("ribbon.") + id);
  if (!help.isEmpty()) t->setToolTip(ShortcutTable::shown(help));
  t->setEnabled(enabled);
  // The menu opens on the press, so these tiles have no click action of their own and their
  // commands live in the menu's entries.
  t->setPopupMode(QToolButton::InstantPopup);
  // setMenu() does not take ownership. The tile is the menu's parent, so a rebuild frees both
  // together.
  t->setMenu(new QMenu(t));
  group->layout()->addWidget(t);
  return t;
}

void RibbonBar::rebuild() {
  while (QLayoutItem* it = layout_->takeAt(0)) {
    // Deleting a group takes its tiles and their menus along. It waits for the event loop, so a
    // tile is not destroyed inside its own click handler.
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  switch (model_.ribbonTab()) {
  case AppModel::RibbonTab::project: projectTab(); break;
  case AppModel::RibbonTab::diagram: diagramTab(); break;
  case AppModel::RibbonTab::tools: toolsTab(); break;
  }
  // The stretch takes up the spare width and keeps the groups packed at the left.
  layout_->addStretch(1);
}

void RibbonBar::projectTab() {
  AppModel& m = model_;
  // The handlers hold a weak pointer and test it, so a click or a task that comes after the
  // model's end does nothing.
  QPointer<AppModel> pm(&m);
  const bool signedIn = m.account().client() != nullptr;
  const auto& opened = m.opened();
  // True only for a project that carries a server revision. An open local file has none, and
  // several tiles below differ on that.
  const bool serverRevision = opened && opened->revision;

  QWidget* g = group();
  tile(g, L(QStringLiteral("새로 만들기")), QStringLiteral("doc.badge.plus"),
       L(QStringLiteral("새 프로젝트… (⌥⇧P) — 서버에 만들고 엽니다")), signedIn && hooks_.hasSheet(QStringLiteral("newProject")),
       [pm] {
         if (pm) pm->setDialog(QStringLiteral("newProject"));
       });
  tile(g, L(QStringLiteral("열기")), QStringLiteral("folder"), L(QStringLiteral("열기… (⌘O) — 이 컴퓨터의 프로젝트 파일")), signedIn,
       [pm] {
         if (pm) pm->chooseFile();
       });
  tile(g, L(QStringLiteral("서버에서 열기")), QStringLiteral("icloud.and.arrow.down"),
       L(QStringLiteral("서버에서 열기… (⇧⌘O) — 내 프로젝트 · 공유받은 프로젝트")),
       signedIn && hooks_.hasSheet(QStringLiteral("projects")), [pm] {
         if (!pm) return;
         // The sign-in is tested again at the click, because the session can end after the tile
         // was built. The user then gets a message and no empty sheet.
         if (pm->account().client())
           pm->setDialog(QStringLiteral("projects"));
         else
           pm->setError(L(QStringLiteral("서버에서 열려면 로그인하세요")));
       });
  QToolButton* save = menuTile(g, QStringLiteral("저장"), L(QStringLiteral("저장")), QStringLiteral("square.and.arrow.down"),
                               L(QStringLiteral("저장 — 원래 파일에(서버 프로젝트는 편집할 때마다 저장됨) · 사본 저장 — 다른 파일로(.kest · 프로젝트 파일)")),
                               opened.has_value());
  const bool saveOwn = m.may(QStringLiteral("saveOwn"));
  // A window whose project went keeps Save only for its own edits, as the menu does.
  save->setEnabled(m.menuFlags().save);
  QAction* a = save->menu()->addAction(ShortcutTable::shown(L(QStringLiteral("저장 (⌘S)"))));
  connect(a, &QAction::triggered, this, [pm] {
    if (pm) start(pm->save());
  });
  a = save->menu()->addAction(ShortcutTable::shown(L(QStringLiteral("사본 저장… (⇧⌘S)"))));
  a->setEnabled(saveOwn);
  connect(a, &QAction::triggered, this, [pm] {
    if (pm) start(pm->saveCopy());
  });
  // Offered only for a server project that the user does not own. An owner and a local file do not
  // get the entry at all.
  if (serverRevision && !opened->access.contains(QStringLiteral("owner"))) {
    a = save->menu()->addAction(L(QStringLiteral("본인 저장소에 저장")));
    a->setEnabled(saveOwn);
    connect(a, &QAction::triggered, this, [pm] {
      if (pm) start(pm->saveToOwn());
    });
  }
  // One place, two tiles: a server project gets a disabled one that only reports its state, with
  // revision 12 shown as r12 in the tooltip, and anything else gets the upload command.
  if (serverRevision) {
    tile(g, L(QStringLiteral("서버에 저장됨")), QStringLiteral("checkmark.icloud"),
         L(QStringLiteral("편집할 때마다 서버에 바로 저장됩니다 — 지금 r{0}"), qint64(*opened->revision)), false, nullptr);
  } else {
    tile(g, L(QStringLiteral("서버에 올리기")), QStringLiteral("icloud.and.arrow.up"),
         L(QStringLiteral("이 컴퓨터의 파일을 내 서버 프로젝트로")), signedIn && opened && !m.busy(), [pm] {
           // The pointer is passed as a parameter and not captured. This temporary lambda is gone
           // after the statement, and its captures with it, while parameters are copied into the
           // coroutine's frame and outlast a suspension.
           if (pm) [](QPointer<AppModel> pm) -> QCoro::Task<void> { co_await pm->upload(); }(pm);
         });
  }
  QString shareHelp;
  if (opened && opened->access.contains(QStringLiteral("owner")))
    shareHelp = L(QStringLiteral("공유… — 다른 회원에게 이 프로젝트 · 다이어그램을"));
  else if (serverRevision)
    shareHelp = L(QStringLiteral("공유받은 프로젝트는 다시 공유할 수 없습니다"));
  else
    shareHelp = L(QStringLiteral("공유… — 이 컴퓨터의 파일은 서버의 내 프로젝트로 올린 뒤 바로 공유 창을"));
  tile(g, L(QStringLiteral("공유")), QStringLiteral("person.2"), shareHelp, m.canShare(), [pm] {
    if (pm) start(pm->share());
  });
  tile(g, L(QStringLiteral("닫기")), QStringLiteral("xmark.square"), L(QStringLiteral("닫기 (⌥⇧W)")), opened.has_value(), [pm] {
    if (pm) [](QPointer<AppModel> pm) -> QCoro::Task<void> { co_await pm->closeProject(); }(pm);
  });

  QWidget* g2 = group();
  tile(g2, L(QStringLiteral("인쇄")), QStringLiteral("printer"), L(QStringLiteral("인쇄… (⌘P) — 이 다이어그램 전체를 한 쪽에")),
       m.scene() && m.may(QStringLiteral("print")), [pm] {
         if (pm) start(pm->printDiagram());
       });
  QToolButton* exports = menuTile(g2, QStringLiteral("내보내기"), L(QStringLiteral("내보내기")), QStringLiteral("square.and.arrow.down"),
                                  L(QStringLiteral("내보내기 — 마크다운 · HTML · SVG · PNG")), opened.has_value());
  ExportItems::addCurrent(*exports->menu(), m, ExportItems::ready(m), m.scene() != nullptr);
}

void RibbonBar::diagramTab() {
  AppModel& m = model_;
  QPointer<AppModel> pm(&m);
  const bool canEdit = m.canEdit();
  // Two levels are kept apart: canEdit is the right to change the project, editable also needs
  // editing to be switched on. Creating and deleting diagrams ask only for the first.
  const bool editable = canEdit && m.editing();
  // While editing is off, the tooltip tells how to get the command instead of describing it.
  const auto help = [editable](const char* own) { return editable ? L(QString::fromUtf8(own)) : L(editHint); };

  QWidget* g1 = group();
  tile(g1, L(QStringLiteral("새로 만들기")), QStringLiteral("rectangle.badge.plus"),
       L(QStringLiteral("새 다이어그램… (⌥⇧N) — ERD · 클래스 · 시퀀스")), canEdit && hooks_.hasSheet(QStringLiteral("newDiagram")),
       [pm] {
         if (pm) pm->setDialog(QStringLiteral("newDiagram"));
       });

  QWidget* g2 = group();
  // Undo and redo share one tile's space as two small buttons. They have no tooltip of their own,
  // so the one set on this container shows for both.
  auto* stack = new QWidget(g2);
  auto* col = new QVBoxLayout(stack);
  col->setContentsMargins(8, 0, 8, 0);
  col->setSpacing(2);
  stack->setFixedHeight(46);
  stack->setToolTip(ShortcutTable::shown(L(QStringLiteral("실행 취소 (⌘Z) · 다시 실행 (⇧⌘Z)"))));
  const auto& state = m.editState();
  // The tuples point at the hooks and do not copy them, so a click runs the hook as it is then.
  // The enabled state, in contrast, is fixed when the row is built. The hooks object has to
  // outlive the bar.
  const std::tuple<const char*, const char*, bool, std::function<void()>*> smalls[] = {
      {"실행 취소", "arrow.uturn.backward", state && state->canUndo && bool(hooks_.undo), &hooks_.undo},
      {"다시 실행", "arrow.uturn.forward", state && state->canRedo && bool(hooks_.redo), &hooks_.redo}};
  for (const auto& [title, symbol, on, hook] : smalls) {
    auto* b = new QToolButton(stack);
    const QString t = L(QString::fromUtf8(title));
    b->setObjectName(QStringLiteral("ribbon.") + t);
    b->setText(t);
    QColor ink = palette().color(QPalette::WindowText);
    // The icon is tinted here with the same 0.3 that RibbonTile uses for disabled tiles.
    if (!on) ink.setAlphaF(0.3);
    b->setIcon(AppIcons::icon(QString::fromLatin1(symbol), ink));
    b->setIconSize(QSize(14, 14));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setFont(captionFont(b->font()));
    b->setEnabled(on);
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [hook = hook] {
      if (*hook) (*hook)();
    });
    col->addWidget(b);
  }
  g2->layout()->addWidget(stack);

  // Edit commands: copy the selection into the window's clip, paste it where the core says.
  QWidget* g3 = group();
  tile(g3, L(QStringLiteral("복사")), QStringLiteral("doc.on.doc"), help("복사 (⌘C) — 고른 테이블 · 뷰"),
       editable && !m.selectionShapes().isEmpty(), [pm] { if (pm) start(pm->copyTables(std::nullopt)); });
  // Enabled by canPaste() alone, unlike copying, which needs editing on and a selection.
  tile(g3, L(QStringLiteral("붙여넣기")), QStringLiteral("doc.on.clipboard"),
       help("붙여넣기 (⌘V) — 다른 다이어그램에는 같은 테이블로, 여기에는 복사본으로"), m.canPaste(),
       [pm] { if (pm) start(pm->paste(std::nullopt, std::nullopt)); });

  QWidget* g4 = group();
  QToolButton* arrange =
      menuTile(g4, QStringLiteral("자동 정리"), L(QStringLiteral("자동 정리")), QStringLiteral("rectangle.connected.to.line.below"),
               help("자동 정리 — 관계선을 테이블을 피해 직각으로, 또는 테이블 배치까지 · 실행 취소 한 번"),
               editable && bool(hooks_.arrange));
  QAction* lines = arrange->menu()->addAction(L(QStringLiteral("관계선 정리")));
  connect(lines, &QAction::triggered, this, [this] {
    // The hook is tested again at the click, as it may have been cleared since the tile was built.
    if (hooks_.arrange) start(hooks_.arrange(QStringLiteral("lines"), std::nullopt, QStringLiteral("layered")));
  });
  QAction* tables = arrange->menu()->addAction(L(QStringLiteral("테이블 배치까지 정리")));
  connect(tables, &QAction::triggered, this, [this] {
    if (hooks_.arrange) start(hooks_.arrange(QStringLiteral("tables"), std::nullopt, QStringLiteral("layered")));
  });
  // The C4 layouts on C4 diagrams, the centred ones elsewhere.
  if (m.scene() && m.scene()->diagramType.startsWith(QLatin1String("C4model"))) {
    tables->setVisible(false);
    ArrangeItems::addC4(*arrange->menu(), m);
  } else {
    ArrangeItems::addCenter(*arrange->menu(), m);
  }
  tile(g4, L(QStringLiteral("형식")), QStringLiteral("paintpalette"), help("형식… — 고른 도형의 배경색 · 투명도"),
       editable && !m.selectionShapes().isEmpty() && hooks_.hasSheet(QStringLiteral("format")),
       [pm] {
         if (pm) pm->setDialog(QStringLiteral("format"));
       });

  QWidget* g5 = group();
  // Both picture commands need a drawn scene and the right to save a copy, and each also needs its
  // own hook.
  const bool pictures = m.scene() && m.may(QStringLiteral("saveOwn"));
  tile(g5, L(QStringLiteral("그림 복사")), QStringLiteral("photo.on.rectangle"),
       L(QStringLiteral("그림 복사 (⇧⌘C) — 이 다이어그램 전체를 PNG 로")), pictures && bool(hooks_.copyImage), [this] {
         if (hooks_.copyImage) start(hooks_.copyImage());
       });
  tile(g5, L(QStringLiteral("그림 저장")), QStringLiteral("photo"), L(QStringLiteral("그림으로 저장(PNG)…")),
       pictures && bool(hooks_.savePNG), [this] {
         if (hooks_.savePNG) start(hooks_.savePNG());
       });

  QWidget* g6 = group();
  tile(g6, L(QStringLiteral("모아보기")), QStringLiteral("square.grid.2x2"),
       L(QStringLiteral("모든 다이어그램을 작은 그림으로 — 누르면 엽니다")),
       m.opened() && hooks_.hasSheet(QStringLiteral("gallery")), [pm] {
         if (pm) pm->setDialog(QStringLiteral("gallery"));
       });
  // One value picks both the tooltip and the state, so a disabled tile explains why there is no
  // history.
  const bool serverProject = m.historyProject().has_value();
  tile(g6, L(QStringLiteral("변경 기록")), QStringLiteral("clock.arrow.circlepath"),
       serverProject ? L(QStringLiteral("누가 언제 무엇을 바꿨는지 — 지난 판 보기 · 비교 · 되돌리기 · 이름 붙이기"))
                     : L(QStringLiteral("서버 프로젝트(통째로 보는 것)만 변경 기록이 있습니다")),
       serverProject && hooks_.hasSheet(QStringLiteral("history")), [pm] {
         if (pm) pm->setDialog(QStringLiteral("history"));
       });
  tile(g6, L(QStringLiteral("3D 보기")), QStringLiteral("cube"),
       L(QStringLiteral("3D 보기 (⌥⇧3) — ERD 의 테이블 관계를 회전목마로")),
       m.scene() && m.scene()->diagramType == u"ERDiagram", [pm] {
         if (pm) pm->setSpace(!pm->space());
       });

  QWidget* g7 = group();
  QToolButton* del = menuTile(g7, QStringLiteral("삭제"), L(QStringLiteral("삭제")), QStringLiteral("trash"),
                              L(QStringLiteral("열린 다이어그램을 지웁니다 — 다이어그램만 또는 이 다이어그램에만 있는 요소까지")),
                              canEdit && m.diagramId() && bool(hooks_.deleteDiagram));
  // Builds both entries from one body. The flag is captured by value and tells the hook whether to
  // remove the elements found only in this diagram as well.
  for (const bool elements : {false, true}) {
    QAction* a = del->menu()->addAction(elements ? L(QStringLiteral("이 다이어그램에만 있는 요소까지")) : L(QStringLiteral("다이어그램만")));
    connect(a, &QAction::triggered, this, [this, pm, elements] {
      // The id is read at the click and not at the build, so the diagram open at that moment is
      // the one deleted.
      if (pm && pm->diagramId() && hooks_.deleteDiagram) start(hooks_.deleteDiagram(*pm->diagramId(), elements));
    });
  }
}

void RibbonBar::toolsTab() {
  AppModel& m = model_;
  QPointer<AppModel> pm(&m);
  const bool opened = m.opened().has_value();
  const bool canEdit = m.canEdit();
  QWidget* g = group();
  tile(g, L(QStringLiteral("AI 채팅")), QStringLiteral("bubble.left.and.text.bubble.right"),
       L(QStringLiteral("AI 채팅 — 다이어그램에 대해 묻고, 제안을 「적용」")),
       m.account().client() && m.scene() && hooks_.hasSheet(QStringLiteral("aiChat")), [pm] {
         if (pm) pm->setAiChatShown(!pm->aiChatShown());
       });
  // Adds an entry that opens a sheet. The id is turned into a QString first, so the handler owns
  // its copy. An id the window has no sheet for leaves the entry visible but disabled.
  auto sheetItem = [this, pm](QMenu* menu, const char* title, const char* id, bool on) {
    QAction* a = menu->addAction(ShortcutTable::shown(L(QString::fromUtf8(title))));
    const QString sheet = QString::fromLatin1(id);
    a->setEnabled(on && hooks_.hasSheet(sheet));
    connect(a, &QAction::triggered, this, [pm, sheet] {
      if (pm) pm->setDialog(sheet);
    });
  };
  QToolButton* db = menuTile(g, QStringLiteral("DB"), QStringLiteral("DB"), QStringLiteral("cylinder"),
                             L(QStringLiteral("DB — 가져오기 · DDL 생성 · 데이터베이스 설정")), opened);
  // The part after the colon belongs to the id: hasSheet() and setDialog() both get the whole
  // string, so the two import entries stay distinct.
  sheetItem(db->menu(), "DB 에서 가져오기… (⌥⇧R)", "importDdl:db", canEdit);
  sheetItem(db->menu(), "DDL 가져오기… (⌥⇧I)", "importDdl:import", canEdit);
  // Generating changes nothing in the project's rights check, so it needs only an open project,
  // which the menu tile already requires. The import and settings entries need canEdit.
  sheetItem(db->menu(), "DDL 생성… (⌥⇧D)", "sql", true);
  db->menu()->addSeparator();
  sheetItem(db->menu(), "데이터베이스 설정… (⌥⇧B)", "dbConfig", canEdit);
  QToolButton* api = menuTile(g, QStringLiteral("API"), QStringLiteral("API"), QStringLiteral("curlybraces"),
                              L(QStringLiteral("API — OpenAPI/Swagger 가져오기 · 생성")), opened);
  sheetItem(api->menu(), "OpenAPI/Swagger 가져오기… (⌥⇧O)", "importApi", canEdit);
  sheetItem(api->menu(), "OpenAPI/Swagger 생성… (⌥⇧A)", "swagger", true);
}

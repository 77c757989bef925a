#include "Main/DiagramPane.h"

#include "ApiDoc/ApiDocPaneView.h"
#include "Assistant/AiChatPanel.h"

#include "Main/BusyCover.h"

#include "Main/AppCommands.h"
#include "Main/DiagramBar.h"
#include "Main/GlassPane.h"
#include "History/HistoryBanner.h"
#include "Main/MainRules.h"
#include "Main/NoticeToast.h"
#include "Main/RibbonBar.h"
#include "Views/ShortcutTable.h"
#include "Main/StartView.h"
#include "Views/Look.h"
#include "Navigator/NotationPalette.h"
#include "Space/SpaceController.h"
#include "Space/SpaceView.h"

#include "Account/AccountState.h"
#include "Canvas/DiagramCanvas.h"
#include "Window/AppModel.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int barBottom = 8;
constexpr int barSide = 10;
constexpr int pillLift = 50;

constexpr int hintTop = 8;   // the tool hint below the top of the canvas area
constexpr int paletteGap = 8; // between the floating palette and the free canvas area

} // namespace

std::optional<ToolMode> DiagramPane::toolModeOf(const std::optional<ToolState>& tool) {
  if (!tool) return std::nullopt;
  // Pencil strokes are drawn freehand; the pen collects points until a double click or Return.
  const bool freehand = tool->id == u"pencil" || tool->id == u"calligraphy";
  return ToolMode{.mode = tool->mode, .area = tool->area, .first = tool->first, .freehand = freehand, .multi = tool->id == u"pen"};
}

QList<Peer> DiagramPane::peersOn(const QList<WindowPeer>& peers, const std::optional<QString>& diagram) {
  QList<Peer> on;
  for (const WindowPeer& peer : peers)
    if (peer.diagramId == diagram) on.append(Peer{peer.name, peer.color, peer.selection, peer.cursor});
  return on;
}

DiagramPane::DiagramPane(AppModel& model, MainHooks& hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(hooks) {
  setObjectName(QStringLiteral("diagram.pane"));
  // Registered before the ribbon reads it: the assistant's toolbar, ribbon and menu items need it.
  hooks.sheets.insert(QStringLiteral("aiChat"), [](QWidget*, AppModel& m) {
    m.setDialog(std::nullopt);
    m.setAiChatShown(true);
  });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ribbon_ = new RibbonBar(model, hooks, this);
  column->addWidget(ribbon_);
  middle_ = new QWidget(this);
  middle_->setObjectName(QStringLiteral("diagram.middle"));
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  column->addLayout(body, 1);
  body->addWidget(middle_, 1);
  // The assistant beside the diagram.
  AiChatPanel::attach(model, *body, *this);
  connect(&model, &AppModel::aiChatShownChanged, this, [this] { QTimer::singleShot(0, this, [this] { placeOverlays(); }); });

  start_ = new StartView(model, hooks, middle_);
  spinner_ = new QWidget(middle_);
  spinner_->setObjectName(QStringLiteral("diagram.spinner"));
  auto* spin = new QProgressBar(spinner_);
  spin->setRange(0, 0);
  spin->setTextVisible(false);
  spin->setFixedSize(160, 6);
  auto* sl = new QVBoxLayout(spinner_);
  sl->addStretch(1);
  sl->addWidget(spin, 0, Qt::AlignCenter);
  sl->addStretch(1);
  empty_ = new QWidget(middle_);
  empty_->setObjectName(QStringLiteral("diagram.empty"));

  bar_ = new GlassPane(-1, this);
  bar_->setObjectName(QStringLiteral("diagram.barPane"));
  auto* bl = new QHBoxLayout(bar_);
  bl->setContentsMargins(6, 0, 6, 0);
  barContent_ = new DiagramBar(model, hooks, [this] { return canvas(); }, bar_);
  bl->addWidget(barContent_);

  pill_ = new GlassPane(-1, this);
  pill_->setObjectName(QStringLiteral("notice"));
  auto* pl = new QHBoxLayout(pill_);
  pl->setContentsMargins(14, 7, 14, 7);
  pillText_ = new QLabel(pill_);
  pillText_->setObjectName(QStringLiteral("notice.text"));
  // A long notice or error (an assistant's failed steps) wraps inside the pill, never past it.
  pillText_->setWordWrap(true);
  pl->addWidget(pillText_);
  pill_->hide();

  bannerPane_ = new GlassPane(-1, this);
  bannerPane_->setObjectName(QStringLiteral("history.bannerPane"));
  auto* bannerRow = new QHBoxLayout(bannerPane_);
  bannerRow->setContentsMargins(0, 0, 0, 0);
  banner_ = new HistoryBanner(model, bannerPane_);
  bannerRow->addWidget(banner_);
  bannerPane_->setVisible(!banner_->state().isEmpty());
  connect(banner_, &HistoryBanner::reshaped, this, [this] {
    bannerPane_->setVisible(!banner_->state().isEmpty());
    placeOverlays();
  });

  // The banner of a notice that just arrived (the application's account has notices).
  if (auto* account = qobject_cast<AccountState*>(&model.account())) toast_ = new NoticeToast(*account, model, this);

  cover_ = new BusyCover(this);
  connect(&model, &AppModel::tidyingChanged, this, [this] {
    const auto& busy = model_.tidying();
    cover_->setBusy(busy ? std::optional(std::pair(busy->text, busy->since)) : std::nullopt);
    placeOverlays();
  });
  connect(&model, &AppModel::serverAlertChanged, this, [this] {
    const auto alert = model_.serverAlert();
    if (!alert) return;
    // Shown once the change has settled; the model's alert goes when this one is dismissed.
    QTimer::singleShot(0, this, [this, alert] {
      if (!model_.serverAlert() || model_.serverAlert()->id != alert->id) return;
      QPointer<AppModel> m(&model_);
      const QUuid id = alert->id;
      showServerAlert(ServerAlert{alert->signIn, alert->what, alert->mode, alert->center, alert->layout});
      if (m && m->serverAlert() && m->serverAlert()->id == id) m->setServerAlert(std::nullopt);
    });
  });

  // ---- The floating tool palette (Navigator/NotationPalette) ----
  paletteHost_ = new GlassPane(12, this);
  paletteHost_->setObjectName(QStringLiteral("palette.pane"));
  auto* pal = new QVBoxLayout(paletteHost_);
  pal->setContentsMargins(0, 0, 0, 0);
  palette_ = new NotationPalette(model, paletteHost_);
  pal->addWidget(palette_);
  connect(palette_, &NotationPalette::wantedChanged, this, &DiagramPane::placeOverlays);
  connect(&model, &AppModel::editingChanged, this, &DiagramPane::placeOverlays);
  // ---- end of the tool palette ----
  connect(&model, &AppModel::toolChanged, this, [this] {
    if (!canvas_) return;
    canvas_->setToolMode(toolModeOf(model_.tool()));
    // A tool chosen from the palette or a menu: Escape, which leaves it, goes to the canvas.
    if (model_.tool() && !canvas_->hasFocus() && !canvas_->renaming()) canvas_->setFocus(Qt::OtherFocusReason);
  });
  // The active tool's hint, at the top of the canvas area.
  hint_ = new GlassPane(-1, this);
  hint_->setObjectName(QStringLiteral("tool.hint"));
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* hl = new QHBoxLayout(hint_);
  hl->setContentsMargins(12, 5, 12, 5);
  hintText_ = new QLabel(hint_);
  hintText_->setObjectName(QStringLiteral("tool.hint.text"));
  hintText_->setTextFormat(Qt::PlainText);
  hintText_->setFont(Look::font(Look::Text::callout));
  hl->addWidget(hintText_);
  hint_->hide();
  connect(&model, &AppModel::toolHintChanged, this, &DiagramPane::refreshHint);
  // Others' pointers and selections on the diagram shown.
  for (auto signal : {&AppModel::peersChanged, &AppModel::diagramIdChanged})
    connect(&model, signal, this, &DiagramPane::refreshPeers);
  // The core's drawing of the edit being dragged, over the canvas that asked for it.
  connect(&model, &AppModel::previewSceneChanged, this, [this] {
    if (canvas_ && canvasScene_ == model_.scene()) canvas_->setPreview(model_.previewScene());
  });

  auto centreLater = [this] { QTimer::singleShot(0, this, &DiagramPane::refreshCentre); };
  for (auto signal : {&AppModel::sceneChanged, &AppModel::openedChanged, &AppModel::diagramIdChanged,
                      &AppModel::busyChanged, &AppModel::spaceChanged, &AppModel::apiDocChanged})
    connect(&model, signal, this, centreLater);
  // Another diagram, or edit mode or the right to edit switched, clears the drawing tool and its
  // hint, and the canvas follows editability.
  for (auto signal : {&AppModel::editingChanged, &AppModel::diagramIdChanged, &AppModel::openedChanged,
                      &AppModel::readOnlyCopyChanged, &AppModel::pastChanged})
    connect(&model, signal, this, &DiagramPane::refreshTool);
  toolKey_ = toolKeyNow();
  for (auto signal : {&AppModel::diagramIdChanged, &AppModel::sceneChanged})
    connect(&model, signal, this, [this] { QTimer::singleShot(0, this, &DiagramPane::redrawKey); });
  connect(&model.account(), &WindowAccount::colorsChanged, this, &DiagramPane::redrawKey);
  connect(&model.account(), &WindowAccount::commentsChanged, this, &DiagramPane::redrawKey);
  connect(&model, &AppModel::errorChanged, this, &DiagramPane::refreshNotice);
  connect(&model, &AppModel::noticeChanged, this, &DiagramPane::refreshNotice);
  // Edit commands: the canvas's paste follows the window's clip, mode and diagram.
  for (auto signal : {&AppModel::clipChanged, &AppModel::editingChanged, &AppModel::sceneChanged})
    connect(&model, signal, this, [this] {
      if (canvas_) canvas_->canPaste = model_.canPaste();
    });
  connect(&model, &AppModel::revealShape, this, [this](const QString& shape, bool go) {
    // A canvas still drawing an older scene is replaced right after: the new one reveals it.
    if (canvas_ && canvasScene_ == model_.scene()) canvas_->reveal(shape, go);
    else model_.pendingShape = std::make_pair(shape, go);
  });
  connect(&model, &AppModel::endRename, this, [this] {
    if (canvas_) canvas_->endRename();
  });
  paletteKey_ = dark() ? QStringLiteral("dark") : QStringLiteral("light");
  refreshCentre();
  redrawKey();
}

DiagramPane::~DiagramPane() {
  if (model_.canvasView) model_.canvasView.reset();
}

QString DiagramPane::toolKeyNow() const {
  const bool editable = model_.canEdit() && model_.editing();
  return model_.diagramId().value_or(QString()) + (editable ? QStringLiteral("|true") : QStringLiteral("|false"));
}

void DiagramPane::refreshTool() {
  if (canvas_) canvas_->editable = model_.canEdit() && model_.editing();
  const QString key = toolKeyNow();
  if (key == toolKey_) return;
  toolKey_ = key;
  model_.setTool(std::nullopt);
  model_.setToolHint(std::nullopt);
}

void DiagramPane::refreshHint() {
  const auto& hint = model_.toolHint();
  if (hint) hintText_->setText(*hint);
  hint_->setVisible(hint.has_value() && centre_ == u"canvas");
  placeOverlays();
}

void DiagramPane::refreshPeers() {
  if (canvas_) canvas_->setPeers(peersOn(model_.peers(), model_.diagramId()));
}

bool DiagramPane::dark() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

void DiagramPane::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::PaletteChange) {
    const QString key = dark() ? QStringLiteral("dark") : QStringLiteral("light");
    if (key != paletteKey_) {
      paletteKey_ = key;
      QTimer::singleShot(0, this, &DiagramPane::redrawKey);
    }
  }
}

// The scene is drawn again when the diagram, the appearance or the drawing options change, or
// when the scene was dropped while a diagram is current.
void DiagramPane::redrawKey() {
  const auto& id = model_.diagramId();
  const QString key = QStringList{id.value_or(QString()), dark() ? QStringLiteral("true") : QStringLiteral("false"),
                                  model_.colorsKey(), model_.scene() ? QStringLiteral("false") : QStringLiteral("true")}
                          .join(QLatin1Char('|'));
  if (key == drawnKey_) return;
  drawnKey_ = key;
  if (!id) return;
  QPointer<AppModel> m(&model_);
  [](QPointer<AppModel> m, QString id, bool dark) -> QCoro::Task<void> {
    if (m) co_await m->show(id, dark);
  }(m, *id, dark());
}

void DiagramPane::refreshCentre() {
  const AppModel& m = model_;
  QString next;
  if (m.scene())
    next = QStringLiteral("canvas");
  else if (m.busy() || (m.opened() && m.diagramId()))
    next = QStringLiteral("spinner");
  else if (m.opened())
    next = QStringLiteral("empty");
  else
    next = QStringLiteral("start");
  // The API document stands in for the canvas of a class diagram while the window's `apiDoc` is
  // on; the canvas goes, so that a shape to reveal is shown by the one made when it comes back.
  const bool apiOn = next == u"canvas" && m.apiDoc() && m.scene()->diagramType == u"ClassDiagram";
  // The 3D view stands in for the canvas of an ER diagram while the window's `space` is on.
  const bool spaceOn = next == u"canvas" && m.space() && !apiOn;
  centre_ = apiOn ? QStringLiteral("apidoc") : spaceOn ? QStringLiteral("space") : next;
  start_->setVisible(next == u"start");
  spinner_->setVisible(next == u"spinner");
  empty_->setVisible(next == u"empty");
  if (next == u"canvas" && !apiOn) {
    const bool made = !canvas_ || canvasScene_ != m.scene();
    // The keys a person types after an edit go to the canvas that replaced the one they clicked.
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = made && canvas_ && focus && (focus == canvas_ || canvas_->isAncestorOf(focus));
    if (made) makeCanvas();
    canvas_->setVisible(!spaceOn);
    // Shown, a new canvas has laid out its first viewport: it reports it at once, so that the
    // zoom read-out and the centre of insertions follow it from the start.
    if (made) canvas_->publish(true);
    if (focused && !canvas_->renaming()) canvas_->setFocus(Qt::OtherFocusReason);
  } else if (canvas_) {
    canvas_->hide();
    delete canvas_.data();
    canvasScene_.reset();
    model_.canvasView.reset();
  }
  if (apiOn && !apiDoc_) {
    apiDoc_ = new ApiDocPaneView(model_, middle_);
    apiDoc_->show();
  } else if (!apiOn && apiDoc_) {
    delete apiDoc_.data(); // its state goes with it, unapplied edits included
  }
  // The 3D view belongs to the diagram it was opened for: another diagram gets a view of its own.
  if (space_ && (!spaceOn || space_->controller().diagramId() != m.diagramId())) {
    delete space_.data();
    if (!spaceOn && canvas_ && canvas_->isVisible()) canvas_->setFocus(Qt::OtherFocusReason);
  }
  if (spaceOn && !space_) {
    space_ = new SpaceView(model_, middle_, [](qreal radius, QWidget* parent) { return new GlassPane(radius, parent); });
    space_->setGeometry(middle_->rect());
    space_->show();
  }
  bar_->setVisible(next != u"start" && !spaceOn);
  hint_->setVisible(model_.toolHint().has_value() && centre_ == u"canvas");
  placeOverlays();
}

void DiagramPane::makeCanvas() {
  const auto scene = model_.scene();
  auto* canvas = new DiagramCanvas(scene, middle_);
  canvas->setObjectName(QStringLiteral("diagram.canvas"));
  canvas->editable = model_.canEdit() && model_.editing();
  canvas->canPaste = model_.canPaste(); // edit commands
  canvas->lines = model_.sceneLines;
  canvas->setToolMode(toolModeOf(model_.tool()));
  canvas->setPeers(peersOn(model_.peers(), model_.diagramId()));
  // The same diagram drawn again keeps its viewport and chosen shapes. The new scene's box may
  // have grown or shrunk with the edit: the viewport moves with it, so nothing jumps.
  if (canvas_ && canvasDiagram_ && canvasDiagram_ == model_.diagramId()) {
    DiagramState kept = canvas_->state();
    const Viewport carried =
        CanvasViewport::carried({kept.scale, kept.tx, kept.ty}, canvas_->scene().box, scene->box);
    kept.tx = carried.tx;
    kept.ty = carried.ty;
    canvas->preset = kept;
    canvas->presetChosen = canvas_->chosen();
    // (canvas) A scene changed from the one drawn repaints only what changed.
    canvas->adoptLayer(*canvas_);
  }
  QPointer<AppModel> m(&model_);
  CanvasCallbacks& cb = canvas->callbacks;
  cb.onChange = [this, m](const DiagramState& state) {
    if (!m) return;
    if (canvas_) m->canvasView = AppModel::CanvasView{canvas_->seen(), state.scale, state.tx, state.ty};
    if (state.selected != m->selectedShape()) m->setSelectedShape(state.selected);
    const int zoom = MainRules::zoomPercent(state.scale, m->zoom());
    if (zoom != m->zoom()) m->setZoom(zoom);
  };
  cb.onPick = [m](const std::optional<QString>& id) {
    if (!m) return;
    m->setSelectedShape(id);
    m->setInspectedNode(std::nullopt);
  };
  cb.onChoose = [m](const QStringList& ids) {
    if (m) m->setChosenShapes(ids);
  };
  cb.onInsert = [m](const QString& kind, QPointF at) {
    if (m) m->insert(kind, at);
  };
  cb.onPointer = [m](const std::optional<QPointF>& at) {
    if (m) m->pointerMoved(at);
  };
  if (hooks_.wireCanvas) hooks_.wireCanvas(cb, model_);
  if (canvas_) delete canvas_.data();
  canvas_ = canvas;
  model_.canvasReady(canvas);
  canvasScene_ = scene;
  canvasDiagram_ = model_.diagramId();
  canvas->setGeometry(middle_->rect());
  canvas->setFree(freeArea());
  canvas->lower();
  // A shape waiting to be revealed (found in the tree before the scene was drawn).
  if (model_.pendingShape) {
    canvas->reveal(model_.pendingShape->first, model_.pendingShape->second);
    model_.pendingShape.reset();
  }
  model_.canvasView = AppModel::CanvasView{canvas->seen(), canvas->state().scale, canvas->state().tx, canvas->state().ty};
}

void DiagramPane::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeOverlays();
}

QRectF DiagramPane::freeArea() const {
  // The canvas fills the middle; the floating palette covers its left and the status bar its foot.
  QRectF free(middle_->mapTo(window(), QPoint(0, 0)), QSizeF(middle_->size()));
  if (paletteHost_->isVisibleTo(this)) free.setLeft(free.left() + barSide + paletteHost_->width() + paletteGap);
  free.setBottom(free.bottom() - (DiagramBar::height + barBottom + 4));
  return free;
}

void DiagramPane::placeOverlays() {
  const QRect inner = middle_->rect();
  for (QWidget* w : {static_cast<QWidget*>(start_), spinner_, empty_}) w->setGeometry(inner);
  if (canvas_) canvas_->setGeometry(inner);
  if (space_) {
    space_->setGeometry(inner);
    space_->raise();
  }
  // The status bar floats at the foot: the document ends above it.
  if (apiDoc_) apiDoc_->setGeometry(inner.adjusted(0, 0, 0, -(DiagramBar::height + 2 * barBottom)));
  const QPoint origin = middle_->geometry().topLeft();
  bar_->setGeometry(barSide, origin.y() + inner.height() - barBottom - DiagramBar::height,
                    std::max(0, middle_->width() - 2 * barSide), DiagramBar::height);
  bar_->raise();
  // ---- The floating tool palette ----
  const bool tools = centre_ == u"canvas" && palette_->wanted();
  paletteHost_->setVisible(tools);
  if (tools) {
    const int room = std::max(60, inner.height() - DiagramBar::height - barBottom - 24);
    paletteHost_->setGeometry(barSide, origin.y() + 10, palette_->width(), std::min(room, palette_->sizeHint().height()));
    paletteHost_->raise();
  }
  // ---- end of the tool palette ----
  const QRectF free = freeArea();
  if (canvas_) canvas_->setFree(free);
  if (hint_->isVisibleTo(this)) {
    const QSize s = hint_->sizeHint().boundedTo(QSize(std::max(0, int(free.width()) - 16), 200));
    const QPointF top = mapFrom(window(), free.topLeft().toPoint());
    hint_->setGeometry(int(top.x() + (free.width() - s.width()) / 2), int(top.y()) + hintTop, s.width(), s.height());
    hint_->raise();
  }
  if (bannerPane_->isVisibleTo(this)) {
    const QSize s = bannerPane_->sizeHint().boundedTo(QSize(std::max(0, int(free.width()) - 16), 200));
    const QPointF top = mapFrom(window(), free.topLeft().toPoint());
    const int y = hint_->isVisibleTo(this) ? hint_->geometry().bottom() + 6 : int(top.y()) + hintTop;
    bannerPane_->setGeometry(int(top.x() + (free.width() - s.width()) / 2), y, s.width(), s.height());
    bannerPane_->raise();
  }
  if (pill_->isVisible()) {
    // Over the diagram, not under the assistant's column beside it.
    const QRect area = middle_->geometry();
    const QMargins m = pill_->layout()->contentsMargins();
    const int most = std::max(0, area.width() - 16 - m.left() - m.right()); // 8 of room each side
    // The widest line's advance: the ink's box is narrower by the last letter's side bearing, and
    // a label given only that much wraps its last word.
    const QFontMetrics metrics(pillText_->font());
    int text = 0;
    for (const QString& line : pillText_->text().split(u'\n')) text = std::max(text, metrics.horizontalAdvance(line));
    const int w = std::min(most, text + 2);
    const int h = std::min(pillText_->heightForWidth(w), std::max(0, height() / 2));
    const QSize s(w + m.left() + m.right(), h + m.top() + m.bottom());
    pill_->setGeometry(area.x() + (area.width() - s.width()) / 2, height() - pillLift - s.height(), s.width(), s.height());
    pill_->raise();
  }
  if (toast_ && toast_->isVisible()) {
    toast_->place();
    toast_->raise();
  }
  if (cover_->isVisible()) {
    cover_->setGeometry(inner.translated(origin));
    cover_->raise();
  }
}

void DiagramPane::refreshNotice() {
  const auto& error = model_.error();
  const auto& notice = model_.notice();
  if (!error && !notice) {
    pill_->hide();
    return;
  }
  // Edit commands' notices name designed chords ("⌘V"): shown as this desktop's.
  pillText_->setText(ShortcutTable::shown(error ? *error : *notice));
  QPalette p = pillText_->palette();
  p.setColor(QPalette::WindowText, error ? QColor(0xD7, 0x3A, 0x3A) : palette().color(QPalette::WindowText));
  pillText_->setPalette(p);
  pill_->show();
  pill_->adjustSize();
  placeOverlays();
}

void DiagramPane::setTidying(const std::optional<QString>& text) {
  cover_->setBusy(text ? std::optional(std::pair(*text, QDateTime::currentDateTime())) : std::nullopt);
  placeOverlays();
}

void DiagramPane::showServerAlert(const ServerAlert& alert) {
  // On the heap and watched: the window (and this pane) may close while the alert runs its own loop.
  QPointer<DiagramPane> self(this);
  QPointer<QMessageBox> box = new QMessageBox(window());
  box->setObjectName(QStringLiteral("server.alert"));
  box->setIcon(QMessageBox::Warning);
  box->setText(alert.signIn ? L(QStringLiteral("로그인이 끊겼습니다")) : L(QStringLiteral("서버에 연결할 수 없습니다")));
  box->setInformativeText(
      alert.signIn
          ? L(QStringLiteral("서버가 이 로그인을 더 이상 알지 못합니다. 다시 로그인한 뒤 「{0}」을(를) 해 주세요. 올라가지 않은 편집은 없습니다."),
              alert.what)
          : L(QStringLiteral("「{0}」은(는) 서버가 계산합니다. 지금 서버에 닿지 못해 하지 못했습니다 — 다이어그램은 그대로입니다.\n\n"
                             "· 인터넷(사내망)에 연결돼 있는지\n"
                             "· 도구 막대의 「서버」 동그라미가 초록인지 — 눌러서 다시 확인할 수 있습니다\n"
                             "· 잠시 뒤 「다시 시도」"),
              alert.what));
  QPushButton* act = box->addButton(alert.signIn ? L(QStringLiteral("다시 로그인")) : L(QStringLiteral("다시 시도")),
                                   QMessageBox::AcceptRole);
  act->setObjectName(QStringLiteral("server.alert.act"));
  QPushButton* close = box->addButton(L(QStringLiteral("닫기")), QMessageBox::RejectRole);
  close->setObjectName(QStringLiteral("server.alert.close"));
  box->setDefaultButton(act);
  box->setEscapeButton(close);
  box->exec();
  if (!self || !box) return;
  const bool acted = box->clickedButton() == act;
  delete box;
  if (!acted) return;
  QPointer<AppModel> m(&model_);
  if (alert.signIn) {
    // Signing in again drops the window's project: a local project's unsaved edits are asked
    // about first, and a kept project keeps the member signed in.
    start(AppCommands::signInAgain(m, hooks_.signOut));
  } else if (hooks_.arrange) {
    start(hooks_.arrange(alert.mode, alert.center, alert.layout));
  }
}

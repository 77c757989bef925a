/*
 * Builds the 3D view's screen from widgets and keeps them in step with one controller. A user's
 * action goes from a widget's signal to a controller setter; the controller's changed signal leads
 * back to refresh, which rewrites the legend, hint, options row and tip from the controller's
 * state and then places the overlays again. The widgets are thus a picture of that state and are
 * not read back as its source. The SpaceOptions functions turn stored values into texts, slider
 * values and colours without touching a widget.
 */
#include "Space/SpaceView.h"

#include "Space/SpaceController.h"
#include "Space/SpaceStage.h"

#include "Views/FlowLayout.h"
#include "Views/Look.h"
#include "Views/SegStrip.h"
#include "Window/AppModel.h"
#include "Window/WindowAccount.h"

#include "KestrovaServer/Words.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The colour is padded to six hex digits, since 0x00ff00 would otherwise come out as "ff00". The
// label is escaped because the result is shown as rich text.
QString swatch(const QString& label, quint32 rgb) {
  return QStringLiteral("<span style=\"color:#%1\">■ %2</span>")
      .arg(rgb, 6, 16, QLatin1Char('0'))
      .arg(label.toHtmlEscaped());
}

// A click flips a checkable button before clicked is emitted, so the handlers connected to these
// buttons receive the new state, not the old one.
QToolButton* toggle(const QString& text, const char* id, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(id));
  b->setText(text);
  b->setCheckable(true);
  return b;
}

QPushButton* button(const QString& text, const char* id, const QString& help, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(id));
  if (!help.isEmpty()) b->setToolTip(help);
  return b;
}

} // namespace

// The meaning of links depends on the mode: in the carousel they are the relationships, while in
// layers routes are, and links count the joins of the same table. With 3 floors, 20 cards, 5 links
// and 12 routes the layer line shows 3, 20, 12 and 5, in that order.
QString SpaceView::countsLine(bool layers, int cards, int links, int floors, int routes) {
  if (layers) return L(QStringLiteral("층 {0} · 테이블 {1} · 관계 {2} · 같은 테이블 잇기 {3}"), floors, cards, routes, links);
  return L(QStringLiteral("테이블 {0} · 관계 {1}"), cards, links);
}

// The part about floor names fills {0} of the layer text, or leaves it empty when the names are
// off. The carousel ignores floorNames.
QString SpaceView::hintText(bool layers, bool floorNames) {
  if (!layers)
    return L(QStringLiteral("끌기 = 돌리기 · 휠 = 확대 · 오른쪽 끌기 = 옮기기 · R = 가운데로 · 카드 누르기 = 가운데로 · 두 번 누르기 = 2D 에서 보기 · Esc = 닫기"));
  const QString names = floorNames ? L(QStringLiteral(" · 층 이름 = 그 층으로(두 번 = 그 ERD 열기)")) : QString();
  return L(QStringLiteral("끌기 = 돌리기 · 휠 = 가리킨 곳으로(층을 지나 계속) · 오른쪽 끌기 = 옮기기 · R = 가운데로 · ↑ ↓ = 위 · 아래층{0} · 카드 = 모든 층에서 강조(두 번 = 2D) · Esc = 닫기"),
           names);
}

SpaceView::SpaceView(AppModel& model, QWidget* parent, PaneMaker pane)
    : QWidget(parent), model_(model), pane_(std::move(pane)) {
  setObjectName(QStringLiteral("space.view"));
  // Made before the bar, because makeOptions and the buttons connect straight to it.
  controller_ = new SpaceController(model, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 6, 0, 0);
  column->setSpacing(6);

  // The bar: the options row, a divider, then recentre, show in 2D and close.
  auto* bar = makePane(18, this);
  bar->setObjectName(QStringLiteral("space.bar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(12, 6, 12, 6);
  barRow->setSpacing(10);
  barRow->addWidget(makeOptions(), 1);
  auto* divider = new QFrame(bar);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(18);
  barRow->addWidget(divider);
  auto* recentre = button(L(QStringLiteral("⌖ 가운데로")), "space.recentre",
                          L(QStringLiteral("보는 각도는 그대로, 보던 것(회전목마 · 고른 층 · 모든 층)을 화면 가운데에 맞춤 (R)")), bar);
  connect(recentre, &QPushButton::clicked, controller_, &SpaceController::recentre);
  barRow->addWidget(recentre);
  show2d_ = button(L(QStringLiteral("2D 에서 보기")), "space.show2d", L(QStringLiteral("이 테이블을 2D 다이어그램에서 보기")), bar);
  connect(show2d_, &QPushButton::clicked, this, [this] {
    // The button is hidden while there is no focus, yet the value is tested again before it is
    // dereferenced.
    if (const auto focus = controller_->focus()) {
      auto task = controller_->showIn2D(*focus);
      Q_UNUSED(task);
    }
  });
  barRow->addWidget(show2d_);
  auto* close = button(QStringLiteral("✕"), "space.close", L(QStringLiteral("닫기 (Esc)")), bar);
  connect(close, &QPushButton::clicked, this, [this] { model_.setSpace(false); });
  barRow->addWidget(close);
  // The alignment keeps the bar at its own width in the middle instead of stretching it across the
  // view.
  column->addWidget(bar, 0, Qt::AlignHCenter);

  // This widget gets no layout: the stage fills it and the panes lie over the stage, so
  // placeOverlays and refresh set their positions by hand.
  area_ = new QWidget(this);
  column->addWidget(area_, 1);
  stage_ = new SpaceStage(*controller_, area_);

  legend_ = makePane(14, area_);
  legend_->setObjectName(QStringLiteral("space.legend"));
  // The pane covers part of the stage, so without this a drag or wheel turn begun over it would
  // not reach the stage. The hint and the tip need it for the same reason.
  legend_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* legendColumn = new QVBoxLayout(legend_);
  legendColumn->setContentsMargins(12, 9, 12, 9);
  legendColumn->setSpacing(3);
  counts_ = new QLabel(legend_);
  counts_->setObjectName(QStringLiteral("space.count"));
  counts_->setFont(Look::font(Look::Text::caption));
  counts_->setForegroundRole(QPalette::PlaceholderText);
  colours_ = new QLabel(legend_);
  colours_->setTextFormat(Qt::RichText);
  colours_->setFont(Look::font(Look::Text::caption));
  legendColumn->addWidget(counts_);
  legendColumn->addWidget(colours_);

  hint_ = makePane(-1, area_);
  hint_->setObjectName(QStringLiteral("space.hint"));
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* hintRow = new QHBoxLayout(hint_);
  hintRow->setContentsMargins(12, 5, 12, 5);
  hintText_ = new QLabel(hint_);
  hintText_->setFont(Look::font(Look::Text::caption));
  hintText_->setForegroundRole(QPalette::PlaceholderText);
  hintText_->setWordWrap(true); // the layer mode's hint is wider than a narrow stage
  hintRow->addWidget(hintText_);

  tip_ = makePane(10, area_);
  tip_->setObjectName(QStringLiteral("space.tip"));
  tip_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* tipColumn = new QVBoxLayout(tip_);
  tipColumn->setContentsMargins(10, 7, 10, 7);
  tipText_ = new QLabel(tip_);
  tipText_->setTextFormat(Qt::RichText);
  tipText_->setWordWrap(true);
  tipText_->setMaximumWidth(340);
  tipColumn->addWidget(tipText_);
  tip_->hide();

  connect(controller_, &SpaceController::changed, this, &SpaceView::refresh);
  // An arriving picture goes to the stage alone and does not pass through refresh.
  connect(controller_, &SpaceController::pictureArrived, stage_, &SpaceStage::wake);
  // Slots run in the order they were connected, so the controller hears of the change before
  // refresh reads from it.
  connect(&model.account(), &WindowAccount::commentsChanged, controller_, &SpaceController::commentsChanged);
  connect(&model.account(), &WindowAccount::commentsChanged, this, &SpaceView::refresh);
  // A scheme set in the model wins; otherwise a window colour with a lightness below 0.5 counts as
  // dark. This must be set before the first refresh, which reads it through dark() for the colour
  // well.
  scheme_ = model.colorScheme().value_or(palette().color(QPalette::Window).lightnessF() < 0.5 ? QStringLiteral("dark")
                                                                                             : QStringLiteral("light"));
  refresh();
  // The first space loads once the screen exists; the stage takes the keys a turn later.
  QPointer<SpaceController> c(controller_);
  QPointer<SpaceStage> s(stage_);
  // The pointer is passed as a parameter, not captured: the closure dies at the end of this
  // statement, while parameters are copied into the coroutine's frame and outlast a suspension.
  // The task starts at once and runs on after its handle is gone.
  auto task = [](QPointer<SpaceController> c) -> QCoro::Task<void> {
    if (c) co_await c->start();
  }(c);
  Q_UNUSED(task);
  // Queued with this as the context, so the call is dropped if the view is destroyed before the
  // event loop gets to it.
  QMetaObject::invokeMethod(
      this,
      [s] {
        if (s && s->window()) s->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

SpaceView::~SpaceView() = default;

QWidget* SpaceView::makePane(qreal radius, QWidget* parent) const { return pane_ ? pane_(radius, parent) : new QWidget(parent); }

void SpaceView::refresh() {
  // Setting a slider emits valueChanged even when code does it, and this flag makes those handlers
  // stay quiet. Without it a stored value between two steps would be overwritten by its rounded
  // one: an opacity of 0.88 puts the slider at 2, which would be sent back as 0.90.
  refreshing_ = true;
  const SpaceController& c = *controller_;
  const bool layers = c.mode() == SpaceController::Mode::layers;
  const auto n = c.counts();
  counts_->setText(countsLine(layers, n.cards, n.links, n.layers, n.routes));
  if (layers) {
    // The first line is escaped by hand because it doesn't go through swatch. The same-table label
    // brings its own dashed sign, so the square that swatch puts in front is taken out again.
    colours_->setText(L(QStringLiteral("— 관계(2D 와 같은 선 · 끝 모양, 점선 = 비식별)")).toHtmlEscaped() + QStringLiteral("<br>") +
                      swatch(L(QStringLiteral("┆ 같은 테이블(층 사이)")), 0xe2b23c).replace(QStringLiteral("■ "), QString()) +
                      QStringLiteral("<br>") + swatch(L(QStringLiteral("누른 테이블 · 그 관계")), 0xe0483e));
  } else {
    colours_->setText(swatch(L(QStringLiteral("가운데")), 0x2f6fde) + QStringLiteral("<br>") +
                      swatch(L(QStringLiteral("자식(FK 를 가진 쪽)")), 0x3fa45a) + QStringLiteral("<br>") +
                      swatch(L(QStringLiteral("손자")), 0xc2459c) + QStringLiteral("<br>") +
                      swatch(L(QStringLiteral("부모(참조되는 쪽)")), 0xe08a2c));
  }
  hintText_->setText(hintText(layers, c.floorNames()));
  show2d_->setVisible(!layers && c.focus().has_value());
  refreshOptions();
  if (const auto& tip = c.tip()) {
    // Newlines become <br> only after escaping, or the tags themselves would be escaped and shown
    // as text. Both texts go into one arg call, so a "%2" inside a table's text is not taken for a
    // placeholder.
    tipText_->setText(QStringLiteral("<b>%1</b><br><small>%2</small>")
                          .arg(tip->text.toHtmlEscaped(), tip->sub.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    tip_->adjustSize();
    // The tip's point is in the stage's coordinates and is mapped to area_, the tip's parent. The
    // shift of 14 each way keeps the pane clear of the point: (100, 50) puts its corner at (114,
    // 64) when the stage fills the area.
    tip_->move(stage_->mapTo(area_, tip->at.toPoint()) + QPoint(14, 14));
    tip_->show();
    tip_->raise();
  } else {
    tip_->hide();
  }
  refreshing_ = false;
  // New texts change the size of the legend and the hint, so they are measured and placed again
  // here.
  placeOverlays();
}

void SpaceView::placeOverlays() {
  stage_->setGeometry(area_->rect());
  legend_->adjustSize();
  legend_->move(10, 10);
  legend_->raise();
  // The width limit must be set before adjustSize, which wraps the text to fit it. In an area of
  // 600 by 400 the limit is 584, and a hint of 500 by 30 then lands at (50, 362). The limit
  // doesn't sink below 120, however narrow the area.
  hint_->setMaximumWidth(std::max(120, area_->width() - 16));
  hint_->adjustSize();
  hint_->move((area_->width() - hint_->width()) / 2, area_->height() - hint_->height() - 8);
  hint_->raise();
}

void SpaceView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeOverlays();
}

void SpaceView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::PaletteChange) {
    const QString scheme = palette().color(QPalette::Window).lightnessF() < 0.5 ? QStringLiteral("dark") : QStringLiteral("light");
    // Palette changes that stay on the same side of the lightness limit are not passed on. The new
    // scheme is stored first, so that a refresh following from themeChanged already gets the new
    // answer from dark().
    if (scheme != scheme_) {
      scheme_ = scheme;
      controller_->themeChanged();
    }
  }
}

// ---- the options row ----

namespace SpaceOptions {

QStringList suggestions(const QList<Space::Table>& tables, const QString& query) {
  QStringList out;
  if (query.isEmpty()) return out;
  const QString q = query.toLower();
  for (const Space::Table& t : tables) {
    if (!t.name.toLower().contains(q) && !t.comment.toLower().contains(q)) continue;
    out << t.label();
    if (out.size() == 20) break;
  }
  return out;
}

QString findPlaceholder(const QList<Space::Table>& tables, const std::optional<QString>& focus) {
  if (focus)
    for (const Space::Table& t : tables)
      if (t.id == *focus) return L(QStringLiteral("가운데: {0}"), t.name);
  return L(QStringLiteral("테이블 찾기"));
}

// Rounded, not cut off: (1 - 0.9) * 100 comes out just below 10 in floating point, and a plain
// cast would give 9.
int transparency(double glassOpacity) { return int(std::lround((1 - glassOpacity) * 100)); }

QString transparencyText(double glassOpacity) { return QString::number(transparency(glassOpacity)) + u'%'; }

QString widthText(double lineWidth) {
  // The tolerance lets a width that is whole but for floating-point error print without a decimal:
  // 2.0 gives "2px", while 2.5 gives "2.5px", or "2,5px" in a locale with a decimal comma.
  const bool whole = std::abs(lineWidth - std::round(lineWidth)) < 1e-9;
  return QLocale().toString(lineWidth, 'f', whole ? 0 : 1) + QStringLiteral("px");
}

QColor wellColor(const std::optional<QString>& lineColor, bool dark) {
  if (lineColor)
    if (const auto c = Space::cssColor(*lineColor)) return *c;
  return dark ? QColor(213, 216, 222) : QColor(Qt::black);
}

} // namespace SpaceOptions

namespace {

// A group of parts, 4 apart and centred vertically, that the row places as one item.
QWidget* group(QWidget* parent, const QString& help, std::initializer_list<QWidget*> parts) {
  auto* g = new QWidget(parent);
  g->setToolTip(help);
  auto* row = new QHBoxLayout(g);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // Adding a part to the layout also makes it a child of the group, whatever its parent was, so
  // hiding the group hides its parts.
  for (QWidget* w : parts) row->addWidget(w, 0, Qt::AlignVCenter);
  return g;
}

QLabel* fixedText(QWidget* parent, int width) {
  auto* l = new QLabel(parent);
  l->setFont(Look::digits(l->font()));
  // The fixed width keeps the items to the right from shifting as the text grows, say from 5% to
  // 90%.
  l->setFixedWidth(width);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QIcon filled(const QColor& color) {
  QPixmap p(16, 12);
  p.fill(color);
  return QIcon(p);
}

} // namespace

bool SpaceView::dark() const { return scheme_ == u"dark"; }

// Makes the controls of both modes once, without their current values: refreshOptions fills those
// in and shows the set that fits the mode. Except for the two sliders, the Qt controls are
// connected through clicked, activated, textEdited and returnPressed, which setting a value from
// code doesn't emit, so a refresh can write to them freely.
QWidget* SpaceView::makeOptions() {
  auto* host = new QWidget(this);
  auto* row = new WrapRow(8, 6, host);
  const auto add = [row](QWidget* w) {
    row->addWidget(w);
    return w;
  };
  auto* title = new QLabel(L(QStringLiteral("3D 보기")), host);
  title->setFont(Look::font(Look::Text::body, QFont::Bold));
  add(title);
  // The handler gets these ids back and refreshOptions selects by them, so the three places must
  // agree. An id other than "layers" means the carousel.
  mode_ = new SegStrip({{QStringLiteral("carousel"), L(QStringLiteral("회전목마")), std::nullopt},
                        {QStringLiteral("layers"), L(QStringLiteral("ERD 펼치기")), std::nullopt}},
                       QStringLiteral("carousel"), QStringLiteral("space.mode"),
                       [this](const QVariant& id) {
                         controller_->setMode(id.toString() == u"layers" ? SpaceController::Mode::layers
                                                                         : SpaceController::Mode::carousel);
                       },
                       host);
  mode_->setObjectName(QStringLiteral("space.mode"));
  mode_->setAccessibleName(L(QStringLiteral("3D 모드")));
  mode_->setToolTip(L(QStringLiteral("회전목마: 부모 테이블 둘레에 자식 테이블을 · ERD 펼치기: ERD 를 층으로 쌓아 3D 공간에")));
  add(mode_);

  // The carousel's controls, each an item of the row.
  back_ = button(L(QStringLiteral("◀ 이전")), "space.back", L(QStringLiteral("이전 가운데 테이블로")), host);
  connect(back_, &QPushButton::clicked, controller_, &SpaceController::back);
  find_ = new QLineEdit(host);
  find_->setObjectName(QStringLiteral("space.find"));
  find_->setFixedWidth(180);
  find_->setToolTip(L(QStringLiteral("가운데에 둘 테이블 — 이름이나 주석으로")));
  suggested_ = new QStringListModel(find_);
  auto* completer = new QCompleter(suggested_, find_);
  // The completer's usual prefix match would filter a second time and lose tables found by their
  // comment or by the middle of their name, such as "orders" for "der".
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion); // the rule below filters
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  find_->setCompleter(completer);
  connect(find_, &QLineEdit::textEdited, this, [this](const QString& text) {
    suggested_->setStringList(SpaceOptions::suggestions(controller_->tables(), text));
    controller_->setQuery(text);
  });
  // Picking a suggestion only hands its label over as the query, as typing does with its text;
  // Return is what calls choose.
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& label) { controller_->setQuery(label); });
  connect(find_, &QLineEdit::returnPressed, this, [this] { controller_->choose(find_->text()); });
  depth_ = new QComboBox(host);
  depth_->setObjectName(QStringLiteral("space.depth"));
  depth_->setAccessibleName(L(QStringLiteral("깊이")));
  depth_->addItem(L(QStringLiteral("자식까지")));
  depth_->addItem(L(QStringLiteral("손자까지")));
  // The depth follows from the order of the items: index 0 is depth 1 and index 1 is depth 2.
  // refreshOptions maps it back.
  connect(depth_, &QComboBox::activated, this, [this](int i) { controller_->setDepth(i + 1); });
  spin_ = toggle(L(QStringLiteral("⟳ 회전")), "space.spin", host);
  spin_->setToolTip(L(QStringLiteral("회전목마 자동 회전")));
  connect(spin_, &QToolButton::clicked, controller_, &SpaceController::setSpin);
  carouselControls_ = {back_, find_, depth_, spin_};

  // The layer scene's controls.
  scope_ = new QComboBox(host);
  scope_->setObjectName(QStringLiteral("space.scope"));
  scope_->setAccessibleName(L(QStringLiteral("층으로 펼칠 ERD")));
  scope_->addItem(L(QStringLiteral("이 ERD 와 테이블을 나누는 ERD")));
  scope_->addItem(L(QStringLiteral("모든 ERD(12 개까지)")));
  // The second item must stay the one for all ERDs, since both this handler and refreshOptions go
  // by its index.
  connect(scope_, &QComboBox::activated, this,
          [this](int i) { controller_->setScope(i == 1 ? QStringLiteral("all") : QStringLiteral("related")); });
  floor_ = new QComboBox(host);
  floor_->setObjectName(QStringLiteral("space.floor"));
  floor_->setAccessibleName(L(QStringLiteral("보는 층")));
  floor_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  floor_->setToolTip(L(QStringLiteral("보는 층 (↑ ↓ · Home = 모든 층)")));
  // Item 0 stands for all floors and is passed on as no floor, so the other items are one ahead of
  // the floor's index: item 3 is floor 2, which the list labels as the third.
  connect(floor_, &QComboBox::activated, this, [this](int i) {
    controller_->setFloor(i <= 0 ? std::nullopt : std::optional<int>(i - 1));
  });
  up_ = button(QStringLiteral("▲"), "space.up", L(QStringLiteral("위층 (↑) — 맨 위에서 한 번 더 누르면 모든 층")), host);
  connect(up_, &QPushButton::clicked, controller_, &SpaceController::floorUp);
  down_ = button(QStringLiteral("▼"), "space.down", L(QStringLiteral("아래층 (↓)")), host);
  connect(down_, &QPushButton::clicked, controller_, &SpaceController::floorDown);
  for (QPushButton* arrow : {up_, down_}) // as narrow as their arrows, not a push button's least width
    arrow->setFixedWidth(arrow->fontMetrics().horizontalAdvance(arrow->text()) + 24);
  names_ = toggle(L(QStringLiteral("층 이름")), "space.names", host);
  names_->setToolTip(L(QStringLiteral("층마다 ERD 이름 보이기 · 숨기기")));
  connect(names_, &QToolButton::clicked, controller_, &SpaceController::setFloorNames);
  unlit_ = button(L(QStringLiteral("강조 끄기")), "space.unlit", QString(), host);
  connect(unlit_, &QPushButton::clicked, this, [this] { controller_->setLit(std::nullopt); });
  layerControls_ = {scope_, floor_, up_, down_, names_, unlit_};
  for (QWidget* w : carouselControls_) add(w);
  for (QWidget* w : layerControls_) add(w);

  comments_ = toggle(L(QStringLiteral("주석")), "space.comments", host);
  // This setting belongs to the window's account, not to the controller; the way back is the
  // account's commentsChanged signal, connected in the constructor.
  connect(comments_, &QToolButton::clicked, this, [this](bool on) { model_.account().setComments(on); });
  add(comments_);
  glass_ = toggle(L(QStringLiteral("🧊 유리")), "space.glass", host);
  glass_->setToolTip(L(QStringLiteral("테이블을 두께 있는 유리판으로")));
  connect(glass_, &QToolButton::clicked, controller_, &SpaceController::setGlass);
  add(glass_);

  // Transparency: 0 is opaque frosted glass, 90 the clearest, in steps of 5.
  opacity_ = new QSlider(Qt::Horizontal, host);
  opacity_->setObjectName(QStringLiteral("space.opacity"));
  opacity_->setRange(0, 18);
  opacity_->setPageStep(1);
  opacity_->setFixedWidth(90);
  // One slider step is 5 percent of transparency, turned round into opacity: 0 gives 1.0, 7 gives
  // 0.65 and 18 gives 0.10.
  connect(opacity_, &QSlider::valueChanged, this, [this](int v) {
    if (!refreshing_) controller_->setGlassOpacity((100 - v * 5) / 100.0);
  });
  opacityText_ = fixedText(host, 34);
  transparency_ = group(host, L(QStringLiteral("유리의 투명도 — 높을수록 맑아 뒤가 비침, 0% 는 뒤를 가리는 젖빛 유리")),
                        {new QLabel(L(QStringLiteral("투명도")), host), opacity_, opacityText_});
  add(transparency_);

  // The relationship lines: colour (layers only) and width.
  well_ = new QToolButton(host);
  well_->setObjectName(QStringLiteral("space.lineColor"));
  well_->setAccessibleName(L(QStringLiteral("관계선 색")));
  connect(well_, &QToolButton::clicked, this, &SpaceView::chooseLineColor);
  auto_ = toggle(L(QStringLiteral("자동")), "space.lineAuto", host);
  auto_->setToolTip(L(QStringLiteral("관계선 색을 테마에 맞춤(2D 와 같은 선 색)")));
  // The click has already switched the button off when this runs, so the else branch switches it
  // back on. setChecked doesn't emit clicked, so the handler isn't entered again.
  connect(auto_, &QToolButton::clicked, this, [this](bool on) {
    // Off only by picking a colour in the well.
    if (on) controller_->setLineColor(std::nullopt);
    else auto_->setChecked(true);
  });
  lineWidth_ = new QSlider(Qt::Horizontal, host);
  lineWidth_->setObjectName(QStringLiteral("space.lineWidth"));
  // Raising the minimum to 2 lifts the slider from 0 and emits valueChanged. The handler is
  // connected further down, so building the row doesn't send a width of 1 to the controller.
  lineWidth_->setRange(2, 12); // half points: 1 to 6 in steps of 0.5
  lineWidth_->setPageStep(1);
  lineWidth_->setFixedWidth(80);
  connect(lineWidth_, &QSlider::valueChanged, this, [this](int v) {
    if (!refreshing_) controller_->setLineWidth(v / 2.0);
  });
  lineWidthText_ = fixedText(host, 36);
  add(group(host, L(QStringLiteral("관계선 색 · 굵기")),
            {new QLabel(L(QStringLiteral("관계선")), host), well_, auto_, lineWidth_, lineWidthText_}));
  return host;
}

void SpaceView::chooseLineColor() {
  // The dialog is made at the first use and kept, so its signal is connected just once; a
  // connection for each opening would set the colour several times.
  if (!colors_) {
    colors_ = new QColorDialog(this);
    colors_->setObjectName(QStringLiteral("space.lineColors"));
    colors_->setOptions(QColorDialog::DontUseNativeDialog);
    connect(colors_, &QColorDialog::colorSelected, this,
            [this](const QColor& picked) { controller_->setLineColor(Space::css(picked)); });
  }
  // Starts from the colour the well shows, which is the theme's own when none is stored. open()
  // returns at once, and a choice arrives later through colorSelected, which a cancelled dialog
  // doesn't emit.
  colors_->setCurrentColor(SpaceOptions::wellColor(controller_->lineColor(), dark()));
  colors_->open();
}

// Call this only while refreshing_ is set, as refresh does, because it moves both sliders.
void SpaceView::refreshOptions() {
  const SpaceController& c = *controller_;
  const bool layers = c.mode() == SpaceController::Mode::layers;
  mode_->setSelection(layers ? QStringLiteral("layers") : QStringLiteral("carousel"));
  for (QWidget* w : carouselControls_) w->setVisible(!layers);
  for (QWidget* w : layerControls_) w->setVisible(layers);
  back_->setEnabled(!c.history().isEmpty());
  find_->setPlaceholderText(SpaceOptions::findPlaceholder(c.tables(), c.focus()));
  // Setting the text moves the cursor to the end, so it is left alone when it already matches;
  // otherwise typing in the middle of the query would be disturbed.
  if (find_->text() != c.query()) find_->setText(c.query());
  depth_->setCurrentIndex(c.depth() == 1 ? 0 : 1);
  spin_->setChecked(c.spin());
  scope_->setCurrentIndex(c.scope() == u"all" ? 1 : 0);
  // The floor list only when the floors changed: the list may be open.
  QList<QString> items{L(QStringLiteral("모든 층"))};
  for (int i = 0; i < int(c.floors().size()); ++i) items << L(QStringLiteral("{0}층 · {1}"), i + 1, c.floors()[i].name);
  // floorItems_ starts out empty, while items holds at least the entry for all floors, so the
  // first pass fills the box.
  if (items != floorItems_) {
    floorItems_ = items;
    floor_->clear();
    floor_->addItems(items);
  }
  // Comes after the refill, which resets the current item. The 1 added skips the entry for all
  // floors.
  floor_->setCurrentIndex(c.floor() ? *c.floor() + 1 : 0);
  up_->setEnabled(c.floor().has_value());
  // The last index is the lowest floor: with four floors, floor 3 turns the down button off. With
  // no floor chosen, down works and up doesn't.
  down_->setEnabled(!(c.floor() && *c.floor() + 1 == int(c.floors().size())));
  names_->setChecked(c.floorNames());
  unlit_->setVisible(layers && c.lit().has_value());
  const bool comments = model_.account().comments();
  comments_->setChecked(comments);
  comments_->setToolTip(comments ? L(QStringLiteral("테이블 · 컬럼 이름으로 보기"))
                                 : L(QStringLiteral("테이블 · 컬럼 이름 대신 주석으로 보기(첫 구분자 앞까지, 주석이 없으면 이름) — 2D 다이어그램과 같은 설정")));
  glass_->setChecked(c.glass());
  transparency_->setVisible(c.glass());
  opacity_->setValue(int(std::lround(SpaceOptions::transparency(c.glassOpacity()) / 5.0)));
  // The text comes from the stored value, not from the slider's step: an opacity of 0.88 reads 12%
  // while the slider rests at 10%.
  opacityText_->setText(SpaceOptions::transparencyText(c.glassOpacity()));
  well_->setVisible(layers);
  well_->setIcon(filled(SpaceOptions::wellColor(c.lineColor(), dark())));
  auto_->setVisible(layers);
  auto_->setChecked(!c.lineColor().has_value());
  // Undoes the halving in the slider's handler: a width of 2.5 is position 5.
  lineWidth_->setValue(int(std::lround(c.lineWidth() * 2)));
  lineWidthText_->setText(SpaceOptions::widthText(c.lineWidth()));
}

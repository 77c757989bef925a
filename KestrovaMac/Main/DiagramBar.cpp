/*
 * Shows the state of the open diagram as a row of labels and buttons, and passes clicks on to the
 * model, its account or the canvas. The controls are not updated one by one: a change signal goes
 * through schedule_ to rebuild, which throws the row away and makes it again from the model.
 * rebuild also lists the controls that may be given up, and fitWidth then hides as many of them as
 * the width demands, again on every resize.
 */
#include "Main/DiagramBar.h"

#include "Main/AppCommands.h"
#include "Main/ArrangeItems.h"
#include "Views/AppIcons.h"
#include "Main/MainHooks.h"
#include "Main/MainRules.h"
#include "Views/ShortcutTable.h"

#include "Canvas/DiagramCanvas.h"
#include "Views/ElidedLabel.h"
#include "Window/AppModel.h"
#include "Window/DiagramKinds.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

namespace {

QColor secondary(const QPalette& p) {
  QColor c = p.color(QPalette::WindowText);
  c.setAlphaF(0.6);
  return c;
}

// The bar's buttons and toggles are framed, so that "100%" (actual size) reads as a button beside
// the zoom read-out's plain percentage; only the mode switch is a plain text button.
QToolButton* button(QWidget* parent, const char* id, const QString& text, const QString& tip, bool enabled,
                    bool framed = true) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(id));
  b->setText(text);
  b->setToolTip(ShortcutTable::shown(tip));
  b->setEnabled(enabled);
  b->setAutoRaise(!framed);
  // A click on the bar leaves the keyboard focus where it was, in a text field or on the canvas.
  b->setFocusPolicy(Qt::NoFocus);
  b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // whole or not at all
  QFont f = b->font();
  f.setPixelSize(12);
  b->setFont(f);
  return b;
}

} // namespace

// The canvas comes as a function, asked at the moment of a click, so the bar holds no pointer to a
// canvas that may be replaced or absent.
DiagramBar::DiagramBar(AppModel& model, MainHooks& hooks, std::function<DiagramCanvas*()> canvas, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(hooks), canvas_(std::move(canvas)) {
  setObjectName(QStringLiteral("diagram.bar"));
  setFixedHeight(height);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(12, 0, 12, 0);
  layout_->setSpacing(8);
  // The loop variable has a single type, so the signals listed here must share one signature; one
  // with other parameters needs a connect of its own. A new model value shown on the bar needs its
  // signal here too, or the bar goes stale.
  for (auto signal : {&AppModel::openedChanged, &AppModel::diagramIdChanged, &AppModel::editingChanged,
                      &AppModel::liveStateChanged, &AppModel::sceneChanged, &AppModel::spaceChanged, &AppModel::apiDocChanged,
                      &AppModel::zoomChanged, &AppModel::pastChanged, &AppModel::readOnlyCopyChanged,
                      &AppModel::tidyingChanged})
    connect(&model, signal, this, [this] { schedule_(); });
  connect(&model.account(), &WindowAccount::commentsChanged, this, [this] { schedule_(); });
  connect(&model.account(), &WindowAccount::clientChanged, this, [this] { schedule_(); });
  // The first fill is made directly, as no signal has come yet.
  rebuild();
}

// Can run again and again: it starts by emptying the row and spare_, and reads everything afresh
// from the model.
void DiagramBar::rebuild() {
  while (QLayoutItem* it = layout_->takeAt(0)) {
    // takeAt hands over the layout item but not its widget, so both are disposed of here. The
    // widget goes by deleteLater because the change behind this rebuild may have come from its own
    // click.
    if (it->widget()) it->widget()->deleteLater();
    delete it;
  }
  spare_.clear();
  AppModel& m = model_;
  const QString type = m.scene() ? m.scene()->diagramType : QString();
  const QColor dim = secondary(palette());

  // Without an open project or a matching diagram the left side stays empty, while the controls on
  // the right are still made.
  if (const auto* d = MainRules::diagramOf(m.opened() ? &*m.opened() : nullptr, m.diagramId())) {
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("bar.icon"));
    icon->setPixmap(AppIcons::icon(DiagramKinds::icon(d->type), dim).pixmap(16, 16));
    layout_->addWidget(icon);
    auto* name = new ElidedLabel(d->name, 160, this);
    QFont nf = name->font();
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    name->setObjectName(QStringLiteral("bar.name"));
    layout_->addWidget(name);
    // Whole or not at all: a cut kind ("ERD · 도…") says nothing, so without room it steps aside
    // first (the spare controls below).
    auto* kind = new QLabel(L(QStringLiteral("{0} · 도형 {1}"), DiagramKinds::typeName(d->type), qint64(d->shapes)), this);
    QPalette kp = kind->palette();
    kp.setColor(QPalette::WindowText, dim);
    kind->setPalette(kp);
    kind->setObjectName(QStringLiteral("bar.kind"));
    layout_->addWidget(kind);
  }
  // Takes up the free width, which keeps the name at the left edge and the controls at the right.
  layout_->addStretch(1);

  if (m.canEdit()) {
    const bool editing = m.editing();
    QToolButton* mode = button(this, "bar.mode", editing ? L(QStringLiteral("편집 중")) : L(QStringLiteral("보기 모드")),
                               editing ? L(QStringLiteral("누르면 보기 모드로 (⌥⇧E)")) : L(QStringLiteral("누르면 편집 모드로 (⌥⇧E)")),
                               true, false);
    QFont f = mode->font();
    f.setWeight(editing ? QFont::DemiBold : QFont::Normal);
    mode->setFont(f);
    QPalette mp = mode->palette();
    mp.setColor(QPalette::ButtonText, editing ? palette().color(QPalette::Highlight) : dim);
    mode->setPalette(mp);
    connect(mode, &QToolButton::clicked, this, [this] { AppCommands::toggleEditing(model_, hooks_); });
    layout_->addWidget(mode);
  }
  if (const auto& live = m.liveState()) {
    QString text, tip;
    if (*live == u"live") {
      text = L(QStringLiteral("● 실시간"));
      tip = L(QStringLiteral("다른 사람의 편집이 바로 들어옵니다"));
    } else if (*live == u"polling") {
      text = L(QStringLiteral("동기화(폴링)"));
      tip = L(QStringLiteral("실시간 연결이 안 되어 3초마다 따라갑니다"));
    } else if (*live == u"connecting") {
      text = L(QStringLiteral("연결 중…"));
    } else {
      // Any state other than the three above, an unknown one included, reads as disconnected. An
      // absent state gets no label at all.
      text = L(QStringLiteral("연결 끊김"));
    }
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("bar.live"));
    label->setToolTip(tip);
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, *live == u"live" ? QColor(0x2E, 0xA0, 0x43) : dim);
    label->setPalette(lp);
    layout_->addWidget(label);
  }

  // The button depends on the lines being arrangeable, even though its menu can offer table
  // layouts as well; those check for themselves.
  if (m.canEdit() && m.editing() && m.canArrange(QStringLiteral("lines"))) {
    QToolButton* arrange = button(this, "bar.arrange", L(QStringLiteral("자동 정리")),
                                  L(QStringLiteral("관계선을 테이블을 피해 직각으로 다시, 또는 테이블 배치까지 — 서버가 계산, 실행 취소 한 번")),
                                  !m.tidying());
    auto* menu = new QMenu(arrange);
    menu->setObjectName(QStringLiteral("bar.arrange.menu"));
    // The entries read the selection as the menu opens: the centred items follow the chosen table.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
      menu->clear();
      ArrangeItems::addBarEntries(*menu, model_);
    });
    arrange->setMenu(menu);
    arrange->setPopupMode(QToolButton::InstantPopup);
    layout_->addWidget(arrange);
  }

  const bool scene = m.scene() != nullptr;
  QToolButton* comments = button(this, "bar.comments", L(QStringLiteral("주석")),
                                 L(QStringLiteral("ERD 의 테이블 · 컬럼을 이름 대신 주석으로 (주석이 없으면 이름)")),
                                 scene && type == u"ERDiagram");
  comments->setCheckable(true);
  // Set before the connect below: toggled also fires for changes made in code, and the other order
  // would write the account's value back to it during a rebuild.
  comments->setChecked(m.account().comments());
  connect(comments, &QToolButton::toggled, this, [this](bool on) { model_.account().setComments(on); });
  layout_->addWidget(comments);
  const bool classes = scene && type == u"ClassDiagram";
  QToolButton* apiDoc = button(this, "bar.apidoc", L(QStringLiteral("API 문서")),
                               L(QStringLiteral("OpenAPI YAML 과 문서로 보기 — 편집 모드면 YAML 을 고쳐 다이어그램에 적용")), classes);
  apiDoc->setCheckable(true);
  apiDoc->setChecked(m.apiDoc());
  // clicked fires only for the user, so setting the check mark in code never reaches the model.
  connect(apiDoc, &QToolButton::clicked, this, [this](bool on) { model_.setApiDoc(on); });
  layout_->addWidget(apiDoc);
  QToolButton* space = button(this, "bar.3d", QStringLiteral("3D"), L(QStringLiteral("3D 보기 (⌥⇧3)")),
                              scene && type == u"ERDiagram");
  // Not a checkable button: the click flips whatever the model holds at that moment.
  connect(space, &QToolButton::clicked, this, [this] { model_.setSpace(!model_.space()); });
  layout_->addWidget(space);
  const bool view = scene && !m.space();
  // The flag counts only on a class diagram. Left on while an ER diagram is shown, it does not
  // turn off fit and 100%.
  const bool showsApiDoc = classes && m.apiDoc();
  QToolButton* fit = button(this, "bar.fit", L(QStringLiteral("맞춤")), L(QStringLiteral("화면에 맞춤 (⌘0)")), view && !showsApiDoc);
  connect(fit, &QToolButton::clicked, this, [this] {
    if (auto* c = canvas_()) c->fit();
  });
  layout_->addWidget(fit);
  QToolButton* actual = button(this, "bar.100", QStringLiteral("100%"), L(QStringLiteral("실제 크기 (⌘1)")), view && !showsApiDoc);
  connect(actual, &QToolButton::clicked, this, [this] {
    if (auto* c = canvas_()) c->actualSize();
  });
  layout_->addWidget(actual);
  auto* zoom = new QLabel(view ? QStringLiteral("%1%").arg(m.zoom()) : QString(), this);
  zoom->setObjectName(QStringLiteral("bar.zoom"));
  zoom->setAccessibleName(L(QStringLiteral("배율")));
  // A fixed width keeps the buttons beside it from shifting as the digits change, or when the text
  // is empty in 3D.
  zoom->setFixedWidth(44);
  zoom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont zf = zoom->font();
  zf.setStyleHint(QFont::Monospace);
  zoom->setFont(zf);
  QPalette zp = zoom->palette();
  zp.setColor(QPalette::WindowText, dim);
  zoom->setPalette(zp);
  layout_->addWidget(zoom);
  // Shown now rather than when the queued show of a new child comes: a control not yet shown would
  // not count in the width the fit measures.
  for (int i = 0; i < layout_->count(); ++i)
    if (QWidget* w = layout_->itemAt(i)->widget()) w->show();
  // Going through the names in the outer loop puts spare_ in order of sacrifice, not of position.
  // The icon, the name and the mode switch are not listed, so they stay however narrow the bar
  // gets. A control not made this time is simply not found.
  for (const char* name : {"bar.kind", "bar.live", "bar.100", "bar.3d", "bar.apidoc", "bar.comments", "bar.zoom", "bar.arrange", "bar.fit"})
    for (int i = 0; i < layout_->count(); ++i)
      if (QWidget* w = layout_->itemAt(i)->widget(); w && w->objectName() == QLatin1String(name)) spare_.emplace_back(w);
  fitWidth();
}

// The layout would otherwise report the width of all its visible controls as the minimum, and the
// pane could not become narrow enough for fitWidth to have any effect.
QSize DiagramBar::minimumSizeHint() const { return {0, height}; }

void DiagramBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitWidth();
}

void DiagramBar::fitWidth() {
  // Everything comes back first, so a bar that has grown wider regains what it gave up earlier.
  for (const auto& w : spare_)
    if (w) w->setVisible(true);
  for (const auto& w : spare_) {
    // The layout caches its minimum size; dropping it makes the next measure leave out the control
    // just hidden. With 400 px of room and a need of 470, hiding a 62 px kind label and its 8 px
    // gap gives 400, and the loop stops there with the rest still shown.
    layout_->invalidate();
    if (layout_->minimumSize().width() <= width()) break;
    if (w) w->setVisible(false);
  }
}

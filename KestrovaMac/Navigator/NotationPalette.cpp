/*
 * Shows the window model's drawing tools as a column of rows that can fold to icons. When the
 * diagram, the open project or the editing state changes, `load` asks the model for the tools;
 * paletteChanged then leads to `rebuild`, which replaces the whole list, while a mere change of
 * the active tool goes to `refreshRows` and keeps the rows. A row's clicks return to the model
 * through paletteClick, and a "place" tool can also leave as a drag carrying its id.
 */
#include "Navigator/NotationPalette.h"

#include "Canvas/DiagramCanvas.h"
#include "Views/AppIcons.h"
#include "Views/Look.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace PaletteRules {

QList<std::pair<QString, QList<CoreEngine::Tool>>> groups(const QList<CoreEngine::Tool>& palette) {
  QList<std::pair<QString, QList<CoreEngine::Tool>>> out;
  const std::pair<const char*, QString> order[] = {
      {"diagram", QString()}, {"common", L(QStringLiteral("공통"))}, {"draw", L(QStringLiteral("그리기"))}};
  // One pass over the palette per group, so the groups follow this order whatever the input's,
  // while tools inside a group keep theirs.
  for (const auto& [group, title] : order) {
    QList<CoreEngine::Tool> tools;
    for (const auto& tool : palette)
      if (tool.group == QLatin1String(group)) tools << tool;
    if (!tools.isEmpty()) out.append({title, tools});
  }
  return out;
}

QString tip(const CoreEngine::Tool& tool) {
  // A tool without an id cannot be used yet. Its row is still listed, drawn faded, and this text
  // says why it does not respond.
  if (!tool.tool) return L(QStringLiteral("{0} ({1}) — Kestrova 에서는 아직 만들 수 없습니다"), tool.label, tool.vp);
  if (tool.mode == QLatin1String("place"))
    return L(QStringLiteral("{0} ({1}) — 누르고 종이를 누르거나, 종이로 끌어다 놓기 · 두 번 누르면 계속 쓰기"), tool.label,
             tool.vp);
  if (tool.mode == QLatin1String("connect"))
    return L(QStringLiteral("{0} ({1}) — 누르고 두 요소를 차례로 · 두 번 누르면 계속 쓰기"), tool.label, tool.vp);
  return tool.label + QStringLiteral(" — Esc");
}

} // namespace PaletteRules

namespace {
constexpr int rowHeight = 26;
constexpr int dragDistance = 4; // a move of exactly this much is still a click
} // namespace

PaletteRow::PaletteRow(CoreEngine::Tool tool, std::function<void(int)> click, QWidget* parent)
    : QWidget(parent), tool_(std::move(tool)), click_(std::move(click)) {
  setObjectName(QStringLiteral("palette.") + tool_.identity());
  setToolTip(PaletteRules::tip(tool_));
  setAccessibleName(tool_.label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The drag carries only the canvas's private type, which no other application reads.
  drag = [this](QMimeData* mime) {
    // The drag takes ownership of the mime data, and Qt disposes of the drag object itself
    // afterwards.
    auto* d = new QDrag(this);
    d->setMimeData(mime);
    if (!tool_.icon.isNull()) d->setPixmap(QPixmap::fromImage(tool_.icon).scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The middle of the 24 by 24 pixmap, so the icon sits centred under the pointer.
    d->setHotSpot(QPoint(12, 12));
    d->exec(Qt::CopyAction);
  };
}

QMimeData* PaletteRow::mimeFor(const QString& tool) {
  auto* mime = new QMimeData;
  mime->setData(DiagramCanvas::toolMimeType(), tool.toUtf8());
  return mime;
}

void PaletteRow::setShown(bool on, bool sticky, bool collapsed) {
  // `refreshRows` calls this for each row at every tool change; the early return limits the
  // repaint to rows whose state differs.
  if (on == on_ && sticky == sticky_ && collapsed == collapsed_) return;
  on_ = on;
  sticky_ = sticky;
  collapsed_ = collapsed;
  // Folding changes the hinted width from 150 to 32, so the layout has to ask again.
  updateGeometry();
  update();
}

QSize PaletteRow::sizeHint() const { return {collapsed_ ? 32 : 150, rowHeight}; }

void PaletteRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool usable = tool_.tool.has_value();
  if (on_) Look::roundBox(p, QRectF(rect()), 5, Look::withAlpha(Look::accent(this), 0.16));
  const int side = collapsed_ ? 7 : 6;
  const QRectF iconBox(side, (height() - 18) / 2.0, 18, 18);
  const QColor tint = on_ ? Look::accent(this) : usable ? Look::primary(this) : Look::withAlpha(Look::secondary(this), 0.4);
  if (!tool_.icon.isNull()) {
    // An icon smaller than 18 by 18 keeps its own size and is centred in the box, not enlarged.
    const QSizeF own = tool_.icon.deviceIndependentSize().boundedTo(QSizeF(18, 18));
    // SourceIn replaces the colour but keeps the icon's alpha, so the icon acts as a mask for the
    // tint. That needs a format with an alpha channel, and the tool's own image stays untouched
    // because the painting goes to a copy.
    QImage tinted = tool_.icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter t(&tinted);
    t.setCompositionMode(QPainter::CompositionMode_SourceIn);
    t.fillRect(tinted.rect(), tint);
    // The inner painter has to finish before its image is drawn with the outer one.
    t.end();
    p.drawImage(QRectF(iconBox.center() - QPointF(own.width() / 2, own.height() / 2), own), tinted);
  }
  if (collapsed_) return;
  QFont font = p.font();
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(usable ? Look::primary(this) : Look::withAlpha(Look::secondary(this), 0.5));
  // The label runs from 6 pixels after the icon to the side margin: in a row 150 wide the icon
  // ends at 24, so the text spans 30 to 144.
  QRectF text(iconBox.right() + 6, 0, width() - iconBox.right() - 6 - side, height());
  if (on_ && sticky_) {
    // The kept tool's pin, drawn: the desktop has no colour emoji font to show "📌" with.
    const QPointF head(text.right() - 5, height() / 2.0 - 2.5);
    p.setPen(QPen(Look::accent(this), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(head, head + QPointF(-3.5, 6.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x48, 0x4D));
    p.drawEllipse(head, 3.2, 3.2);
    p.setPen(usable ? Look::primary(this) : Look::withAlpha(Look::secondary(this), 0.5));
    // The pin reaches about 8.5 pixels in from the right edge; giving up 14 leaves a gap before
    // the elided label.
    text.setRight(text.right() - 14);
  }
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(font).elidedText(tool_.label, Qt::ElideRight, text.width()));
}

// Qt's default double-click handler forwards to this one, so the second press arrives here with
// the double-click type. A double click therefore reports click 1 on the first release and click 2
// on the second press; the release after that reports nothing, because the stored count is 2.
void PaletteRow::mousePressEvent(QMouseEvent* e) {
  // Leaving `down_` empty for an unusable tool or another button is what keeps the move and
  // release handlers from acting.
  if (!tool_.tool || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const int count = e->type() == QEvent::MouseButtonDblClick ? 2 : 1;
  down_ = std::make_pair(e->position().toPoint(), count);
  dragged_ = false;
  if (count >= 2 && click_) click_(count);
}

void PaletteRow::mouseMoveEvent(QMouseEvent* e) {
  if (!tool_.tool || tool_.mode != QLatin1String("place") || dragged_ || !down_) return;
  const QPoint d = e->position().toPoint() - down_->first;
  // Moving by (3, 1) sums to 4 and is still a click; (3, 2) sums to 5 and starts the drag.
  if (std::abs(d.x()) + std::abs(d.y()) <= dragDistance) return;
  // Set before the drag runs, so that further moves start no second drag and the release does not
  // count as a click.
  dragged_ = true;
  if (drag) drag(mimeFor(*tool_.tool));
}

void PaletteRow::mouseReleaseEvent(QMouseEvent*) {
  if (!dragged_ && down_ && down_->second == 1 && click_) click_(1);
  down_.reset();
}

NotationPalette::NotationPalette(AppModel& model, QWidget* parent) : QWidget(parent), model_(&model) {
  setObjectName(QStringLiteral("palette"));
  // Read before the first `rebuild`, which takes the width, the arrow and the row layout from it.
  collapsed_ = QSettings().value(QLatin1String(collapsedKey), false).toBool();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  header->setFixedHeight(30);
  auto* top = new QHBoxLayout(header);
  top->setContentsMargins(8, 0, 8, 0);
  top->setSpacing(4);
  title_ = new QLabel(L(QStringLiteral("노테이션")), header);
  title_->setObjectName(QStringLiteral("palette.title"));
  QFont caption = Look::font(Look::Text::caption, QFont::DemiBold);
  title_->setFont(caption);
  title_->setForegroundRole(QPalette::PlaceholderText);
  collapse_ = new QToolButton(header);
  collapse_->setObjectName(QStringLiteral("palette.collapse"));
  collapse_->setAutoRaise(true);
  collapse_->setIconSize(QSize(12, 12));
  connect(collapse_, &QToolButton::clicked, this, [this] { setCollapsed(!collapsed_); });
  top->addWidget(title_);
  top->addStretch(1);
  top->addWidget(collapse_);
  column->addWidget(header);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("palette.scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll_, 1);

  connect(&model, &AppModel::paletteChanged, this, &NotationPalette::rebuild);
  connect(&model, &AppModel::toolChanged, this, &NotationPalette::refreshRows);
  // The zero timer puts the load off until the code that emitted the signal has returned to the
  // event loop. With `this` as its context, a waiting call is dropped if the palette is destroyed
  // first.
  for (auto signal : {&AppModel::diagramIdChanged, &AppModel::editingChanged, &AppModel::openedChanged,
                      &AppModel::readOnlyCopyChanged})
    connect(&model, signal, this, [this] { QTimer::singleShot(0, this, &NotationPalette::load); });
  // The list is built first, from whatever the model already holds, so the column has its content
  // widget while the load is under way.
  rebuild();
  load();
}

void NotationPalette::load() {
  if (!model_) return;
  QPointer<AppModel> m = model_;
  // The pointer is passed as a parameter and not captured: parameters are copied into the
  // coroutine's frame, while captures would die with the temporary lambda at the first suspension.
  // The returned task is not awaited, so `load` returns without waiting for the tools.
  [](QPointer<AppModel> m) -> QCoro::Task<void> {
    if (!m) co_return;
    auto loading = m->loadPalette();
    co_await loading;
  }(m);
}

bool NotationPalette::wanted() const {
  return model_ && model_->canEdit() && model_->editing() && !model_->palette().isEmpty();
}

void NotationPalette::setCollapsed(bool value) {
  if (value == collapsed_) return;
  collapsed_ = value;
  QSettings().setValue(QLatin1String(collapsedKey), value);
  rebuild();
}

// The pointer holds until the next `rebuild`, which deletes the rows. Gives null for an unknown
// identity.
PaletteRow* NotationPalette::row(const QString& identity) const {
  for (PaletteRow* r : shown_)
    if (r->tool().identity() == identity) return r;
  return nullptr;
}

QSize NotationPalette::sizeHint() const {
  const int content = list_ ? list_->sizeHint().height() : 0;
  // 30 is the header's fixed height; the list's own hint is added so that the column can be as
  // tall as its rows.
  return {collapsed_ ? collapsedWidth : expandedWidth, 30 + content};
}

void NotationPalette::rebuild() {
  setFixedWidth(collapsed_ ? collapsedWidth : expandedWidth);
  // Icons alone leave no room for a scroll bar: the wheel scrolls that column.
  scroll_->setVerticalScrollBarPolicy(collapsed_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  title_->setVisible(!collapsed_);
  collapse_->setIcon(AppIcons::icon(collapsed_ ? QStringLiteral("sidebar.right") : QStringLiteral("sidebar.left"),
                                    Look::secondary(this)));
  collapse_->setToolTip(collapsed_ ? L(QStringLiteral("이름까지 보기")) : L(QStringLiteral("아이콘만")));
  // The old rows die with the old list in setWidget further down, so their pointers are dropped
  // before the new ones are collected.
  shown_.clear();
  list_ = new QWidget;
  list_->setObjectName(QStringLiteral("palette.list"));
  list_->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(list_);
  rows_->setContentsMargins(4, 4, 4, 4);
  rows_->setSpacing(1);
  // The rows' click callbacks hold this guarded pointer, so a click after the model is gone does
  // nothing.
  QPointer<AppModel> m = model_;
  for (const auto& [title, tools] : PaletteRules::groups(model_ ? model_->palette() : QList<CoreEngine::Tool>())) {
    if (!title.isEmpty()) {
      // The folded column has no room for a title, so a line separates the groups there. The
      // diagram's own group has an empty title and gets neither.
      if (collapsed_) {
        auto* line = new QFrame(list_);
        line->setObjectName(QStringLiteral("palette.divider"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setForegroundRole(QPalette::Mid);
        rows_->addSpacing(4);
        rows_->addWidget(line);
        rows_->addSpacing(4);
      } else {
        auto* header = new QLabel(title, list_);
        header->setObjectName(QStringLiteral("palette.group"));
        header->setFont(Look::font(Look::Text::caption));
        header->setForegroundRole(QPalette::PlaceholderText);
        header->setContentsMargins(6, 8, 0, 0);
        rows_->addWidget(header);
      }
    }
    for (const auto& tool : tools) {
      // The id is empty for an unusable tool, but such a row ignores presses and never passes it
      // on.
      const QString id = tool.tool.value_or(QString());
      auto* r = new PaletteRow(tool, [m, id](int count) {
        if (m) m->paletteClick(id, count);
      }, list_);
      rows_->addWidget(r);
      shown_ << r;
    }
  }
  rows_->addStretch(1);
  scroll_->setWidget(list_); // deletes the list before
  // New rows start unlit and unfolded, so they need the active tool and the fold state before they
  // are shown.
  refreshRows();
  updateGeometry();
  emit wantedChanged();
}

void NotationPalette::refreshRows() {
  const auto& active = model_ ? model_->tool() : std::optional<ToolState>();
  for (PaletteRow* r : shown_) {
    const auto& tool = r->tool();
    // "cursor" stands for having no active tool, so its row lights up when the model's tool is
    // unset; any other row needs an equal id. The pin needs an active sticky tool and so cannot
    // appear on the cursor row.
    const bool on = tool.tool && (*tool.tool == QLatin1String("cursor") ? !active : active && active->id == *tool.tool);
    r->setShown(on, on && active && active->sticky, collapsed_);
  }
}

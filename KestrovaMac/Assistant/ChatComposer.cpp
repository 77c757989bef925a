/*
 * Lets the user write a question, attach files or pictures to it, and send both. Files chosen in
 * the dialog and content dropped on the panel end in the same intake, which fills the shared
 * state's waiting list and its notice. The state then signals a change, and refresh rebuilds the
 * chips, the notice and the buttons from it; typing triggers the same refresh. Drops are caught by
 * an event filter on the whole panel, not by the text field. The state is shared and may outlive
 * these widgets, so delayed work holds on to the state and not to the widget.
 */
#include "Assistant/ChatComposer.h"

#include "Assistant/AiChatState.h"
#include "Assistant/FileChips.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rounded box around chips, text and buttons; its edge shows the accent while the text field
// has the focus.
class ComposerBox : public QWidget {
public:
  explicit ComposerBox(QWidget* parent) : QWidget(parent) {}
  // Not owned, and may be null, in which case no edge is drawn. The box does not notice focus
  // changes itself; the area's event filter asks for the repaint.
  const QWidget* field = nullptr;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 pen width, so the stroke stays inside the widget and is not
    // clipped.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    p.fillPath(shape, Look::primary(this, 0.06));
    if (field && field->hasFocus()) p.strokePath(shape, QPen(Look::withAlpha(Look::accent(this), 0.8), 1.5));
  }
};

// Laid over the whole panel while a drag that it takes is over it; every pointer event goes
// through it.
class DropTarget : public QWidget {
public:
  explicit DropTarget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ai.dropTarget"));
    // Without this the overlay would lie between the pointer and the panel whose event filter
    // handles the drag.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(4);
    column->addStretch(1);
    const QString accent = Look::accent(this).name();
    auto* symbol = new QLabel(QStringLiteral("📥"), this);
    symbol->setFont(Look::font(Look::Text::title3));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new QLabel(L(QStringLiteral("여기에 놓으면 첨부합니다")), this);
    title->setFont(Look::font(Look::Text::body, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1").arg(accent));
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* kinds = new QLabel(L(QStringLiteral("그림(PNG · JPEG · GIF · WebP …) · 글 파일(SQL · 마크다운 · JSON · 코드 …)")), this);
    kinds->setFont(Look::font(Look::Text::caption));
    kinds->setWordWrap(true);
    kinds->setAlignment(Qt::AlignCenter);
    // The name includes the alpha value, since a plain #RRGGBB would lose any transparency of the
    // secondary colour.
    kinds->setStyleSheet(QStringLiteral("color: %1").arg(Look::secondary(this).name(QColor::HexArgb)));
    column->addWidget(kinds);
    column->addStretch(1);
    // A child is shown along with its parent unless hidden explicitly, and this one should appear
    // only during a drag.
    hide();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(7, 7, -7, -7);
    QPainterPath shape;
    shape.addRoundedRect(r, 14, 14);
    p.fillPath(shape, Look::withAlpha(Look::accent(this), 0.1));
    QPen pen(Look::accent(this), 2);
    pen.setDashPattern({3, 2}); // in pen widths: 6 drawn, 4 left out
    p.strokePath(shape, pen);
  }
};

QToolButton* tool(const QString& text, const QString& tip, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(tip);
  b->setObjectName(QLatin1String(name));
  return b;
}

// The picture bytes a drag carries without a file: a picture type's own bytes when offered, else
// the decoded picture written as PNG.
std::optional<QByteArray> pictureBytes(const QMimeData& dropped) {
  // Moves PNG to the front and, the sort being stable, keeps the source's order for the rest:
  // TIFF, HTML, PNG becomes PNG, TIFF, HTML.
  QStringList formats = dropped.formats();
  std::stable_sort(formats.begin(), formats.end(), [](const QString& a, const QString& b) {
    return (a == QLatin1String("image/png")) > (b == QLatin1String("image/png"));
  });
  // An offered type can still deliver no data, so empty ones are passed over and the next picture
  // type is tried.
  for (const QString& f : formats)
    if (f.startsWith(QLatin1String("image/")))
      if (QByteArray bytes = dropped.data(f); !bytes.isEmpty()) return bytes;
  if (!dropped.hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(dropped.imageData());
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return bytes;
}

// Links that are not local files are skipped. A picture dragged with only a web address thus gives
// no path, and take goes on to its picture data.
QStringList localFiles(const QMimeData& dropped) {
  QStringList paths;
  for (const QUrl& url : dropped.urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

} // namespace

ChatComposer::ChatComposer(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("ai.input"));
  setPlaceholderText(L(QStringLiteral("AI 에게 할 말")));
  setTabChangesFocus(true);
  // The size hint depends on the text, so the layout has to ask for it again after each change.
  connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

// For a plain text document the layout's height counts lines, not pixels, hence the
// multiplication. With a line spacing of 16 and a margin of 4, three lines give 3 * 16 + 8 + 4 =
// 60; twelve lines are held at eight and give 140.
QSize ChatComposer::sizeHint() const {
  const int line = fontMetrics().lineSpacing();
  const int lines = std::clamp(int(document()->size().height()), 1, 8);
  return {200, lines * line + 2 * int(document()->documentMargin()) + 4};
}

// Return and the keypad's Enter submit unless Alt or Shift is held; either of those gives a line
// break instead. Submitting swallows the key even when the question cannot go, so no stray line
// break lands in the text.
void ChatComposer::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
    if (onSubmit) onSubmit();
    return;
  }
  if (enter) {
    insertPlainText(QStringLiteral("\n"));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// Builds the widgets and installs this object as event filter on both the field and the panel;
// eventFilter tells the two apart.
ChatComposerArea::ChatComposerArea(std::shared_ptr<AiChatState> state, QWidget* panel)
    : QWidget(panel), state_(std::move(state)) {
  setObjectName(QStringLiteral("ai.composer"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 6, 12, 12);
  column->setSpacing(6);
  noticeLine_ = new QLabel(this);
  noticeLine_->setObjectName(QStringLiteral("ai.notice"));
  noticeLine_->setWordWrap(true);
  noticeLine_->setFont(Look::font(Look::Text::caption));
  noticeLine_->setStyleSheet(QStringLiteral("color: #e8870e"));
  noticeLine_->hide();
  column->addWidget(noticeLine_);

  auto* box = new ComposerBox(this);
  box_ = box;
  boxColumn_ = new QVBoxLayout(box_);
  boxColumn_->setContentsMargins(8, 8, 8, 8);
  boxColumn_->setSpacing(6);
  input_ = new ChatComposer(box_);
  box->field = input_;
  input_->setFrameShape(QFrame::NoFrame);
  // The field paints no background of its own, so the rounded fill of the box shows through.
  input_->viewport()->setAutoFillBackground(false);
  input_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; padding: 0 4px; }"));
  // Dropped files are attachments, never text in the field: the panel takes every drop.
  input_->setAcceptDrops(false);
  input_->installEventFilter(this);
  input_->onSubmit = [this] { send(); };
  // Typing decides whether there is something to send, so the send button is checked again on each
  // change.
  connect(input_, &QPlainTextEdit::textChanged, this, &ChatComposerArea::refresh);
  boxColumn_->addWidget(input_);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  attachButton_ = tool(QStringLiteral("📎"), L(QStringLiteral("파일 · 그림 첨부")), "ai.attach", box_);
  attachButton_->setAutoRaise(true);
  connect(attachButton_, &QToolButton::clicked, this, &ChatComposerArea::choose);
  actions->addWidget(attachButton_);
  auto* hint = new QLabel(L(QStringLiteral("↵ 보내기 · ⌥↵ 줄바꿈 · 끌어 놓기로 첨부")), box_);
  QFont small = Look::font(Look::Text::caption);
  small.setPixelSize(std::max(9, small.pixelSize() - 1));
  hint->setFont(small);
  hint->setStyleSheet(QStringLiteral("color: %1").arg(Look::secondary(this).name(QColor::HexArgb)));
  hint->setMinimumWidth(0);
  // The hint's own width is ignored, so a long translation cannot force the panel wider; it just
  // takes the room left between the buttons.
  hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  actions->addWidget(hint, 1);
  sendButton_ = tool(L(QStringLiteral("보내기")) + QStringLiteral(" ↑"), L(QStringLiteral("보내기")), "ai.send", box_);
  sendButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(sendButton_, &QToolButton::clicked, this, &ChatComposerArea::send);
  actions->addWidget(sendButton_);
  boxColumn_->addLayout(actions);
  column->addWidget(box_);

  // Without a panel there is no overlay and no drop handling, and showDropping then does nothing.
  if (panel) {
    dropTarget_ = new DropTarget(panel);
    panel->setAcceptDrops(true);
    panel->installEventFilter(this);
  }
  connect(state_.get(), &AiChatState::changed, this, &ChatComposerArea::refresh);
  refresh();
}

// Does nothing while an ask is running, without a provider, or with neither text nor files, and
// leaves the typed text in place. The text is copied before the field is cleared; the waiting
// files are not passed, as the state holds them itself.
void ChatComposerArea::send() {
  const QString text = input_->toPlainText();
  if (!state_->ready() || (text.trimmed().isEmpty() && state_->files.isEmpty())) return;
  input_->clear();
  state_->send(text);
}

// Brings the widgets in line with the state. It runs on each keystroke as well as on each change
// of the state, so it must stay cheap and may be called at any time.
void ChatComposerArea::refresh() {
  const auto& s = *state_;
  QString signature;
  // The ids in order identify the chips on show; they are rebuilt only when a file was added or
  // removed, not while the user types.
  for (const ChatFile& f : s.files) signature += f.id.toString();
  if (signature != chipsFor_) {
    chipsFor_ = signature;
    if (chips_) Look::retire(chips_);
    chips_ = nullptr;
    if (!s.files.isEmpty()) {
      // A weak pointer, so that the chips do not keep the state alive. Removing a file goes by id
      // and then signals the change, which leads back to refresh and replaces these chips.
      std::weak_ptr<AiChatState> weak = state_;
      chips_ = new FileChips(s.files, [weak](const ChatFile& gone) {
        auto state = weak.lock();
        if (!state) return;
        state->files.removeIf([&](const ChatFile& f) { return f.id == gone.id; });
        emit state->changed();
      }, box_);
      boxColumn_->insertWidget(0, chips_);
    }
  }
  noticeLine_->setText(s.notice.value_or(QString()));
  noticeLine_->setVisible(s.notice.has_value());
  attachButton_->setEnabled(s.files.size() < maxFiles);
  // The same condition as in send, which checks again because the Return key does not go through
  // this button.
  sendButton_->setEnabled(s.ready() && (!input_->toPlainText().trimmed().isEmpty() || !s.files.isEmpty()));
}

// Adds the readable files in order while there is room and collects the reasons for the others.
// Refused files use up no room. With one place left and three readable files, the first is added
// and the other two produce one shared note about the limit. No notes gives nullopt.
std::optional<QString> ChatComposerArea::intake(QList<ChatFile>& files, const QList<ChatFile::Result>& results) {
  // Held at zero so that a list already over the limit does not give a negative count.
  qsizetype room = std::max<qsizetype>(0, maxFiles - files.size());
  QStringList notes;
  const QString limit = L(QStringLiteral("한 번에 {0}개까지 첨부할 수 있습니다."), maxFiles);
  for (const ChatFile::Result& r : results) {
    if (const auto* refusal = std::get_if<QString>(&r)) {
      notes << *refusal;
    } else if (room > 0) {
      files << std::get<ChatFile>(r);
      --room;
    } else if (!notes.contains(limit)) {
      notes << limit;
    }
  }
  if (notes.isEmpty()) return std::nullopt;
  return notes.join(u' ');
}

// The notice is replaced each time, so an attachment without trouble also removes the message of
// the one before.
void ChatComposerArea::attach(AiChatState& state, const QList<ChatFile::Result>& results) {
  state.notice = intake(state.files, results);
  emit state.changed();
}

// Cancelling leaves the files and the notice as they were.
void ChatComposerArea::choose() {
  QFileDialog panel(window(), L(QStringLiteral("AI 에게 보낼 파일")));
  panel.setObjectName(QStringLiteral("panel.attach"));
  panel.setFileMode(QFileDialog::ExistingFiles);
  panel.setAcceptMode(QFileDialog::AcceptOpen);
  panel.setLabelText(QFileDialog::Accept, L(QStringLiteral("첨부")));
  if (panel.exec() != QDialog::Accepted) return;
  QList<ChatFile::Result> results;
  for (const QString& path : panel.selectedFiles()) results << ChatFile::tryRead(path);
  attach(*state_, results);
}

// Looks only at what kinds the drag offers and reads no data, since it is asked again for each
// drag move.
bool ChatComposerArea::acceptable(const QMimeData& dragged) {
  if (dragged.hasUrls() || dragged.hasImage()) return true;
  const QStringList formats = dragged.formats();
  return std::any_of(formats.begin(), formats.end(), [](const QString& f) { return f.startsWith(QLatin1String("image/")); });
}

void ChatComposerArea::take(const QMimeData& dropped) {
  // What the drop carries is copied now; the drag's data is gone once the drop returns.
  const QStringList paths = localFiles(dropped);
  // Files win: picture data is looked at only when the drop has no local path, so a file that also
  // offers its image is not attached twice.
  const std::optional<QByteArray> picture = paths.isEmpty() ? pictureBytes(dropped) : std::nullopt;
  std::shared_ptr<AiChatState> state = state_;
  // Reading waits until the drop event has returned, so slow files do not hold up the drag. The
  // lambda owns a reference to the state and uses nothing of this widget, which may be gone by
  // then.
  QTimer::singleShot(0, state.get(), [state, paths, picture] {
    QList<ChatFile::Result> results;
    for (const QString& path : paths) results << ChatFile::tryRead(path);
    if (picture) results << ChatFile::tryPicture(*picture, L(QStringLiteral("그림")) + QStringLiteral(".png"));
    attach(*state, results);
  });
}

void ChatComposerArea::showDropping(bool on) {
  if (!dropTarget_) return;
  if (on) {
    // Fitted and raised on each call, because the panel may have been resized or given new
    // children since the last drag.
    dropTarget_->setGeometry(dropTarget_->parentWidget()->rect());
    dropTarget_->raise();
  }
  dropTarget_->setVisible(on);
}

bool ChatComposerArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_) {
    // The edge of the box depends on the field's focus, so the box is repainted; the event itself
    // goes on to the field.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) box_->update();
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
  case QEvent::DragEnter:
  case QEvent::DragMove: {
    // An enter event is a kind of move event in Qt, so one cast serves both cases.
    auto* e = static_cast<QDragMoveEvent*>(event);
    const bool taken = acceptable(*e->mimeData());
    if (taken) e->acceptProposedAction();
    else e->ignore();
    showDropping(taken);
    // Returning true keeps the panel from handling the drag itself and undoing the answer given
    // here.
    return true;
  }
  case QEvent::DragLeave:
    showDropping(false);
    return true;
  case QEvent::Drop: {
    auto* e = static_cast<QDropEvent*>(event);
    // A drop is not followed by a leave event, so the overlay has to be hidden here too.
    showDropping(false);
    e->acceptProposedAction();
    take(*e->mimeData());
    return true;
  }
  default:
    return QWidget::eventFilter(watched, event);
  }
}

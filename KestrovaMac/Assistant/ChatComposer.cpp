#include "Assistant/ChatComposer.h"

#include "Assistant/AiChatState.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

ChatComposer::ChatComposer(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("ai.input"));
  setPlaceholderText(L(QStringLiteral("무엇이든 물어보세요 — Return 보내기 · ⌥Return 줄바꿈")));
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, &QWidget::updateGeometry);
}

QSize ChatComposer::sizeHint() const {
  const int line = fontMetrics().lineSpacing();
  const int lines = std::clamp(int(document()->size().height()), 1, 8);
  return {200, lines * line + 2 * int(document()->documentMargin()) + 4};
}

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

ChatComposerArea::ChatComposerArea(std::shared_ptr<AiChatState> state, QWidget* panel)
    : QWidget(panel), state_(std::move(state)) {
  auto* cl = new QVBoxLayout(this);
  cl->setContentsMargins(12, 6, 12, 12);
  cl->setSpacing(4);
  noticeLine_ = new QLabel(this);
  noticeLine_->setObjectName(QStringLiteral("ai.notice"));
  noticeLine_->setWordWrap(true);
  noticeLine_->setFont(Look::font(Look::Text::caption));
  noticeLine_->hide();
  cl->addWidget(noticeLine_);
  auto* inputRow = new QHBoxLayout;
  inputRow->setSpacing(6);
  input_ = new ChatComposer(this);
  input_->onSubmit = [this] { send(); };
  connect(input_, &QPlainTextEdit::textChanged, this, &ChatComposerArea::refresh);
  inputRow->addWidget(input_, 1);
  sendButton_ = new QToolButton(this);
  sendButton_->setText(QStringLiteral("➤"));
  sendButton_->setToolTip(L(QStringLiteral("보내기")));
  sendButton_->setObjectName(QStringLiteral("ai.send"));
  sendButton_->setAutoRaise(true);
  connect(sendButton_, &QToolButton::clicked, this, &ChatComposerArea::send);
  inputRow->addWidget(sendButton_, 0, Qt::AlignBottom);
  cl->addLayout(inputRow);
  connect(state_.get(), &AiChatState::changed, this, &ChatComposerArea::refresh);
  if (panel) {
    panel->setAcceptDrops(true);
    panel->installEventFilter(this);
  }
  refresh();
}

void ChatComposerArea::send() {
  const QString text = input_->toPlainText();
  if (!state_->ready() || text.trimmed().isEmpty()) return;
  input_->clear();
  state_->send(text);
}

void ChatComposerArea::refresh() { sendButton_->setEnabled(state_->ready() && !input_->toPlainText().trimmed().isEmpty()); }

bool ChatComposerArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DragEnter) {
    auto* e = static_cast<QDragEnterEvent*>(event);
    if (e->mimeData()->hasUrls() || e->mimeData()->hasImage()) e->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    static_cast<QDropEvent*>(event)->acceptProposedAction();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

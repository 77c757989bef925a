/*
 * Turns the saved chats held by the assistant's state into a scrolling column of clickable rows.
 * The way in is refresh(): it compares a text signature of what the rows depend on with the one
 * last shown and, when they differ, discards the old widgets and builds new ones through row().
 * Clicks change nothing in the widgets themselves; they go to the shared AiChatState, and their
 * effect shows at the next refresh(). The constructor sets up only the empty scroll area, so
 * nothing is listed until refresh() has run once.
 */
#include "Assistant/ChatList.h"

#include "Assistant/AiChatState.h"
#include "Views/Look.h"

#include "KestrovaServer/Words.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A value that is no object, a missing key and a field that is not a string all give an empty
// string, so callers can pass a summary of any shape.
QString textIn(const nlohmann::json& o, const char* key) {
  const auto it = o.is_object() ? o.find(key) : o.end();
  return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The row's open button: its two lines are the label, the whole rectangle is clickable.
class OpenChat : public QAbstractButton {
public:
  OpenChat(const QString& title, const QString& sub, bool onShow, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* head = new QLabel(title, this);
    head->setTextFormat(Qt::PlainText);
    head->setFont(Look::font(Look::Text::body, onShow ? QFont::DemiBold : QFont::Normal));
    auto* second = new QLabel(sub, this);
    second->setTextFormat(Qt::PlainText);
    second->setObjectName(QStringLiteral("ai.chat.sub"));
    second->setFont(Look::font(Look::Text::caption));
    QPalette p = second->palette();
    p.setColor(QPalette::WindowText, Look::secondary(parent));
    second->setPalette(p);
    // The labels let the mouse through, so a press on the text reaches the button beneath. Ignored
    // width with a minimum of 0 keeps a long title from widening the row; it is clipped instead.
    for (QLabel* l : {head, second}) {
      l->setAttribute(Qt::WA_TransparentForMouseEvents);
      l->setMinimumWidth(0);
      l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      column->addWidget(l);
    }
  }

protected:
  // QAbstractButton leaves painting to its subclass. Nothing is drawn here because the child
  // labels paint themselves.
  void paintEvent(QPaintEvent*) override {}
  QSize sizeHint() const override { return layout()->sizeHint(); }
};

// The row's background, tinted only for the chat on show. The flag is fixed at construction, so a
// change of chat needs a new row.
class ChatRow : public QWidget {
public:
  ChatRow(bool onShow, QWidget* parent) : QWidget(parent), onShow_(onShow) {}

protected:
  void paintEvent(QPaintEvent*) override {
    if (!onShow_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Look::roundBox(p, QRectF(rect()), 7, Look::withAlpha(Look::accent(this), 0.12));
  }

private:
  bool onShow_;
};

} // namespace

ChatList::ChatList(std::shared_ptr<AiChatState> state, QWidget* parent) : QWidget(parent), state_(std::move(state)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 0, 8, 8);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ai.list"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget(scroll_);
  content->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(6, 6, 6, 6);
  rows_->setSpacing(2);
  scroll_->setWidget(content);
  outer->addWidget(scroll_);
}

// Rounds up, so a question still without its answer counts as an exchange: 3 turns give (3 + 1) /
// 2 = 2, and 4 turns give 5 / 2 = 2 as well. A number saved as a fraction is truncated first.
int ChatList::exchanges(const nlohmann::json& summary) {
  const auto it = summary.is_object() ? summary.find("turns") : summary.end();
  const long long turns = it != summary.end() && it->is_number() ? (it->is_number_integer() ? it->get<long long>() : (long long)it->get<double>()) : 0;
  return int((turns + 1) / 2);
}

QWidget* ChatList::row(const nlohmann::json& summary) {
  const auto& s = *state_;
  const QString id = textIn(summary, "chatId");
  // An unset optional equals no id, so with no chat open or no delete pending the row is neither
  // marked nor armed.
  const bool onShow = s.chatId == id, armed = s.deleting == id;
  // A missing time is passed on as none rather than as an empty string, which keeps the two cases
  // apart for when().
  const auto modified = summary.is_object() && summary.contains("modifiedOn") && summary["modifiedOn"].is_string()
                            ? std::optional(textIn(summary, "modifiedOn"))
                            : std::nullopt;
  auto* box = new ChatRow(onShow, rows_->parentWidget());
  box->setObjectName(QStringLiteral("ai.chat"));
  auto* r = new QHBoxLayout(box);
  r->setContentsMargins(8, 5, 8, 5);
  r->setSpacing(4);
  const QString sub = L(QStringLiteral("{0} · {1}번 주고받음"), AiChatState::when(modified), exchanges(summary));
  auto* open = new OpenChat(textIn(summary, "title"), sub, onShow, box);
  open->setObjectName(QStringLiteral("ai.chat.") + id);
  // The click handlers hold their own share of the state instead of reaching it through this
  // widget.
  auto state = state_;
  connect(open, &QAbstractButton::clicked, this, [state, id] { state->open(id); });
  // A chat without an id can be neither opened nor deleted: its path would name the list itself.
  open->setEnabled(!id.isEmpty());
  r->addWidget(open, 1);
  auto* del = new QPushButton(armed ? L(QStringLiteral("지우기")) : QStringLiteral("×"), box);
  del->setObjectName(QStringLiteral("ai.chat.delete.") + id);
  del->setFlat(true);
  del->setAutoDefault(false);
  del->setToolTip(armed ? L(QStringLiteral("한 번 더 누르면 지웁니다")) : L(QStringLiteral("이 대화 지우기")));
  // Armed: white on red, so the second press is a deliberate one.
  del->setStyleSheet(armed ? QStringLiteral("QPushButton { color: white; background: #e0383e; border-radius: 5px; padding: 1px 6px; }")
                           : QStringLiteral("QPushButton { color: %1; padding: 1px 2px; border: none; }").arg(Look::secondary(this).name()));
  del->setEnabled(!id.isEmpty());
  // Both presses make this same call. Which one is the confirming press is kept in the state's
  // `deleting`, not in the button, and this row's look merely follows it.
  connect(del, &QPushButton::clicked, this, [state, id] { state->remove(id); });
  r->addWidget(del, 0, Qt::AlignVCenter);
  return box;
}

void ChatList::refresh() {
  const auto& s = *state_;
  // Anything a row shows from the state has to be part of this signature, or a change to it would
  // leave old rows standing. A list not loaded yet is written as "-", which differs from the "0"
  // of an empty one.
  QString signature = s.chats ? QString::number(s.chats->size()) : QStringLiteral("-");
  signature += u'|' + s.chatId.value_or(QStringLiteral("-")) + u'|' + s.deleting.value_or(QStringLiteral("-"));
  if (s.chats)
    for (const auto& c : *s.chats) signature += u'|' + QString::fromStdString(c.dump());
  if (signature == shown_) return;
  shown_ = signature;
  // takeAt() hands over the layout item but not its widget, so the two are disposed of separately.
  // The trailing stretch is an item without a widget.
  while (auto* item = rows_->takeAt(0)) {
    if (item->widget()) Look::retire(item->widget());
    delete item;
  }
  if (!s.chats) {
    auto* wait = new QLabel(L(QStringLiteral("불러오는 중…")), rows_->parentWidget());
    wait->setObjectName(QStringLiteral("ai.list.loading"));
    wait->setContentsMargins(8, 8, 8, 8);
    rows_->addWidget(wait);
  } else if (s.chats->isEmpty()) {
    auto* none = new QLabel(L(QStringLiteral("이 다이어그램에서 나눈 대화가 아직 없습니다.")), rows_->parentWidget());
    none->setObjectName(QStringLiteral("ai.list.empty"));
    none->setWordWrap(true);
    none->setFont(Look::font(Look::Text::callout));
    none->setContentsMargins(8, 8, 8, 8);
    rows_->addWidget(none);
  } else {
    for (const auto& summary : *s.chats) rows_->addWidget(row(summary));
  }
  // Takes up spare height, so a few rows stay together at the top.
  rows_->addStretch(1);
  // Shown now rather than on the layout's later turn, so that they count in its size at once.
  for (int i = 0; i < rows_->count(); ++i)
    if (QWidget* w = rows_->itemAt(i)->widget()) w->show();
  // As tall as the rows, up to the tallest; more rows scroll.
  rows_->parentWidget()->adjustSize();
  // Content 400 high gives 260 and scrolls; content 90 high gives 90.
  scroll_->setFixedHeight(std::min(tallest, rows_->parentWidget()->sizeHint().height()));
}

void ChatList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The scroll area's geometry is in this widget's coordinates, so the box follows it and leaves
  // the outer margins unpainted.
  Look::roundBox(p, QRectF(scroll_->geometry()), 14, Look::primary(this, 0.05));
}

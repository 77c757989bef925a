/*
 * Draws the assistant's chat beside the diagram: a header, the saved chats, the conversation, the
 * composer and a strip for resizing, all around one shared AiChatState. Buttons and cards act on
 * the state, and its changed signal makes the panel rebuild the rows and refresh the header, the
 * list and the progress. attach makes the panel when it is wanted and retires it when it is not.
 * The first time it is shown it loads the state and fetches the chat for the current diagram; a
 * later change of diagram or project fetches again. The chosen width lives in the settings.
 */
#include "Assistant/AiChatPanel.h"

#include "Views/SheetParts.h"
#include "Assistant/AnswerActions.h"
#include "Assistant/ChatList.h"
#include "Assistant/FileChips.h"
#include "Assistant/ProposalCard.h"
#include "Assistant/SparkLabel.h"
#include "Assistant/TypingDots.h"
#include "Views/MarkdownView.h"
#include "Views/Look.h"
#include "Views/ResizeBar.h"
#include "Window/AppModel.h"
#include "Assistant/AppModelAi.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* widthSetting = "kestrova.ai.width";

// Wraps its text, so its height depends on the width its layout gives it.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText); // what people and the assistant wrote is shown as written
  if (name) l->setObjectName(QLatin1String(name));
  l->setWordWrap(true);
  return l;
}

QToolButton* tool(const QString& text, const QString& tip, const char* name, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(tip);
  b->setObjectName(QLatin1String(name));
  b->setAutoRaise(true);
  return b;
}

QString timeOf(const QDateTime& at) { return QLocale().toString(at.time(), QLocale::ShortFormat); }

// The rounded rectangle with one small corner: the assistant's at the top left, the member's at
// the bottom right.
QPainterPath bubblePath(const QRectF& r, bool user) {
  const double big = 14, small = 4;
  const double tl = user ? big : small, tr = big, br = user ? small : big, bl = big;
  QPainterPath p;
  // Runs clockwise from just right of the top left corner. Each curve uses the rectangle's own
  // corner as its control point, so a radius of 4 there looks nearly square beside one of 14.
  p.moveTo(r.left() + tl, r.top());
  p.lineTo(r.right() - tr, r.top());
  p.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
  p.lineTo(r.right(), r.bottom() - br);
  p.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
  p.lineTo(r.left() + bl, r.bottom());
  p.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
  p.lineTo(r.left(), r.top() + tl);
  p.quadTo(r.left(), r.top(), r.left() + tl, r.top());
  p.closeSubpath();
  return p;
}

} // namespace

ChatBubble::ChatBubble(bool user, QWidget* parent) : QWidget(parent), user_(user) {}

// Only the background is painted here; the text is a child widget, and the margins of the layout
// around it keep it clear of the rounded corners.
void ChatBubble::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(bubblePath(QRectF(rect()), user_), user_ ? Look::accent(this) : Look::primary(this, 0.06));
}

// ---- Panel ----

AiChatPanel::AiChatPanel(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(&model), state_(AiChatState::make(model)) {
  setObjectName(QStringLiteral("ai.panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header.
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(8);
  auto* title = new SparkLabel(QStringLiteral("sparkles"), L(QStringLiteral("AI 채팅")), Look::font(Look::Text::headline), header);
  title->setObjectName(QStringLiteral("ai.title"));
  row->addWidget(title);
  picker_ = new QComboBox(header);
  picker_->setObjectName(QStringLiteral("ai.provider"));
  picker_->setAccessibleName(L(QStringLiteral("쓸 AI")));
  // As wide as its longest choice up to a limit; the list that opens shows every choice whole.
  picker_->setMaximumWidth(260);
  picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  picker_->setMinimumContentsLength(8);
  // activated comes only from a person's choice, so refilling the picker in refreshHeader cannot
  // write back into the state.
  connect(picker_, &QComboBox::activated, this, [this](int i) {
    state_->providerId = picker_->itemData(i).toString();
    emit state_->changed();
  });
  row->addWidget(picker_);
  row->addStretch(1);
  historyButton_ = tool(QStringLiteral("🕘"), L(QStringLiteral("대화 목록 — 이 다이어그램에서 나눈 대화")), "ai.history", header);
  connect(historyButton_, &QToolButton::clicked, this, [this] { state_->toggleList(); });
  row->addWidget(historyButton_);
  newButton_ = tool(QStringLiteral("✎"), L(QStringLiteral("새 대화 — 지금 대화는 「대화 목록」에 남습니다")), "ai.new", header);
  connect(newButton_, &QToolButton::clicked, this, [this] { state_->fresh(); });
  row->addWidget(newButton_);
  auto* close = tool(QStringLiteral("✕"), L(QStringLiteral("닫기")), "ai.close", header);
  // The panel does not close itself: it changes the model's flag, and the handler set up in attach
  // retires it.
  connect(close, &QToolButton::clicked, this, [this] {
    if (model_) model_->setAiChatShown(false);
  });
  row->addWidget(close);
  column->addWidget(header);

  // The saved chats, while the list is open.
  list_ = new ChatList(state_, this);
  list_->setObjectName(QStringLiteral("ai.chats"));
  // Stays hidden until refreshList finds the list open in the state.
  list_->hide();
  column->addWidget(list_);

  // The conversation.
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("ai.conversation"));
  // The content follows the viewport's width, so long text wraps; with the horizontal bar off
  // there would be no other way to reach it.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = new QWidget(scroll_);
  rows_ = new QVBoxLayout(content_);
  rows_->setContentsMargins(14, 14, 14, 14);
  rows_->setSpacing(14);
  scroll_->setWidget(content_);
  // The only stretched part, so the conversation takes the height that the header, the list and
  // the composer leave.
  column->addWidget(scroll_, 1);

  composer_ = new ChatComposerArea(state_, this);
  column->addWidget(composer_);

  // The resize strip on the leading edge.
  bar_ = new ResizeBar(this);
  bar_->setObjectName(QStringLiteral("ai.resize"));
  bar_->setToolTip(L(QStringLiteral("끌어서 채팅창 너비 조절 · 두 번 누르면 처음 너비")));
  bar_->setCursor(Qt::SizeHorCursor);
  // The strip is on the left edge, so dragging left widens the panel: from 400, a dx of -50 gives
  // 450. Each dx is taken off the width held since the drag's first report, so it has to be the
  // distance from the start, not from the last report.
  bar_->onDrag = [this](double dx) {
    if (!resizing_) resizing_ = width();
    // The upper bound is raised to `narrowest` where needed, because std::clamp requires its
    // bounds in order.
    setWidth(std::clamp(*resizing_ - dx, narrowest, std::max(narrowest, widest())));
  };
  // Forgets the starting width, so that the next drag begins from the width reached by this one.
  bar_->onEnd = [this] { resizing_.reset(); };
  bar_->onReset = [this] { setWidth(standard); };

  // Moves the elapsed time in the progress row on once a second; rebuild starts it while an answer
  // is awaited and stops it otherwise.
  tick_ = new QTimer(this);
  tick_->setInterval(1000);
  connect(tick_, &QTimer::timeout, this, &AiChatPanel::refreshProgress);

  connect(state_.get(), &AiChatState::changed, this, [this] {
    // Goes first because it makes the progress row anew; refreshProgress, last, fills that row
    // with its words and blocks.
    rebuild();
    refreshHeader();
    refreshList();
    refreshProgress();
  });
  for (auto signal : {&AppModel::diagramIdChanged, &AppModel::openedChanged})
    connect(&model, signal, this, [this] {
      // Opening a project can raise both signals for one move; comparing keys fetches the chat
      // once for it.
      if (isVisible() && state_->key() != shownKey_) arriveHere();
    });
  connect(&model, &AppModel::sceneChanged, this, [this] {
    // Only the empty conversation shows the diagram's name. The name is not part of rebuild's
    // signature, so the signature is cleared to force the rows to be made again.
    if (state_->turns.isEmpty()) {
      builtFor_.clear();
      rebuild();
    }
  });
  setWidth(QSettings().value(QLatin1String(widthSetting), standard).toDouble());
  // Built once directly, as the state has not yet signalled a change to this panel.
  rebuild();
  refreshHeader();
}

AiChatPanel::~AiChatPanel() = default;

void AiChatPanel::attach(AppModel& model, QBoxLayout& row, QWidget& owner) {
  // The handler is copied into two connections and also called here; the shared pointer makes all
  // copies see the same panel. The QPointer inside turns null if the panel is deleted some other
  // way, for example with its owner.
  auto panel = std::make_shared<QPointer<AiChatPanel>>();
  QPointer<AppModel> m(&model);
  QPointer<QBoxLayout> into(&row);
  auto refresh = [m, into, panel, &owner] {
    if (!m || !into) return;
    // Both have to hold: the chat is switched on and the account has a client, so signing out
    // takes the panel away too.
    const bool wanted = m->aiChatShown() && m->account().client();
    if (wanted && !*panel) {
      *panel = new AiChatPanel(*m, &owner);
      into->addWidget(*panel);
    } else if (!wanted && *panel) {
      // Forgotten at once: showing it again before the old one is deleted makes a new one.
      Look::retire(*panel);
      *panel = nullptr;
    }
  };
  QObject::connect(&model, &AppModel::aiChatShownChanged, &owner, refresh);
  // The owner is the context object of both connections, so they end with it and the reference to
  // it in the handler is not used afterwards.
  QObject::connect(&model.account(), &WindowAccount::clientChanged, &owner, refresh);
  refresh();
}

// Raises the stored width to `narrowest`, then limits it to the window less `room`. In a window
// too small for both, that limit is itself raised to `narrowest`, so the panel keeps its least
// width.
double AiChatPanel::shownWidth(double stored, std::optional<double> window) {
  const double widest = window ? std::max(narrowest, *window - room) : noWindow;
  return std::min(std::max(stored, narrowest), widest);
}

double AiChatPanel::widest() const {
  // The panel's own window, not whichever window is active.
  const QWidget* w = window();
  // When window() is the panel itself it stands in no window yet, and its own width must not limit
  // it.
  return w && w != this ? std::max(narrowest, w->width() - room) : noWindow;
}

QSize AiChatPanel::sizeHint() const { return {width(), 600}; }

void AiChatPanel::setWidth(double w) {
  // The width asked for is stored, and only the width shown is held to the window. A width cut
  // down by a small window can so return in full when the panel is shown in a larger one.
  QSettings().setValue(QLatin1String(widthSetting), w);
  const QWidget* win = window();
  setFixedWidth(int(shownWidth(w, win && win != this ? std::optional(double(win->width())) : std::nullopt)));
}

void AiChatPanel::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Applied on each showing, because the window may have another size than when the panel was
  // made.
  setWidth(QSettings().value(QLatin1String(widthSetting), standard).toDouble());
  // Loading the state and fetching the chat happen once per panel; hiding and showing it again
  // keeps the conversation as it is.
  if (arrived_) return;
  arrived_ = true;
  state_->load();
  arriveHere();
}

void AiChatPanel::arriveHere() {
  // Noted before anything is awaited, so a second signal for the same key does not start another
  // fetch.
  shownKey_ = state_->key();
  auto state = state_;
  QPointer<AiChatPanel> self(this);
  // The coroutine takes its state and key as parameters, which are copied into its frame. Captures
  // would belong to the temporary lambda and be gone after the first suspension. The shared
  // pointer also keeps the state alive if the panel is deleted meanwhile.
  [](std::shared_ptr<AiChatState> s, QString key) -> QCoro::Task<void> {
    if (!s->model) co_return;
    const auto found = co_await AppModelAi::aiSuggestions(*s->model, s->model->diagramId());
    // The person may have moved to another diagram while the suggestions were fetched; the late
    // answer is then dropped, and the fetch started for the new key does the work.
    if (s->key() != key) co_return;
    s->suggestions = found;
    co_await s->arrive();
  }(state, shownKey_);
}

void AiChatPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The strip is in no layout: it lies over the leftmost 9 pixels at full height and is raised
  // above the other children so that it gets the mouse.
  bar_->setGeometry(0, 0, 9, height());
  bar_->raise();
}

void AiChatPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(Look::primary(this, 0.12));
  // A faint line along the leading edge parts the panel from what is beside it.
  p.drawLine(0, 0, 0, height());
}

void AiChatPanel::refreshHeader() {
  const auto& s = *state_;
  // The state changes with every progress report; the picker is filled again only when its
  // choices or the chosen one changed.
  QStringList choices{s.providerId};
  // Id, name and model all go into the comparison, as the first is the item's data and the other
  // two are its text.
  for (const auto& p : s.providers) choices << p.id << p.name << p.model;
  if (choices != pickerFor_) {
    pickerFor_ = choices;
    // Clearing and filling would signal passing selections to whoever listens to the picker.
    picker_->blockSignals(true);
    picker_->clear();
    for (const auto& p : s.providers) picker_->addItem(p.name + QStringLiteral(" · ") + p.model, p.id);
    // findData gives -1 for a provider that is no longer offered, which leaves the picker without
    // a selection.
    picker_->setCurrentIndex(picker_->findData(s.providerId));
    picker_->setEnabled(!s.providers.isEmpty());
    picker_->setToolTip(picker_->currentText());
    // The picker itself is capped at 260 pixels, so its opened list is given the width of the
    // longest choice, with 48 pixels to spare.
    int widest = 0;
    for (int i = 0; i < picker_->count(); ++i) widest = std::max(widest, picker_->fontMetrics().horizontalAdvance(picker_->itemText(i)));
    picker_->view()->setMinimumWidth(widest + 48);
    picker_->blockSignals(false);
  }
  const QString history = s.listOpen ? QStringLiteral("color: %1").arg(Look::accent(this).name()) : QString();
  // Setting a style sheet makes the widget work out its style again, so it is set only when it
  // differs; this runs with every progress report.
  if (historyButton_->styleSheet() != history) historyButton_->setStyleSheet(history);
  // A new chat is offered only when there is something to leave behind and no answer is on its
  // way.
  newButton_->setEnabled(!s.turns.isEmpty() && !s.busy);
}

void AiChatPanel::refreshList() {
  list_->setVisible(state_->listOpen);
  // A closed list is not refreshed; opening it changes the state, which leads here again.
  if (state_->listOpen) list_->refresh();
}

QWidget* AiChatPanel::meta(const QString& text, std::optional<QDateTime> at, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* r = new QHBoxLayout(box);
  r->setContentsMargins(0, 0, 0, 0);
  r->setSpacing(6);
  auto* badge = new SheetParts::SymbolDisc(QStringLiteral("sparkles"), Look::accent(this), 10, 0.12, box);
  badge->setFixedSize(20, 20);
  r->addWidget(badge);
  auto* words = new QLabel(text, box);
  words->setTextFormat(Qt::PlainText);
  // rebuild looks this label up by its name to reach the text of the progress row, so the name has
  // to stay the same in both places.
  words->setObjectName(QStringLiteral("ai.meta"));
  words->setFont(Look::font(Look::Text::caption));
  r->addWidget(words);
  r->addStretch(1);
  if (at) r->addWidget(new QLabel(timeOf(*at), box));
  return box;
}

QWidget* AiChatPanel::emptyState(const QString& text, bool suggestions) {
  auto* box = new QWidget(content_);
  box->setObjectName(QStringLiteral("ai.empty"));
  auto* c = new QVBoxLayout(box);
  c->setContentsMargins(0, 40, 0, 0);
  c->setSpacing(12);
  auto* spark = new SheetParts::SymbolDisc(QStringLiteral("sparkles"), Look::accent(this), 22, 0.12, box);
  spark->setFixedSize(46, 46);
  c->addWidget(spark, 0, Qt::AlignHCenter);
  auto* words = label(text, box, "ai.empty.text");
  words->setAlignment(Qt::AlignCenter);
  c->addWidget(words);
  if (suggestions) {
    for (const QString& s : state_->suggestions) {
      auto* b = new QPushButton(s, box);
      b->setObjectName(QStringLiteral("ai.suggestion"));
      // Whether the state is ready is part of rebuild's signature, so the buttons are made again
      // when that changes.
      b->setEnabled(state_->ready());
      // The suggestion is captured by value, since sending can change the list that the loop's
      // reference points into.
      connect(b, &QPushButton::clicked, this, [this, s] {
        composer_->input()->clear();
        state_->send(s);
      });
      c->addWidget(b, 0, Qt::AlignHCenter);
    }
  }
  return box;
}

// Makes one row of the conversation. A question stands at the right: attached files, bubble, time.
// An answer stands at the left: the model's name and time, the rendered text with its copy and
// download buttons, then the proposal card. Parts without content are left out, so a turn may show
// files or a card without a bubble.
QWidget* AiChatPanel::turnRow(const ChatTurn& turn) {
  auto* box = new QWidget(content_);
  auto* c = new QVBoxLayout(box);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(turn.user() ? 5 : 6);
  if (turn.user()) {
    box->setObjectName(QStringLiteral("ai.turn.user"));
    // The left margin keeps even a long question from filling the whole width, so it still reads
    // as standing at the right.
    c->setContentsMargins(40, 0, 0, 0);
    if (!turn.files.isEmpty()) c->addWidget(new FileChips(turn.files, {}, box), 0, Qt::AlignRight);
    if (!turn.content.isEmpty()) {
      auto* bubble = new ChatBubble(true, box);
      auto* bl = new QVBoxLayout(bubble);
      bl->setContentsMargins(12, 8, 12, 8);
      auto* text = label(turn.content, bubble, "ai.question");
      text->setTextInteractionFlags(Qt::TextSelectableByMouse);
      text->setStyleSheet(QStringLiteral("color: white"));
      bl->addWidget(text);
      // Pushed right by a stretch rather than aligned: an aligned item gets the height its text
      // needs at the row's whole width, too little at the bubble's own narrower width.
      auto* right = new QHBoxLayout;
      right->setContentsMargins(0, 0, 0, 0);
      right->addStretch(1);
      right->addWidget(bubble);
      c->addLayout(right);
    }
    auto* time = new QLabel(timeOf(turn.at), box);
    time->setFont(Look::font(Look::Text::caption));
    c->addWidget(time, 0, Qt::AlignRight);
    return box;
  }
  box->setObjectName(QStringLiteral("ai.turn.answer"));
  c->addWidget(meta(turn.model.value_or(QStringLiteral("AI")), turn.at, box));
  if (!turn.content.isEmpty()) {
    auto* bubble = new ChatBubble(false, box);
    bubble->setObjectName(QStringLiteral("ai.answer"));
    auto* bl = new QVBoxLayout(bubble);
    bl->setContentsMargins(12, 9, 12, 9);
    auto* md = new MarkdownView(bubble);
    // Answers are model output: a link opens only when it is clicked, and pictures are not fetched.
    md->setBlocks(turn.blocks);
    bl->addWidget(md);
    c->addWidget(bubble);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(12);
    // Copying and downloading get the answer's source text, not the blocks it was rendered from.
    tools->addWidget(new CopyAnswer(turn.content, box));
    if (model_) tools->addWidget(new DownloadAnswer(*model_, turn.content, turn.at, box));
    tools->addStretch(1);
    c->addLayout(tools);
  }
  if (turn.proposal && turn.card && ProposalCard::shows(*turn.proposal, *turn.card)) {
    // The click looks the turn up by its id, because the turn referred to here may have moved or
    // gone by then.
    const QUuid id = turn.id;
    c->addWidget(new ProposalCard(*turn.proposal, *turn.card, turn.applied, [this, id] { state_->apply(id); }, box));
  }
  return box;
}

// The rows are made again only when what they show changed; the progress row alone follows the
// clock and the reports.
void AiChatPanel::rebuild() {
  const auto& s = *state_;
  // Everything a row depends on has to be in this signature, or a change to it will not show.
  // Turns count by id, applied mark and whether they have a card, so replacing a turn's text under
  // the same id makes no new row. The answer being written is left out on purpose: refreshProgress
  // updates it in place.
  QString signature = QString::number(s.providers.isEmpty()) + QString::number(s.busy) + s.error.value_or(QStringLiteral("-")) +
                      QString::number(s.failed.has_value()) + s.suggestions.join(u'|') + QString::number(s.ready());
  for (const auto& t : s.turns) signature += t.id.toString() + t.applied.value_or(QString()) + QString::number(t.card.has_value());
  if (signature == builtFor_) return;
  builtFor_ = signature;
  // Cleared before the rows are retired, so that refreshProgress cannot reach widgets on their way
  // out; they are set again below only while busy.
  progressRow_ = nullptr;
  progressMeta_ = nullptr;
  writing_ = nullptr;
  dots_ = nullptr;
  while (auto* item = rows_->takeAt(0)) {
    // The closing stretch is an item without a widget. takeAt hands the item over, so it is
    // deleted here, while the widget goes through retire.
    if (item->widget()) Look::retire(item->widget());
    delete item;
  }
  // With an error present this notice is skipped, since the error may be the reason that no
  // provider is known.
  if (s.providers.isEmpty() && !s.error) {
    rows_->addWidget(emptyState(L(QStringLiteral("쓸 수 있는 AI 가 없습니다. 관리자에게 AI 사용 권한을 받거나 「👤 ▸ 내 AI 설정」에서 직접 등록하세요(Claude · Ollama Cloud · OpenAI 호환).")), false));
  } else if (s.turns.isEmpty()) {
    const QString name = model_ && model_->scene() ? model_->scene()->name : QString();
    rows_->addWidget(emptyState(L(QStringLiteral("「{0}」 에 대해 물어보거나 시켜 보세요. 제안은 「적용」을 눌러야 반영됩니다."), name), true));
  }
  for (const auto& t : s.turns) rows_->addWidget(turnRow(t));
  // The row holds both the text view and the dots; refreshProgress shows one of them at a time.
  if (s.busy) {
    progressRow_ = new QWidget(content_);
    auto* c = new QVBoxLayout(progressRow_);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(5);
    auto* m = meta(QString(), std::nullopt, progressRow_);
    m->setObjectName(QStringLiteral("ai.progress"));
    progressMeta_ = m->findChild<QLabel*>(QStringLiteral("ai.meta"));
    c->addWidget(m);
    auto* bubble = new ChatBubble(false, progressRow_);
    auto* bl = new QVBoxLayout(bubble);
    bl->setContentsMargins(12, 9, 12, 9);
    writing_ = new MarkdownView(bubble);
    writing_->setObjectName(QStringLiteral("ai.writing"));
    bl->addWidget(writing_);
    dots_ = new TypingDots(bubble);
    bl->addWidget(dots_);
    c->addWidget(bubble, 0, Qt::AlignLeft);
    rows_->addWidget(progressRow_);
  }
  if (s.error) {
    auto* box = new QWidget(content_);
    auto* r = new QHBoxLayout(box);
    r->setContentsMargins(0, 0, 0, 0);
    auto* e = label(*s.error, box, "ai.error");
    e->setTextInteractionFlags(Qt::TextSelectableByMouse);
    e->setStyleSheet(QStringLiteral("color: #d33"));
    r->addWidget(e, 1);
    if (s.failed) {
      auto* again = new QPushButton(L(QStringLiteral("다시 보내기")), box);
      again->setObjectName(QStringLiteral("ai.retry"));
      again->setFlat(true);
      connect(again, &QPushButton::clicked, this, [this] {
        // Checked again at the click, because the state may have changed since the button was
        // made.
        if (state_->failed && !state_->busy) state_->ask(*state_->failed);
      });
      r->addWidget(again, 0, Qt::AlignTop);
    }
    rows_->addWidget(box);
  }
  // Takes up the spare height, so a short conversation stays at the top.
  rows_->addStretch(1);
  if (s.busy) tick_->start();
  else tick_->stop();
  // Kept under the key whenever the number of turns changes (a panel just made shows none yet,
  // which is no change: what is kept stays until it arrives).
  if (s.turns.size() != turnsShown_) AiChatState::store(s.key(), s.turns);
  turnsShown_ = s.turns.size();
  // The new rows get their height only when the layout next runs, so the scroll bar's maximum is
  // read after control is back in the event loop.
  QTimer::singleShot(0, this, [this] { scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum()); });
}

// Runs every second and with each change of the state, and does nothing unless rebuild made a
// progress row. The view and the dots are made together with that row, so its presence vouches for
// them.
void AiChatPanel::refreshProgress() {
  if (!progressRow_) return;
  const auto& s = *state_;
  if (progressMeta_) progressMeta_->setText(s.progressWords(QDateTime::currentDateTime()));
  // The dots stand in until the first piece of the answer has arrived; from then on the text takes
  // their place.
  writing_->setVisible(!s.progressBlocks.isEmpty());
  dots_->setVisible(s.progressBlocks.isEmpty());
  // The dots sit with more room around them than text does.
  if (auto* bl = writing_->parentWidget()->layout())
    bl->setContentsMargins(s.progressBlocks.isEmpty() ? QMargins(14, 12, 14, 12) : QMargins(12, 9, 12, 9));
  // The clock alone also leads here, so the blocks are compared first and unchanged text is not
  // laid out again every second.
  if (!s.progressBlocks.isEmpty() && writing_->blocks() != s.progressBlocks) writing_->setBlocks(s.progressBlocks);
}

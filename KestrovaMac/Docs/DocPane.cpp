/*
 * Shows one diagram's Markdown description and lets it be copied, downloaded, compared and edited.
 * Model signals and setDiagram() lead to reloadIfKeyChanged(), which starts load() when the key
 * has changed; load() fetches the text, its blocks and the diff in turn, then calls the refresh
 * methods. Those derive the head bar, the compare bar and the visible page from saved_, draft_,
 * diff_ and the model, so a change to this state needs them called again. An edit lives in draft_,
 * and a timer renders it for the preview. Tickets discard asynchronous results that a newer run
 * has overtaken.
 */
#include "Docs/DocPane.h"

#include "Views/CopiedMark.h"
#include "Views/Glyph.h"
#include "Views/Look.h"
#include "Window/AnswerFile.h"
#include "Window/AppModel.h"

#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are page indexes of pages_, so they must match the order of the constructor's
// addWidget() calls.
enum Page { reading = 0, described = 1, empty = 2, editing = 3 };

// One maker serves all panes. The function-local static is built on first use, and the returned
// reference lets setCodeOverrideMaker() replace it.
std::function<std::optional<MdCodeOverride>(AppModel&)>& overrideMaker() {
  static std::function<std::optional<MdCodeOverride>(AppModel&)> maker;
  return maker;
}

QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
  auto* l = new QLabel(text, parent);
  // Without this QLabel guesses the format, and a diagram name or diff line containing tags could
  // be drawn as rich text.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Sets both text roles so that the same helper colours labels (WindowText) and buttons
// (ButtonText).
void tint(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  w->setPalette(p);
}

QToolButton* iconButton(const QString& symbolName, const QString& tip, const QString& id, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(id);
  b->setAutoRaise(true);
  b->setIcon(symbol(symbolName));
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  return b;
}

} // namespace

void DocPane::setCodeOverrideMaker(std::function<std::optional<MdCodeOverride>(AppModel&)> maker) {
  overrideMaker() = std::move(maker);
}

// The maker runs when a view is set up: once for the reading view, and at each start of a draft
// for the preview. A maker set later does not reach a reading view that already exists.
std::optional<MdCodeOverride> DocPane::codeOverride(AppModel& model) {
  return overrideMaker() ? overrideMaker()(model) : std::nullopt;
}

DocPane::Counts DocPane::counts(const QList<std::pair<QString, QString>>& diff) {
  Counts c;
  // Lines of any other kind count for neither side: two "add", one "del" and five others give 2
  // and 1.
  for (const auto& [kind, line] : diff) {
    if (kind == QLatin1String("add")) ++c.added;
    else if (kind == QLatin1String("del")) ++c.removed;
  }
  return c;
}

QString DocPane::newTemplate(const QString& diagramName) {
  return QStringLiteral("# ") + diagramName + QStringLiteral("\n\n## ") + L(QStringLiteral("목적")) +
         QStringLiteral("\n\n\n## ") + L(QStringLiteral("구성")) + QStringLiteral("\n\n\n## ") +
         L(QStringLiteral("흐름 · 규칙")) + QStringLiteral("\n\n");
}

QString DocPane::withLink(const QString& draft, const QString& name) { return draft + QStringLiteral("[[") + name + QStringLiteral("]]"); }

QString DocPane::withMermaid(const QString& draft) {
  // The leading newline puts the fence at the start of a line even when the draft ends in the
  // middle of one; Markdown would not see a fence there.
  return draft + QStringLiteral("\n```mermaid\nsequenceDiagram\n  A->>B: ") + L(QStringLiteral("요청")) +
         QStringLiteral("\n  B-->>A: ") + L(QStringLiteral("응답")) + QStringLiteral("\n```\n");
}

// Builds the widgets first and connects the model afterwards, since the refresh methods use the
// head, the compare bar, the pages and the editor without null checks.
DocPane::DocPane(AppModel& model, CoreEngine::DiagramInfo diagram, bool inWindow, QWidget* parent)
    : QWidget(parent), model_(model), diagram_(std::move(diagram)), inWindow_(inWindow) {
  setObjectName(inWindow ? QStringLiteral("doc.window") : QStringLiteral("doc.pane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildHead(column);
  column->addWidget(Look::divider());

  // The compare bar, over whichever saved state is shown.
  compareBar_ = new QWidget(this);
  compareBar_->setObjectName(QStringLiteral("doc.compare"));
  compareBar_->setAutoFillBackground(true);
  {
    QPalette p = compareBar_->palette();
    p.setColor(QPalette::Window, Look::primary(this, 0.045));
    compareBar_->setPalette(p);
    auto* row = new QHBoxLayout(compareBar_);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    compareTitle_ = plainLabel({}, compareBar_);
    compareTitle_->setFont(Look::font(Look::Text::caption, QFont::Bold));
    unchanged_ = plainLabel(L(QStringLiteral("설명서는 그대로입니다")), compareBar_);
    unchanged_->setFont(Look::font(Look::Text::caption));
    tint(unchanged_, Look::secondary(this));
    added_ = plainLabel({}, compareBar_);
    added_->setObjectName(QStringLiteral("doc.compare.added"));
    added_->setFont(Look::font(Look::Text::caption));
    tint(added_, QColor(0x28, 0xA7, 0x45));
    removed_ = plainLabel({}, compareBar_);
    removed_->setObjectName(QStringLiteral("doc.compare.removed"));
    removed_->setFont(Look::font(Look::Text::caption));
    tint(removed_, QColor(0xD7, 0x3A, 0x49));
    flip_ = new QPushButton(compareBar_);
    flip_->setObjectName(QStringLiteral("doc.compare.flip"));
    flip_->setFlat(true);
    flip_->setFont(Look::font(Look::Text::caption));
    tint(flip_, Look::accent(this));
    // showDiff_ belongs to the pane, not to the diagram, so the choice stays when another diagram
    // is shown.
    connect(flip_, &QPushButton::clicked, this, [this] {
      showDiff_ = !showDiff_;
      refreshBody();
      refreshCompareBar();
    });
    for (QWidget* w : {static_cast<QWidget*>(compareTitle_), static_cast<QWidget*>(unchanged_), static_cast<QWidget*>(added_),
                       static_cast<QWidget*>(removed_)})
      row->addWidget(w);
    row->addStretch(1);
    row->addWidget(flip_);
  }
  column->addWidget(compareBar_);

  pages_ = new QStackedWidget(this);
  column->addWidget(pages_, 1);

  // Reading…
  auto* waiting = new QWidget;
  {
    auto* c = new QVBoxLayout(waiting);
    c->addStretch(1);
    auto* bar = new QProgressBar;
    // An empty range turns the bar into a busy indicator; the reading time is not known.
    bar->setRange(0, 0);
    bar->setMaximumWidth(120);
    c->addWidget(bar, 0, Qt::AlignHCenter);
    auto* l = plainLabel(L(QStringLiteral("읽는 중…")));
    l->setObjectName(QStringLiteral("doc.reading"));
    c->addWidget(l, 0, Qt::AlignHCenter);
    c->addStretch(1);
  }
  pages_->addWidget(waiting);

  // The rendered text, or the changed lines.
  body_ = new QScrollArea;
  body_->setObjectName(QStringLiteral("doc.body"));
  body_->setWidgetResizable(true);
  body_->setFrameShape(QFrame::NoFrame);
  body_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pages_->addWidget(body_);

  // No description.
  auto* none = new QWidget;
  {
    auto* c = new QVBoxLayout(none);
    c->setContentsMargins(14, 14, 14, 14);
    c->setSpacing(10);
    auto* first = plainLabel(L(QStringLiteral("이 다이어그램에는 설명서가 없습니다.")));
    first->setObjectName(QStringLiteral("doc.none"));
    first->setWordWrap(true);
    emptyHint_ = plainLabel({});
    emptyHint_->setWordWrap(true);
    tint(emptyHint_, Look::secondary(this));
    auto* third = plainLabel(L(QStringLiteral("명령줄 · MCP 로도 붙입니다: kestrova doc · set_diagram_doc")));
    third->setWordWrap(true);
    third->setFont(Look::font(Look::Text::caption));
    tint(third, Look::secondary(this));
    c->addWidget(first);
    c->addWidget(emptyHint_);
    c->addWidget(third);
    c->addStretch(1);
  }
  pages_->addWidget(none);

  buildEditor();
  pages_->addWidget(editor_);

  previewTimer_.setSingleShot(true);
  // Each setDraft() with a value restarts the wait, so drafts set at 0, 100 and 200 ms lead to one
  // rendering, at about 450 ms.
  previewTimer_.setInterval(250);
  connect(&previewTimer_, &QTimer::timeout, this, [this] {
    const auto ticket = ++previewTicket_;
    const QString text = draft_.value_or(QString());
    QPointer<DocPane> self(this);
    // The coroutine takes its values as parameters because they are copied into its frame.
    // Captures would live in the temporary lambda, which is gone once this statement ends, while
    // the coroutine may still be waiting.
    [](QPointer<DocPane> self, QString text, std::uint64_t ticket) -> QCoro::Task<void> {
      auto blocks = co_await self->model_.docBlocks(text);
      // The pane may have been destroyed, a newer rendering started or the draft dropped during
      // the wait; in each case the blocks are stale. self is tested first, as the other tests read
      // through it.
      if (!self || ticket != self->previewTicket_ || !self->draft_) co_return;
      self->preview_ = std::move(blocks);
      self->previewView_->setBlocks(self->preview_);
    }(self, text, ticket);
  });

  // Both signals can alter reloadKey(); a signal that leaves the key as it was starts no load.
  for (auto signal : {&AppModel::docTickChanged, &AppModel::comparedChanged})
    connect(&model_, signal, this, &DocPane::reloadIfKeyChanged);
  // Redraws at once with the diff_ at hand, so the bar disappears as soon as the comparison ends.
  // If the key changed, load() redraws once more when its results are in.
  connect(&model_, &AppModel::comparedChanged, this, [this] {
    refreshCompareBar();
    refreshBody();
  });
  connect(&model_, &AppModel::editingChanged, this, [this] {
    // Leaving edit mode discards the draft without saving it.
    if (!model_.editing()) setDraft(std::nullopt);
    refreshHead();
    refreshBody();
  });
  connect(&model_, &AppModel::docWindowPinChanged, this, &DocPane::refreshHead);
  connect(&model_, &AppModel::editStateChanged, this, &DocPane::refreshHead);
  connect(&model_, &AppModel::openedChanged, this, [this] {
    refreshHead();
    // The link menu lists the project's diagrams.
    if (linkMenu_) linkMenu_->menu()->clear();
  });
  refreshHead();
  refreshBody();
  // key_ is still empty here while reloadKey() contains separators, so this first call always
  // loads.
  reloadIfKeyChanged();
}

void DocPane::buildHead(QVBoxLayout* column) {
  auto* head = new QWidget(this);
  head->setObjectName(QStringLiteral("doc.head"));
  head->setFixedHeight(50);
  auto* row = new QHBoxLayout(head);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  auto* mark = new QLabel(head);
  mark->setPixmap(symbol(QStringLiteral("doc.text")).pixmap(18, 18));
  row->addWidget(mark);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(1);
  auto* title = plainLabel(L(QStringLiteral("설명서")), head);
  title->setFont(Look::font(Look::Text::headline, QFont::Bold));
  name_ = plainLabel(diagram_.name, head);
  name_->setObjectName(QStringLiteral("doc.name"));
  name_->setFont(Look::font(Look::Text::caption));
  name_->setMinimumWidth(40);
  tint(name_, Look::secondary(this));
  titles->addWidget(title);
  titles->addWidget(name_);
  row->addLayout(titles, 1);

  copy_ = new QPushButton(L(QStringLiteral("복사")), head);
  copy_->setObjectName(QStringLiteral("doc.copy"));
  copy_->setFlat(true);
  copy_->setFont(Look::font(Look::Text::caption));
  copy_->setAccessibleDescription(L(QStringLiteral("설명서를 마크다운 그대로 복사")));
  connect(copy_, &QPushButton::clicked, this, &DocPane::copy);
  download_ = new QPushButton(L(QStringLiteral("다운로드")), head);
  download_->setObjectName(QStringLiteral("doc.download"));
  download_->setFlat(true);
  download_->setFont(Look::font(Look::Text::caption));
  download_->setAccessibleDescription(L(QStringLiteral("설명서를 마크다운 파일(.md)로 내려받기")));
  connect(download_, &QPushButton::clicked, this, &DocPane::download);
  // Gets no text here: refreshHead() labels it according to whether a description exists.
  edit_ = new QPushButton(head);
  edit_->setObjectName(QStringLiteral("doc.edit"));
  connect(edit_, &QPushButton::clicked, this, &DocPane::startEditing);
  row->addWidget(copy_);
  row->addWidget(download_);
  row->addWidget(edit_);
  // The column offers a way out to the window, the window a pin. pin_ therefore stays null in the
  // column, and refreshHead() tests it.
  if (!inWindow_) {
    auto* pop = iconButton(QStringLiteral("macwindow.badge.plus"), L(QStringLiteral("새 창에서 설명서 열기")),
                           QStringLiteral("doc.popout"), head);
    // Replaces only the tooltip; the accessible name keeps the shorter text that iconButton() gave
    // it.
    pop->setToolTip(L(QStringLiteral("새 창에서 설명서 열기 — 이 창은 다이어그램만")));
    connect(pop, &QToolButton::clicked, this, [this] { model_.openDocWindow(); });
    row->addWidget(pop);
  } else {
    pin_ = iconButton(QStringLiteral("pin"), {}, QStringLiteral("doc.pin"), head);
    connect(pin_, &QToolButton::clicked, this, [this] {
      // With no pin set, the empty optional compares unequal to the id, so the click pins this
      // diagram. The icon follows through docWindowPinChanged, not from here.
      const bool pinned = model_.docWindowPin() == diagram_.id;
      model_.setDocWindowPin(pinned ? std::nullopt : std::optional<QString>(diagram_.id));
    });
    row->addWidget(pin_);
  }
  auto* close = iconButton(QStringLiteral("xmark"), L(QStringLiteral("설명서 닫기")),
                           inWindow_ ? QStringLiteral("doc.window.close") : QStringLiteral("doc.close"), head);
  connect(close, &QToolButton::clicked, this, [this] {
    if (inWindow_) {
      if (QWidget* w = model_.docWindow()) w->close();
    } else {
      // Clears only the model's flag; the host hides itself in response, and the pane goes on
      // existing with its state.
      model_.setDocShown(false);
    }
  });
  row->addWidget(close);
  column->addWidget(head);
}

void DocPane::setDiagram(const CoreEngine::DiagramInfo& diagram) {
  const bool other = diagram.id != diagram_.id;
  diagram_ = diagram;
  name_->setText(diagram_.name);
  // A draft belongs to one diagram. The same id with a new name keeps it; a different id drops it.
  if (other) setDraft(std::nullopt);
  refreshHead();
  reloadIfKeyChanged();
}

// A draft takes precedence over the saved text, even an empty one: with draft "" and saved "abc"
// the result is none. Empty text counts as nothing shown, which hides the copy and download
// buttons.
std::optional<QString> DocPane::shown() const {
  std::optional<QString> text = draft_;
  // saved_ has two levels: the outer one is set once the text has been read, the inner one only if
  // the diagram has a description. Both need testing before the double dereference.
  if (!text && saved_ && *saved_) text = **saved_;
  if (text && text->isEmpty()) return std::nullopt;
  return text;
}

bool DocPane::changed() const {
  if (!draft_) return false;
  // Not read and no description both compare as empty text, so an emptied draft for a diagram
  // without a description is unchanged.
  const QString stored = saved_ && *saved_ ? **saved_ : QString();
  return *draft_ != stored;
}

// Names everything a load depends on. Diagram "d1" at tick 4 with nothing compared gives
// "d1|4|-1"; comparing with revision 7 makes it "d1|4|7".
QString DocPane::reloadKey() const {
  return diagram_.id + QLatin1Char('|') + QString::number(model_.docTick()) + QLatin1Char('|') +
         QString::number(model_.compared() ? model_.compared()->revision : -1);
}

void DocPane::reloadIfKeyChanged() {
  const QString key = reloadKey();
  if (key == key_) return;
  // Stored before the load starts, so a second signal with the same key does not start another
  // while the first is waiting.
  key_ = key;
  load();
}

// Runs in steps with a wait between them, and after each wait gives up if the pane is gone or a
// newer load has begun. Only a load that reaches the end emits loaded().
QCoro::Task<void> DocPane::load() {
  const auto ticket = ++ticket_;
  QPointer<DocPane> self(this);
  const QString id = diagram_.id;
  // Taken before the first wait, so that the later calls do not go through this.
  AppModel* model = &model_;
  const auto text = co_await model->docText(id);
  // The order matters: ticket_ is a member, so it may be read only after self has shown that the
  // pane still exists.
  if (!self || ticket != ticket_) co_return;
  if (text) {
    // The pane keeps its blocks when the text is the one it shows already.
    if (!(saved_ && *saved_ && **saved_ == *text && !blocks_.isEmpty())) {
      auto blocks = co_await model->docBlocks(*text);
      if (!self || ticket != ticket_) co_return;
      blocks_ = std::move(blocks);
    }
  } else {
    blocks_.clear();
  }
  const auto compared = co_await model->comparedDoc(id);
  if (!self || ticket != ticket_) co_return;
  // Two levels again: an outer none means there is nothing to compare, while an inner none is a
  // compared revision without a description, which is diffed as empty text.
  if (!compared) {
    diff_.clear();
  } else {
    auto diff = co_await model->docDiff(compared->value_or(QString()), text.value_or(QString()));
    if (!self || ticket != ticket_) co_return;
    diff_ = std::move(diff);
  }
  // Sets the outer level even when text is none, which moves the body from the reading page to the
  // empty page.
  saved_ = text;
  refreshHead();
  refreshCompareBar();
  refreshBody();
  emit loaded();
}

void DocPane::refreshHead() {
  const bool hasShown = shown().has_value();
  copy_->setVisible(hasShown);
  download_->setVisible(hasShown);
  // Waits for saved_, because startEditing() would otherwise offer the template for a diagram
  // whose text has not been read yet.
  const bool canWrite = !draft_ && model_.canEdit() && model_.editing() && saved_.has_value();
  edit_->setVisible(canWrite);
  edit_->setText(saved_ && *saved_ ? L(QStringLiteral("고치기")) : L(QStringLiteral("쓰기")));
  if (pin_) {
    const bool pinned = model_.docWindowPin() == diagram_.id;
    pin_->setIcon(symbol(pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin")));
    pin_->setProperty("pinned", pinned);
    pin_->setToolTip(pinned ? L(QStringLiteral("고정 풀기 — 본 창에서 연 다이어그램을 따라갑니다"))
                            : L(QStringLiteral("이 다이어그램에 고정 — 본 창에서 다른 다이어그램을 열어도 이 설명서")));
    pin_->setAccessibleName(pinned ? L(QStringLiteral("고정 풀기")) : L(QStringLiteral("이 다이어그램에 고정")));
  }
}

void DocPane::refreshCompareBar() {
  // Hidden while a draft is open, since diff_ was computed from the saved text and not from the
  // draft.
  const bool show = model_.compared() && saved_.has_value() && !draft_;
  compareBar_->setVisible(show);
  if (!show) return;
  compareTitle_->setText(L(QStringLiteral("비교: {0} → 지금"), model_.compared()->label));
  const Counts c = counts(diff_);
  const bool any = c.added + c.removed > 0;
  unchanged_->setVisible(!any);
  added_->setVisible(any);
  removed_->setVisible(any);
  flip_->setVisible(any);
  added_->setText(L(QStringLiteral("더한 줄 {0}"), c.added));
  removed_->setText(L(QStringLiteral("뺀 줄 {0}"), c.removed));
  flip_->setText(showDiff_ ? L(QStringLiteral("지금 글 보기")) : L(QStringLiteral("바뀐 줄 보기")));
}

// Picks the page by precedence: an open draft, then text not read yet, then no description, then
// the description itself. The tests must keep this order, as the last part dereferences both
// levels of saved_.
void DocPane::refreshBody() {
  if (draft_) {
    pages_->setCurrentIndex(editing);
    return;
  }
  if (!saved_) {
    pages_->setCurrentIndex(reading);
    return;
  }
  if (!*saved_) {
    emptyHint_->setText(model_.canEdit() && model_.editing()
                            ? L(QStringLiteral("「쓰기」로 마크다운 설명서를 붙입니다 — 다이어그램과 함께 변경 기록에 남습니다."))
                        : model_.past() ? L(QStringLiteral("지난 판은 보기만 합니다 — 이 판의 설명서입니다."))
                                        : L(QStringLiteral("편집 모드에서 쓸 수 있습니다.")));
    pages_->setCurrentIndex(empty);
    return;
  }
  body_->setAccessibleDescription(saved_->value().left(200));
  const Counts c = counts(diff_);
  // With no added or removed lines the text is shown even though showDiff_ is on; the flip button
  // is hidden then as well.
  const bool rows = model_.compared() && showDiff_ && c.added + c.removed > 0;
  QWidget* want = nullptr;
  if (rows) {
    // The rows are built from diff_ as it is now, so the list is made anew each time. On the first
    // pass the pointer is null and delete does nothing.
    delete diffView_;
    diffView_ = diffRows();
    want = diffView_;
  } else {
    // The reading view is made once and reused; only its blocks change. The scroll area holds the
    // surrounding holder, so the view remembers it in a property for the lookup below.
    if (!reading_) {
      auto* holder = new QWidget;
      auto* c2 = new QVBoxLayout(holder);
      c2->setContentsMargins(14, 14, 14, 14);
      reading_ = new MarkdownView(holder);
      reading_->onLink = [this](const QUrl& url) { link(url); };
      reading_->setCodeOverride(codeOverride(model_));
      c2->addWidget(reading_);
      c2->addStretch(1);
      holder->setObjectName(QStringLiteral("doc.reader"));
      reading_->setProperty("holder", QVariant::fromValue<QObject*>(holder));
    }
    reading_->setBlocks(blocks_);
    want = qobject_cast<QWidget*>(reading_->property("holder").value<QObject*>());
  }
  if (body_->widget() != want) {
    // setWidget() deletes the widget it replaces, so the current one is taken out first. A reading
    // holder then goes back under the pane, hidden, to be used again.
    QWidget* old = body_->takeWidget();
    if (old && old != diffView_ && old != want) old->setParent(nullptr), old->hide(), old->setParent(this);
    body_->setWidget(want);
    // A holder that was hidden explicitly on its way out stays hidden until it is shown
    // explicitly.
    want->show();
  }
  pages_->setCurrentIndex(described);
}

// Returns a list without a parent; refreshBody() hands it to the scroll area, which takes
// ownership. Order and number of the rows are those of diff_.
QWidget* DocPane::diffRows() {
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("doc.diff"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(0);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  for (const auto& [kind, line] : diff_) {
    auto* row = new QWidget(list);
    row->setAutoFillBackground(kind == QLatin1String("add") || kind == QLatin1String("del"));
    QPalette p = row->palette();
    // The alpha is cut to a whole number: 255 * 0.16 = 40.8 gives 40 here, and 255 * 0.14 = 35.7
    // gives 35 for removed lines.
    if (kind == QLatin1String("add")) p.setColor(QPalette::Window, QColor(0x28, 0xA7, 0x45, int(255 * 0.16)));
    if (kind == QLatin1String("del")) p.setColor(QPalette::Window, QColor(0xD7, 0x3A, 0x49, int(255 * 0.14)));
    row->setPalette(p);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(12, 0, 12, 0);
    h->setSpacing(8);
    auto* marker = plainLabel(kind == QLatin1String("add") ? QStringLiteral("+") : kind == QLatin1String("del") ? QStringLiteral("−") : QStringLiteral(" "), row);
    marker->setFixedWidth(10);
    marker->setFont(mono);
    tint(marker, Look::secondary(this));
    auto* text = plainLabel(line.isEmpty() ? QStringLiteral(" ") : line, row);
    QFont f = mono;
    f.setStrikeOut(kind == QLatin1String("del"));
    text->setFont(f);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    h->addWidget(marker, 0, Qt::AlignTop);
    h->addWidget(text, 1);
    column->addWidget(row);
  }
  column->addStretch(1);
  return list;
}

void DocPane::startEditing() {
  // The template already differs from the missing saved text, so changed() is true before anything
  // is typed.
  setDraft(saved_ && *saved_ ? **saved_ : newTemplate(diagram_.name));
}

// Starts, updates or ends (none) a draft, and brings the editor, the preview and the save button
// into line with it.
void DocPane::setDraft(std::optional<QString> value) {
  const bool was = draft_.has_value();
  draft_ = std::move(value);
  if (draft_) {
    // setPlainText() resets the cursor and the undo history, so it is skipped when the editor
    // already holds this text.
    if (text_->toPlainText() != *draft_) {
      // setPlainText() emits textChanged before it returns; the flag is up for just that time,
      // which tells this change apart from typing.
      settingText_ = true;
      text_->setPlainText(*draft_);
      settingText_ = false;
    }
    // Only when a draft begins: later updates must not take the focus again.
    if (!was) {
      previewView_->setCodeOverride(codeOverride(model_));
      text_->setFocus();
    }
    previewTimer_.start();
  } else {
    previewTimer_.stop();
    // Stopping the timer does not stop a rendering already under way; the new ticket makes it
    // discard its result.
    ++previewTicket_;
    preview_.clear();
  }
  save_->setEnabled(changed() && !saving_);
  save_->setText(saving_ ? L(QStringLiteral("저장 중…")) : L(QStringLiteral("저장")));
  // An open draft hides the edit button and the compare bar and selects the editor page, so all
  // three are refreshed.
  refreshHead();
  refreshCompareBar();
  refreshBody();
}

void DocPane::copy() {
  // The Markdown source as shown, which is the unsaved draft while one is open.
  const auto text = shown();
  if (!text) return;
  QClipboard* board = QApplication::clipboard();
  board->clear();
  board->setText(*text);
  showCopied(*copy_, true);
  // With this as context, Qt drops the call if the pane is destroyed within the two seconds.
  QTimer::singleShot(2000, this, [this] { showCopied(*copy_, false); });
}

void DocPane::download() {
  const auto text = shown();
  if (!text) return;
  // A past revision's number is passed on for the suggested file name; for the current state there
  // is none.
  const std::optional<std::int64_t> revision = model_.past() ? std::optional<std::int64_t>(model_.past()->revision) : std::nullopt;
  const auto path = model_.savePanel(AnswerFile::docName(diagram_.name, revision), AnswerFile::type());
  if (!path) return;
  model_.write(AnswerFile::data(*text), *path);
}

// Receives the links of the reading view. Diagram links are tested first, so openOutside() gets
// only what linkedDiagram() turned down.
void DocPane::link(const QUrl& url) {
  if (const auto name = MdRun::linkedDiagram(url)) {
    model_.openDiagramNamed(*name);
    return;
  }
  // Every other link, and one whose name does not decode, takes the default action.
  MarkdownView::openOutside(url);
}

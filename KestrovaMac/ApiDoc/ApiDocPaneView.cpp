/*
 * Shows a diagram's API document as YAML beside its rendered page, and lets edits be applied to
 * the diagram. base_ is the diagram's own document and text_ what the editor holds; typed_ tells
 * whether the person has edited it. Every new text goes through setText(), which leads to read()
 * for the page, the line map and the colours. Answers arrive asynchronously, so counters drop the
 * ones that a newer request has overtaken. refresh() and refreshPage() then redraw toolbar and
 * page from the members.
 */
#include "ApiDoc/ApiDocPaneView.h"

#include "ApiDoc/ApiDocLayoutSetting.h"
#include "ApiDoc/ApiLayoutPicker.h"
#include "Views/AppIcons.h"
#include "Views/CodeText.h"
#include "Views/CopiedMark.h"
#include "Views/Look.h"
#include "Window/AppModel.h"
#include "ApiDoc/AppModelApi.h"

#include "KestrovaRender/PreparedScene.h"
#include "KestrovaServer/Words.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPushButton* toolButton(const QString& text, const char* id) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(id));
  b->setAutoDefault(false);
  // A click leaves the keyboard focus where it was, so typing in the editor can go on.
  b->setFocusPolicy(Qt::NoFocus);
  QFont f = b->font();
  f.setPixelSize(12);
  b->setFont(f);
  return b;
}

QLabel* banner(const char* id, const QString& style) {
  auto* l = new QLabel;
  l->setObjectName(QString::fromLatin1(id));
  l->setTextFormat(Qt::PlainText);
  l->setFont(Look::font(Look::Text::caption));
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setStyleSheet(style);
  return l;
}

} // namespace

// The first case that holds wins: an unreadable text is reported even if it also has changes, and
// the hint about edit mode comes last, when none of the others applies.
QString ApiDocPaneView::statusText(bool problem, bool changed, bool edits) {
  if (problem) return L(QStringLiteral("YAML 을 읽지 못했습니다"));
  if (changed) return L(QStringLiteral("고친 곳 있음 — 적용하면 다이어그램에 반영"));
  if (edits) return L(QStringLiteral("다이어그램과 같음"));
  return L(QStringLiteral("보기 — 편집 모드에서 고칠 수 있습니다"));
}

QString ApiDocPaneView::saveName(const std::optional<OpenedProject>& opened, const std::optional<QString>& diagramId) {
  QString name = QStringLiteral("api");
  if (opened && diagramId)
    for (const auto& d : opened->diagrams)
      if (d.id == *diagramId) {
        name = d.name;
        // A slash would split the file name into folders: a diagram called Shop/Orders is saved as
        // Shop_Orders.openapi.yaml. Without an open project or a matching diagram the name is
        // api.openapi.yaml.
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        break;
      }
  return name + QStringLiteral(".openapi.yaml");
}

ApiDocPaneView::ApiDocPaneView(AppModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("apidoc.pane"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // ---- Toolbar ----
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("apidoc.toolbar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(8);
  auto* mark = new QLabel;
  mark->setPixmap(AppIcons::icon(QStringLiteral("curlybraces.square"), Look::secondary(this)).pixmap(16, 16));
  row->addWidget(mark);
  status_ = new QLabel;
  status_->setObjectName(QStringLiteral("apidoc.status"));
  status_->setTextFormat(Qt::PlainText);
  status_->setFont(Look::font(Look::Text::callout));
  // With its own width ignored, a long status gives way to the buttons, down to the 60 px set
  // below.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_->setMinimumWidth(60);
  row->addWidget(status_, 2);
  row->addSpacing(8);
  picker_ = new ApiLayoutPicker({ApiDocLayout::editor, ApiDocLayout::split, ApiDocLayout::viewer});
  // The choice goes to the shared setting and not straight to this pane. arrange() follows from
  // the setting's changed signal and also updates the picker.
  connect(picker_, &ApiLayoutPicker::picked, this, [](ApiDocLayout l) { ApiDocLayoutSetting::shared().set(l); });
  row->addWidget(picker_);
  row->addStretch(1);
  revert_ = toolButton(L(QStringLiteral("되돌리기")), "apidoc.revert");
  connect(revert_, &QPushButton::clicked, this, [this] {
    // Cleared before setText(), which would otherwise take the restored text for typing and wait
    // for the pause before reading it.
    typed_ = false;
    moved_ = false;
    setText(base_);
    refresh();
  });
  apply_ = toolButton(L(QStringLiteral("적용")), "apidoc.apply");
  {
    QPalette p = apply_->palette();
    // The disabled colours are left alone, so the button loses its accent while there is nothing
    // to apply.
    p.setColor(QPalette::Active, QPalette::Button, Look::accent(this));
    p.setColor(QPalette::Inactive, QPalette::Button, Look::accent(this));
    p.setColor(QPalette::Active, QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::white);
    apply_->setPalette(p);
  }
  connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
  copy_ = toolButton(L(QStringLiteral("복사")), "apidoc.copy");
  connect(copy_, &QPushButton::clicked, this, [this] { copy(); });
  save_ = toolButton(L(QStringLiteral("저장…")), "apidoc.save");
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  for (QPushButton* b : {revert_, apply_, copy_, save_}) row->addWidget(b);
  column->addWidget(bar);

  moved_banner_ = banner("apidoc.moved", QStringLiteral("QLabel { background: rgba(255, 149, 0, 38); padding: 5px 12px; }"));
  moved_banner_->setText(
      L(QStringLiteral("고치는 동안 다이어그램이 바뀌었습니다 — 「되돌리기」로 지금 다이어그램의 문서를 받을 수 있습니다.")));
  column->addWidget(moved_banner_);

  // ---- Body: editor | page ----
  body_ = new QSplitter(Qt::Horizontal);
  body_->setObjectName(QStringLiteral("apidoc.body"));
  body_->setChildrenCollapsible(false);
  body_->setHandleWidth(1);
  editorColumn_ = new QWidget;
  editorColumn_->setMinimumWidth(220);
  auto* editorLayout = new QVBoxLayout(editorColumn_);
  editorLayout->setContentsMargins(0, 0, 0, 0);
  pageColumn_ = new QWidget;
  pageColumn_->setObjectName(QStringLiteral("apidoc.pageColumn"));
  pageColumn_->setMinimumWidth(220);
  pageColumn_->setAutoFillBackground(true);
  pageColumn_->setBackgroundRole(QPalette::Base);
  auto* pageLayout = new QVBoxLayout(pageColumn_);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  error_ = banner("apidoc.error",
                  QStringLiteral("QLabel { background: rgba(255, 59, 48, 217); color: white; padding: 6px 12px; }"));
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  pageLayout->addWidget(error_);
  pageSpace_ = new QWidget;
  pageLayout->addWidget(pageSpace_, 1);
  body_->addWidget(editorColumn_);
  body_->addWidget(pageColumn_);
  body_->setStretchFactor(0, 1);
  body_->setStretchFactor(1, 1);
  body_->setSizes({1000, 1000});
  column->addWidget(body_, 1);

  pause_ = new QTimer(this);
  pause_->setSingleShot(true);
  // setText() restarts the timer with each edit, so a reading starts once 250 ms have passed
  // without one. It takes the counter of that moment, which belongs to the latest text.
  pause_->setInterval(250);
  connect(pause_, &QTimer::timeout, this, [this] { read(readTicket_); });

  // Another diagram drops unapplied edits; its document comes with the reload that follows.
  connect(&model_, &AppModel::diagramIdChanged, this, [this] {
    typed_ = false;
    moved_ = false;
    reloadIfMoved();
    refresh();
  });
  connect(&model_, &AppModel::sceneChanged, this, &ApiDocPaneView::reloadIfMoved);
  // These signals merely prompt a check; editsMaybeChanged() returns at once if the answer is the
  // same as before.
  for (auto signal : {&AppModel::editingChanged, &AppModel::openedChanged, &AppModel::readOnlyCopyChanged,
                      &AppModel::pastChanged})
    connect(&model_, signal, this, &ApiDocPaneView::editsMaybeChanged);
  connect(&model_.account(), &WindowAccount::clientChanged, this, &ApiDocPaneView::editsMaybeChanged);
  connect(&ApiDocLayoutSetting::shared(), &ApiDocLayoutSetting::changed, this, &ApiDocPaneView::arrange);

  // Must be set before makeEditor(), which builds an editable or a read-only editor from it.
  edits_ = edits();
  makeEditor();
  arrange();
  refreshPage();
  refresh();
  reloadIfMoved();
}

ApiDocPaneView::~ApiDocPaneView() = default;

ApiDocLayout ApiDocPaneView::chosenLayout() const { return ApiDocLayoutSetting::shared().layout(); }

// The state as it is now. edits_ holds the last one acted upon, and editsMaybeChanged() compares
// the two.
bool ApiDocPaneView::edits() const { return model_.canEdit() && model_.editing(); }

// ---- The document and its readings ----

void ApiDocPaneView::reloadIfMoved() {
  const auto& scene = model_.scene();
  // The diagram's id and the address of its scene, or 0 without a scene, as in d1|0. A signal that
  // brings neither a new id nor a new scene object causes no reload.
  const QString key = model_.diagramId().value_or(QString()) + QLatin1Char('|') +
                      QString::number(scene ? quintptr(scene.get()) : quintptr(0));
  if (key == reloadKey_) return;
  reloadKey_ = key;
  reload();
}

QCoro::Task<void> ApiDocPaneView::reload() {
  // Each reload takes the next number. If a second one starts while the first still waits, the
  // first finds a higher number on return and gives up, so an old document cannot replace a newer
  // one.
  const quint64 ticket = ++reloadTicket_;
  QPointer<ApiDocPaneView> self(this);
  auto call = AppModelApi::apiDocText(model_);
  const std::optional<QString> doc = co_await call;
  if (!self || ticket != reloadTicket_ || !doc) co_return;
  // Compared before base_ is overwritten. The banner is meant for unapplied typing whose diagram
  // has changed underneath; an empty base_, as before the first document, does not count.
  if (*doc != base_ && typed_ && !base_.isEmpty()) moved_ = true;
  base_ = *doc;
  // Typed text is left in the editor, but base_ is already the new document, so Revert brings that
  // one.
  if (!typed_) setText(*doc);
  refresh();
}

void ApiDocPaneView::setText(const QString& text) {
  // The same text has been read, or is waiting for the typing pause.
  if (text == text_) return;
  text_ = text;
  // Makes any reading still under way stale, even though the next one may start only after the
  // pause.
  ++readTicket_;
  pushEditor(false);
  // Typing is read once the person pauses; a text put in by the pane is read at once.
  if (typed_) {
    pause_->start();
  } else {
    pause_->stop();
    read(readTicket_);
  }
}

// Asks for three things about one text in turn: the model, the line map and the colours. After
// each wait the pane may be gone or the text replaced, so both are checked before a member is
// touched.
QCoro::Task<void> ApiDocPaneView::read(quint64 ticket) {
  QPointer<ApiDocPaneView> self(this);
  const QString text = text_;
  auto readCall = AppModelApi::apiDocRead(model_, text);
  ApiDocRead answer = co_await readCall;
  if (!self || ticket != readTicket_) co_return;
  // A text that cannot be read brings no model, so the last good page stays, dimmed and under the
  // error banner. The error is taken over either way, and a good reading thereby clears it.
  if (answer.model) page_ = std::move(answer.model);
  problem_ = answer.error;
  // The page is shown now, without waiting for the line map and the colours.
  refreshPage();
  refresh();
  auto linesCall = AppModelApi::apiDocLines(model_, text);
  QList<ApiDocLine> lines = co_await linesCall;
  if (!self || ticket != readTicket_) co_return;
  lines_ = std::move(lines);
  auto tokensCall = AppModelApi::yamlTokens(model_, text);
  QList<qint32> runs = co_await tokensCall;
  if (!self || ticket != readTicket_) co_return;
  // Stored with their text, so pushEditor() can tell whether they still fit.
  colours_ = std::make_pair(text, std::move(runs));
  pushEditor(false);
}

// ---- Edit mode and the editor ----

void ApiDocPaneView::editsMaybeChanged() {
  const bool now = edits();
  if (now == edits_) return;
  const bool left = edits_;
  edits_ = now;
  // Leaving edit mode drops unapplied edits without asking, as Revert does.
  if (left) {
    // Both flags go first, so that setText() reads the restored document at once, as in Revert.
    typed_ = false;
    moved_ = false;
    setText(base_);
  }
  makeEditor(); // the editor fixes its editability when it is made
  refresh();
}

void ApiDocPaneView::makeEditor() {
  // Does nothing on the first call, when there is no editor yet. Later the old editor goes
  // together with its callbacks.
  delete editor_;
  editor_ = new CodeText(edits_, true);
  editor_->setObjectName(QStringLiteral("apidoc.yaml"));
  editor_->setFrameShape(QFrame::NoFrame);
  if (edits_)
    editor_->onEdit = [this](const QString& text) {
      // Set before setText(), which then waits for the typing pause and does not read at every
      // key.
      typed_ = true;
      setText(text);
      refresh();
    };
  editor_->onCaret = [this](int line) {
    // The layout is looked up at each caret move, so changing it needs no new callback.
    if (chosenLayout() == ApiDocLayout::split) showOnPage(line);
  };
  editorColumn_->layout()->addWidget(editor_);
  // The new editor is empty; this gives it the present text, with colours if they fit.
  pushEditor(false);
}

void ApiDocPaneView::pushEditor(bool withReveal) {
  if (!editor_) return;
  // Runs go to the editor only with the text they were worked out for.
  std::optional<QList<qint32>> tokens;
  if (colours_ && colours_->first == text_) tokens = colours_->second;
  std::optional<CodeText::Reveal> reveal;
  // A jump is passed on only when asked for, so the pushes that follow typing or a reading do not
  // repeat the last one.
  if (withReveal && reveal_ && chosenLayout() == ApiDocLayout::split)
    reveal = CodeText::Reveal{int(reveal_->from), int(reveal_->to), int(reveal_->n)};
  editor_->setContent(text_, tokens, reveal);
}

// ---- Layout, toolbar, page ----

void ApiDocPaneView::arrange() {
  const ApiDocLayout l = chosenLayout();
  picker_->setChosen(l);
  // Has to be read before the two lines below change it. isVisibleTo() also answers while the pane
  // itself is not on screen, where isVisible() would be false.
  const bool both = editorColumn_->isVisibleTo(this) && pageColumn_->isVisibleTo(this);
  editorColumn_->setVisible(l != ApiDocLayout::viewer);
  pageColumn_->setVisible(l != ApiDocLayout::editor);
  // Side by side again, editor and page share the width evenly until the person drags the divider.
  if (l == ApiDocLayout::split && !both) body_->setSizes({1000, 1000});
  if (pageView_) {
    // Clicks on the page lead to the YAML only while both are in view. In the other layouts an
    // empty action leaves them to open and close blocks.
    if (l == ApiDocLayout::split) pageView_->setOnPick([this](const QString& key) { showInYaml(key); });
    else pageView_->setOnPick({});
  }
}

// Derives the whole toolbar from the members and changes none of them, so it is called after each
// change of state.
void ApiDocPaneView::refresh() {
  status_->setText(statusText(problem_.has_value(), changed(), edits_));
  QPalette sp = status_->palette();
  sp.setColor(QPalette::WindowText, problem_ ? QColor(0xFF, 0x3B, 0x30) : Look::secondary(this));
  status_->setPalette(sp);
  revert_->setVisible(edits_);
  apply_->setVisible(edits_);
  // Revert goes by typed_ and Apply by changed(), and both wait while an apply is running. Apply
  // also needs a text that could be read.
  revert_->setEnabled(typed_ && !busy_);
  apply_->setEnabled(changed() && !busy_ && !problem_);
  apply_->setText(busy_ ? L(QStringLiteral("적용 중…")) : L(QStringLiteral("적용")));
  showCopied(*copy_, copied_);
  moved_banner_->setVisible(moved_);
}

void ApiDocPaneView::refreshPage() {
  error_->setVisible(problem_.has_value());
  error_->setText(problem_.value_or(QString()));
  // Until a first reading succeeds there is no page to show, and the placeholder keeps the room
  // under the error banner.
  if (!page_) return;
  if (!pageView_) {
    // The action holds the model and not this pane, because the reveal leaves the pane.
    AppModel* m = &model_;
    pageView_ = new ApiDocPageView([m](std::optional<QString> method, std::optional<QString> path,
                                       std::optional<QString> schema) {
      // Leaves this pane: the canvas comes back at the shape.
      AppModelApi::revealApi(*m, std::move(method), std::move(path), std::move(schema));
    });
    pageView_->viewport()->setBackgroundRole(QPalette::Base);
    // Quietly, so the new page knows the present focus without jumping to it.
    pageView_->setFocusKey(focus_, true);
    pageSpace_->hide();
    static_cast<QVBoxLayout*>(pageColumn_->layout())->addWidget(pageView_, 1);
    // Gives the new page its pick action, which earlier calls could not do without a page. If
    // editor and page were both showing, the divider stays where it is.
    arrange();
  }
  pageView_->setModel(*page_);
  pageView_->setStale(problem_.has_value());
}

// ---- Between editor and page ----

void ApiDocPaneView::showOnPage(qint64 line) {
  const auto key = ApiDocLine::keyAt(lines_, line);
  if (!key) return;
  // Moving the caret within one block must not outline and scroll again. From line to line of the
  // same operation nothing happens; at the next one the counter goes up, say from 4 to 5, and the
  // page follows.
  if (focus_ && focus_->key == *key) return;
  focus_ = ApiDocPageView::Focus{*key, (focus_ ? focus_->n : 0) + 1};
  if (pageView_) pageView_->setFocusKey(focus_);
}

void ApiDocPaneView::showInYaml(const QString& key) {
  for (const ApiDocLine& l : lines_)
    if (l.key == key) {
      // The counter goes up even for the same lines, so a second click on a block counts as a new
      // request. A key that is not in the line map does nothing.
      reveal_ = Reveal{l.from, l.to, (reveal_ ? reveal_->n : 0) + 1};
      pushEditor(true);
      return;
    }
}

// ---- Apply, copy, save ----

QCoro::Task<void> ApiDocPaneView::apply() {
  if (busy_) co_return;
  busy_ = true;
  refresh();
  QPointer<ApiDocPaneView> self(this);
  // A copy, so the text handed over stays the same while the call is waited for.
  const QString text = text_;
  auto applying = AppModelApi::applyApiDoc(model_, text);
  const bool applied = co_await applying;
  if (!self) co_return;
  if (applied) {
    typed_ = false;
    // A reload that ran while the apply was waiting may have raised the banner, as typed_ was
    // still set then.
    moved_ = false;
    // The document is fetched anew, so that base_ and the editor hold what the diagram now gives,
    // which need not match the typed text letter for letter. If the apply fails, the text and
    // typed_ stay and the person can try again.
    auto fetching = AppModelApi::apiDocText(model_);
    const std::optional<QString> doc = co_await fetching;
    if (!self) co_return;
    if (doc) {
      base_ = *doc;
      setText(*doc);
    }
  }
  busy_ = false;
  refresh();
}

void ApiDocPaneView::copy() {
  QClipboard* board = QApplication::clipboard();
  board->clear();
  board->setText(text_);
  // Read back from the clipboard, so the button reports a copy only if the text really arrived
  // there.
  copied_ = board->text() == text_;
  refresh();
  // Each copy waits on its own; the first wait to end gives the button its title back.
  QTimer::singleShot(2000, this, [this] {
    copied_ = false;
    refresh();
  });
}

void ApiDocPaneView::save() {
  const auto path = model_.savePanel(saveName(model_.opened(), model_.diagramId()), {QStringLiteral("yaml")});
  // No path means that there is nowhere to write, and nothing happens. Otherwise the editor's text
  // is written as UTF-8, with edits that have not been applied.
  if (!path) return;
  model_.write(text_.toUtf8(), *path);
}
